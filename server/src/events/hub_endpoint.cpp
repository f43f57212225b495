/*
 * Decides whether a request may become a ticket socket and ties the accepted socket to the hub.
 * The upgrade resolves the user, then the workspace, then the place in the event stream to start
 * from; any failure answers with an ordinary HTTP error. On success a handler carries these values
 * until the connection opens, subscribes with them, and passes drain and close signals on to the
 * hub.
 */
#include "events/hub_endpoint.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

#include "app/guards.h"

namespace quelt::events {
namespace {

class hub_socket final : public http::websocket_handler {
public:
    hub_socket(hub& feed, std::string workspace_id, std::string user_id, int64_t after, bool resync,
               std::optional<std::chrono::steady_clock::time_point> expires)
        : m_hub(feed),
          m_workspace_id(std::move(workspace_id)),
          m_user_id(std::move(user_id)),
          m_after(after),
          m_resync(resync),
          m_expires(expires) {}

    void on_open(const std::shared_ptr<http::websocket_peer>& peer) override {
        m_sub = m_hub.subscribe(m_workspace_id, m_user_id, peer, m_after, m_resync, m_expires);
    }
    // Clients have nothing to say on this socket: whatever they send is ignored.
    void on_text(std::string_view) override {}
    void on_drained() override {
        // There is no subscription before the socket opens or after it closes, so a signal at
        // those times does nothing.
        if (m_sub) m_hub.drained(*m_sub);
    }
    void on_close() override {
        if (m_sub) m_hub.unsubscribe(m_sub);
        m_sub.reset();
    }

private:
    hub& m_hub;
    std::string m_workspace_id;
    std::string m_user_id;
    int64_t m_after;
    bool m_resync;
    std::optional<std::chrono::steady_clock::time_point> m_expires;
    std::shared_ptr<subscription> m_sub;
};

// The null handler marks the upgrade as refused; the response carries the reason.
http::upgrade_answer refuse(int status, std::string_view message) {
    return {nullptr, http::error_response(status, message)};
}

// The whole text must be one number: "12a", "-1" and a value too large for 64 bits all give
// nothing.
std::optional<int64_t> parse_seq(const std::string& text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// The token's exp on the steady clock, so the socket closes when the token would be refused.
std::optional<std::chrono::steady_clock::time_point> socket_token_expiry(const http::request& req,
                                                                         services& svc) {
    auto header = req.header("Authorization").value_or("");
    // Without an expiry the hub sets no time limit on the socket.
    if (header.rfind("Bearer ", 0) != 0) return std::nullopt;
    auto now = svc.now();
    auto checked = svc.signer.verify(header.substr(7), now);
    auto exp = checked.claims.find("exp");
    if (!checked.ok() || exp == checked.claims.end() || !exp->is_number_integer()) return std::nullopt;
    // Only the remaining time is carried over: a token with 90 seconds left gives a deadline 90
    // seconds from now, which later changes to the wall clock do not move. An expiry already past
    // counts as zero.
    return std::chrono::steady_clock::now() +
           std::chrono::seconds(std::max<int64_t>(0, exp->get<int64_t>() - now));
}

http::upgrade_answer ticket_hub_upgrade(http::request& req, services& svc, hub& feed) {
    // Browsers cannot set headers on a WebSocket request, so the token may come in the query. It
    // replaces any Authorization header, and both resolve_user and socket_token_expiry then work
    // from that.
    if (auto token = req.query_value("token"); token && !token->empty()) {
        req.headers.insert_or_assign("Authorization", "Bearer " + *token);
    }
    auto who = resolve_user(req, svc);
    if (!who) return refuse(who.error().status, who.error().message);
    const http::route_params no_params;
    context ctx{req, no_params, svc, std::move(*who), std::nullopt, std::nullopt};
    auto access = resolve_workspace(ctx);
    if (!access) return refuse(access.error().status, access.error().message);

    const auto& workspace_id = ctx.workspace->id;
    int64_t head = svc.store.events().last_sequence(workspace_id);
    // A client that gives no last_seq starts at the newest event and receives just what follows.
    int64_t after = head;
    bool resync = false;
    if (auto given = req.query_value("last_seq"); given && !given->empty()) {
        auto seq = parse_seq(*given);
        if (!seq) return refuse(400, "last_seq must be a whole number");
        // A client ahead of the service saw a stream this store no longer has (a restore, a reset).
        resync = *seq > head;
        // With the head at 50, a last_seq of 45 resumes at 46, while 80 starts from 50 with a
        // RESYNC first.
        after = resync ? head : *seq;
    }
    return {std::make_shared<hub_socket>(feed, workspace_id, ctx.user->user_id, after, resync,
                                         socket_token_expiry(req, svc)),
            {}};
}

}  // namespace quelt::events
