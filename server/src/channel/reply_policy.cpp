/*
 * Turns an answer from the Graph API into a verdict on a reply, and works out how long to wait
 * before another try. classify_send reads the status first and the JSON body second, so a
 * malformed body costs detail but still gives a state.
 */
#include "channel/reply_policy.h"

#include <nlohmann/json.hpp>

namespace quelt::channel {
namespace {

using nlohmann::json;

struct graph_error {
    int64_t code = 0;
    std::string message;
};

// Anything missing or mistyped leaves code 0 and an empty message, which classify_send replaces
// with "HTTP" and the status.
graph_error read_error(const std::string& body) {
    graph_error out;
    auto doc = json::parse(body, nullptr, false);
    if (!doc.is_object() || !doc.contains("error") || !doc["error"].is_object()) return out;
    const auto& e = doc["error"];
    if (e.contains("code") && e["code"].is_number_integer()) out.code = e["code"].get<int64_t>();
    if (e.contains("message") && e["message"].is_string()) out.message = e["message"].get<std::string>();
    return out;
}

std::optional<std::string> sent_id(const std::string& body) {
    auto doc = json::parse(body, nullptr, false);
    if (!doc.is_object() || !doc.contains("messages") || !doc["messages"].is_array() ||
        doc["messages"].empty())
        return std::nullopt;
    const auto& m = doc["messages"][0];
    if (!m.is_object() || !m.contains("id") || !m["id"].is_string()) return std::nullopt;
    return m["id"].get<std::string>();
}

// Meta's codes for a request it could not read, as against one it would not deliver.
bool names_bad_parameter(int64_t code) {
    return code == 100 || code == 131008 || code == 131009 || code == 131051;
}

}  // namespace

attempt_result classify_send(const graph_answer& a) {
    attempt_result r;
    if (!a.status) {
        r.state = "retry";
        // Once the request has left, the reply may have been delivered although no answer came,
        // and the prefix records that.
        r.detail = (a.request_sent ? "unknown: " : "") + a.transport_error;
        return r;
    }
    int s = *a.status;
    r.http_status = s;
    auto error = read_error(a.body);
    std::string said = error.message.empty() ? "HTTP " + std::to_string(s) : error.message;
    // A 2xx without a readable id still counts as sent, because a retry would send it twice.
    if (s >= 200 && s < 300) {
        r.state = "sent";
        r.provider_message_id = sent_id(a.body);
        return r;
    }
    r.detail = said;
    if (s == 429 || s == 408 || s >= 500) {
        r.state = "retry";
    } else if (s == 413 || s == 422 || (s == 400 && names_bad_parameter(error.code))) {
        r.state = "invalid";
    } else {
        r.state = "refused";
    }
    return r;
}

int64_t retry_delay_ms(int attempts, int64_t base_ms, int64_t max_ms, std::mt19937_64& random) {
    int64_t d = base_ms;
    // Stopping at the maximum keeps the doubling from running away. With base 1000, maximum 60000
    // and attempts 3, d is 4000 and the draw is 2000 to 3999.
    for (int i = 1; i < attempts && d < max_ms; ++i) d *= 2;
    d = std::min(d, max_ms);
    // The inner max keeps the range valid when d is 0 or 1.
    std::uniform_int_distribution<int64_t> pick(d / 2, std::max(d / 2, d - 1));
    return pick(random);
}

}  // namespace quelt::channel
