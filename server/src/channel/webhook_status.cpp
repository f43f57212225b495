/*
 * Reports whether the webhook is ready and subscribes it with Meta. Both webhook_status and
 * subscribe_webhook start from configuration_problems and make no request while it lists anything.
 * Failures of Graph API calls go through graph_failure, which turns them into a sentence for the
 * operators.
 */
#include "channel/webhook_status.h"

#include "auth/crypto.h"
#include "channel/graph_client.h"
#include "http/url.h"

namespace quelt::channel {
namespace {

using nlohmann::json;

bool loopback(const std::string& url) {
    for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        if (url.rfind(host, 0) == 0) return true;
    }
    return false;
}

// Uses Meta's own message when the body holds one and the bare status otherwise. The answered case
// is scrubbed because the text comes from outside and is shown to operators.
std::string graph_failure(const graph_answer& a, const graph_client& graph) {
    if (!a.status) return "Meta could not be reached: " + a.transport_error;
    std::string said;
    auto doc = json::parse(a.body, nullptr, false);
    if (doc.is_object() && doc.contains("error") && doc["error"].is_object() &&
        doc["error"].contains("message") && doc["error"]["message"].is_string())
        said = doc["error"]["message"].get<std::string>();
    return graph.scrub("Meta answered HTTP " + std::to_string(*a.status) + (said.empty() ? "" : ": " + said));
}

json subscription(const json& doc) {
    // These defaults are also the answer for a body that is not JSON or has no data array.
    json out = {{"subscribed", false}, {"apps", json::array()}, {"current_callback_url", nullptr}};
    if (!doc.is_object() || !doc.contains("data") || !doc["data"].is_array()) return out;
    for (const auto& app : doc["data"]) {
        // One entry is enough to count as subscribed, even if it has no name or callback address.
        out["subscribed"] = true;
        if (app.contains("whatsapp_business_api_data") &&
            app["whatsapp_business_api_data"].contains("name") &&
            app["whatsapp_business_api_data"]["name"].is_string())
            out["apps"].push_back(app["whatsapp_business_api_data"]["name"]);
        // With several entries that override the address, the last one is shown.
        if (app.contains("override_callback_uri") && app["override_callback_uri"].is_string())
            out["current_callback_url"] = app["override_callback_uri"];
    }
    return out;
}

}  // namespace

// The order matters to subscribe_webhook, which reports just the first problem.
std::vector<std::string> configuration_problems(const whatsapp_settings& w) {
    std::vector<std::string> out;
    if (w.webhook_url.empty())
        out.push_back("WHATSAPP_WEBHOOK_URL is not set");
    else if (w.webhook_url.rfind("https://", 0) != 0 && !loopback(w.webhook_url))
        out.push_back("WHATSAPP_WEBHOOK_URL must be an https address: Meta delivers only over HTTPS");
    if (w.verify_token.empty()) out.push_back("WHATSAPP_VERIFY_TOKEN is not set");
    if (w.access_token.empty()) out.push_back("WHATSAPP_ACCESS_TOKEN is not set");
    if (w.app_secret.empty()) out.push_back("WHATSAPP_APP_SECRET is not set: deliveries cannot be checked");
    if (w.business_account_id.empty()) out.push_back("WHATSAPP_BUSINESS_ACCOUNT_ID is not set");
    return out;
}

json webhook_status(const whatsapp_settings& w, const graph_client& graph) {
    auto problems = configuration_problems(w);
    // The verify and access tokens appear as set or not set, never by value. A missing app secret
    // shows up through the problems list.
    json out = {{"settings",
                 {{"callback_url", w.webhook_url},
                  {"business_account_id", w.business_account_id},
                  {"verify_token_set", !w.verify_token.empty()},
                  {"access_token_set", !w.access_token.empty()},
                  {"graph_api_version", w.graph_version},
                  {"problems", problems}}},
                {"meta", nullptr},
                {"meta_error", nullptr}};
    // Both meta and meta_error stay null here, which tells "not asked" apart from "asked and
    // failed".
    if (!problems.empty()) return out;
    auto a = graph.get("/" + http::percent_encode(w.business_account_id) + "/subscribed_apps");
    if (a.status && *a.status >= 200 && *a.status < 300) {
        out["meta"] = subscription(json::parse(a.body, nullptr, false));
    } else {
        out["meta_error"] = graph_failure(a, graph);
    }
    return out;
}

std::string subscribe_webhook(const whatsapp_settings& w, const graph_client& graph) {
    auto problems = configuration_problems(w);
    if (!problems.empty()) return "The server is not fully configured: " + problems.front();
    // A new challenge for each call, so a page that returns fixed text cannot pass the check.
    std::string challenge = random_token(12);
    // An address that already has a query is extended with "&"; a second "?" would become part of
    // the last value. The token is encoded because it may hold characters such as "&".
    std::string url = w.webhook_url + (w.webhook_url.find('?') == std::string::npos ? "?" : "&") +
                      "hub.mode=subscribe&hub.verify_token=" + http::percent_encode(w.verify_token) +
                      "&hub.challenge=" + http::percent_encode(challenge);
    // When the address leads back to this server, verify has to answer while this call is still
    // waiting, so the two must be able to run at the same time.
    auto check = plain_get(url, std::chrono::seconds(8));
    if (!check.status) return "The callback URL could not be reached: " + check.transport_error;
    // The match is exact: a trailing newline or a page wrapped around the challenge fails.
    if (*check.status != 200 || check.body != challenge)
        return "The callback URL did not answer Meta's verification (HTTP " + std::to_string(*check.status) +
               ")";
    // Sent only after the address has answered with the same token, so Meta's verification should
    // meet the same result.
    json body = {{"override_callback_uri", w.webhook_url}, {"verify_token", w.verify_token}};
    auto a = graph.post("/" + http::percent_encode(w.business_account_id) + "/subscribed_apps", body.dump());
    if (!a.status || *a.status < 200 || *a.status >= 300) return graph_failure(a, graph);
    return "";
}

}  // namespace quelt::channel
