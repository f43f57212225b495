/*
 * Serves the two halves of the WhatsApp webhook: a GET that proves the address is ours by echoing
 * a challenge, and a POST that takes in deliveries. Both routes are open to anyone, so each
 * handler does its own check against a configured secret, and answers 503 while that secret is
 * empty.
 */
#include <cstdio>

#include "auth/crypto.h"
#include "channel/delivery.h"
#include "channel/routes.h"

namespace quelt::channel {
namespace {

// The body goes out bare, because the caller compares it with its challenge; subscribe_webhook
// does so byte for byte.
http::response plain(int status, std::string body) {
    http::response r;
    r.status = status;
    r.body = std::move(body);
    r.set_header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

// Meta's challenges are short tokens; anything else is not echoed back.
bool plain_token(const std::string& s) {
    if (s.empty() || s.size() > 256) return false;
    // Unsigned, since isalnum is undefined for negative values.
    for (unsigned char c : s) {
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    }
    return true;
}

http::response verify(context& ctx) {
    const auto& expected = ctx.svc.config.whatsapp.verify_token;
    auto mode = ctx.req.query_value("hub.mode");
    auto token = ctx.req.query_value("hub.verify_token");
    auto challenge = ctx.req.query_value("hub.challenge");
    if (!mode || !token || !challenge)
        return http::error_response(400, "hub.mode, hub.verify_token and hub.challenge are required");
    // Has to come before the comparison, or an empty token in the query would match an unset one.
    if (expected.empty()) return http::error_response(503, "The webhook verify token is not configured");
    if (*mode != "subscribe" || !constant_time_equal(*token, expected))
        return http::error_response(403, "Verification refused");
    if (!plain_token(*challenge)) return http::error_response(400, "Invalid hub.challenge");
    return plain(200, *challenge);
}

// A 2xx tells Meta the delivery is safe with us, so it is given only once the delivery is committed.
http::response receive(context& ctx) {
    const auto& secret = ctx.svc.config.whatsapp.app_secret;
    if (secret.empty()) return http::error_response(503, "The webhook app secret is not configured");
    // The signature covers the raw body, so it is checked before anything is parsed.
    if (!valid_signature(secret, ctx.req.body, ctx.req.header("X-Hub-Signature-256")))
        return http::error_response(401, "Invalid signature");
    std::string error;
    auto d = parse_delivery(ctx.req.body, ctx.now(), error);
    if (!d) return http::error_response(400, error);
    // The returned count is reported as new_messages, beside the total number of messages in the
    // delivery.
    int fresh = ctx.svc.store.channel().record_delivery(d->messages, d->statuses, ctx.now());
    return http::json_response(
        200,
        {{"success", true},
         {"data",
          {{"messages", d->messages.size()}, {"new_messages", fresh}, {"statuses", d->statuses.size()}}}});
}

}  // namespace

void register_webhook_routes(router& r) {
    r.get("/api/whatsapp/webhook", allow::anyone, verify);
    r.post("/api/whatsapp/webhook", allow::anyone, receive);
}

}  // namespace quelt::channel
