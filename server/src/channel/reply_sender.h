#pragma once

#include <random>

#include "app/services.h"
#include "channel/graph_client.h"

namespace quelt::channel {

// Hands queued replies to the Graph API's messages endpoint, oldest due first, recording every
// attempt. Nothing is sent while no access token is configured: replies wait, none is lost.
class reply_sender {
public:
    reply_sender(services& svc, const graph_client& graph);
    // Sends what is due now; returns how many attempts it made.
    int run_once();

private:
    void attempt(const outbox_item& item);

    services& m_svc;
    const graph_client& m_graph;
    std::mt19937_64 m_random;
};

// The body of a text message to a customer.
std::string text_message_body(const outbox_item& item);
int64_t now_ms();

}  // namespace quelt::channel
