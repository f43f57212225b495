#pragma once

#include <random>
#include <string>
#include <vector>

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
    std::vector<std::string> parts(const outbox_item& item);

    services& m_svc;
    const graph_client& m_graph;
    std::mt19937_64 m_random;
};

// The body of a text message to a customer, and of one carrying a file (by its link).
std::string text_message_body(const outbox_item& item);
std::string message_body(const outbox_item& item, const chat_attachment* file, const std::string& link,
                         bool with_text);
int64_t now_ms();

}  // namespace quelt::channel
