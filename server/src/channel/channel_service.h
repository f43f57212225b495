#pragma once

#include "app/services.h"
#include "channel/bot.h"
#include "channel/graph_client.h"
#include "channel/recent_texts.h"
#include "channel/reply_sender.h"
#include "events/worker.h"

namespace quelt::channel {

// The customer channel while the service runs: the bot working the delivery queue and the sender
// working the replies outbox, each on its own thread, woken by every committed write.
class channel_service {
public:
    explicit channel_service(services& svc);
    void poke();

private:
    services& m_svc;
    graph_client m_graph;
    std::unique_ptr<answer_source> m_answers;
    support_bot m_bot;
    reply_sender m_sender;
    bool m_sending = false;       // sender thread only: this instance held the replies last time
    events::worker m_bot_worker;  // last: they start running once everything else exists
    events::worker m_sender_worker;
};

// Routes from the settings: each business number to the workspace named by its nickname.
void apply_routes(services& svc);

}  // namespace quelt::channel
