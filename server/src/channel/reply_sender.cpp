#include "channel/reply_sender.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "channel/reply_policy.h"

namespace quelt::channel {
namespace {

constexpr int batch = 20;

}  // namespace

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string text_message_body(const outbox_item& item) {
    nlohmann::json body = {{"messaging_product", "whatsapp"},
                           {"recipient_type", "individual"},
                           {"to", item.to_mobile},
                           {"type", "text"},
                           {"text", {{"preview_url", false}, {"body", item.body}}},
                           // Comes back in Meta's status callbacks, and tells one queued reply from another.
                           {"biz_opaque_callback_data", item.callback_data()}};
    return body.dump();
}

reply_sender::reply_sender(services& svc, const graph_client& graph)
    : m_svc(svc), m_graph(graph), m_random(std::random_device{}()) {}

int reply_sender::run_once() {
    if (m_svc.config.whatsapp.access_token.empty()) return 0;
    int made = 0;
    for (const auto& item : m_svc.store.channel().due_replies(now_ms(), batch)) {
        attempt(item);
        ++made;
    }
    return made;
}

void reply_sender::attempt(const outbox_item& item) {
    auto& store = m_svc.store.channel();
    const auto& w = m_svc.config.whatsapp;
    int64_t attempt_id = store.begin_attempt(item.id, m_svc.now());
    auto answer = m_graph.post("/" + item.phone_number_id + "/messages", text_message_body(item));
    auto result = classify_send(answer);
    result.detail = m_graph.scrub(result.detail);
    if (result.state == "retry") {
        if (m_svc.now() - item.created_at > reply_give_up_after_s) {
            result.state = answer.status ? "refused" : "unknown";
            result.detail = "given up after 24 hours: " + result.detail;
        } else {
            result.next_attempt_at =
                now_ms() + retry_delay_ms(item.attempts + 1, w.retry_base_ms, w.retry_max_ms, m_random);
        }
    }
    store.finish_attempt(item.id, attempt_id, result, m_svc.now());
    if (result.state != "sent")
        std::fprintf(stderr, "whatsapp: reply %lld %s (%s)\n", static_cast<long long>(item.id),
                     result.state.c_str(), result.detail.c_str());
}

}  // namespace quelt::channel
