/*
 * Accepts chat WebSocket connections and stores the messages sent over them. chat_upgrade settles
 * user, ticket and access once, then hands them to a chat_socket, which joins the ticket's room on
 * open and leaves it on close. A text frame is checked, stored together with its events and
 * followed by a poke of the feed, which delivers the message to the room, sender included. Direct
 * replies are kept for refusals and resends.
 */
#include "chat/chat_socket.h"

#include <nlohmann/json.hpp>

#include "app/guards.h"
#include "auth/crypto.h"
#include "chat/chat_json.h"
#include "events/hub_endpoint.h"
#include "tickets/route_helpers.h"

namespace quelt::chat {
namespace {

using nlohmann::json;

struct refusal {
    const char* code;
    std::string message;
};

// client_id goes back as it was sent, or null, so the sender can tell which frame was refused.
json error_frame(const refusal& r, const json& client_id) {
    return {{"error", {{"code", r.code}, {"message", r.message}}}, {"client_id", client_id}};
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// What the sender may say in one frame; anything else is refused, never half-taken.
std::optional<refusal> check_frame(const json& f, const std::string& ticket_id, const std::string& user_id) {
    // The order matters: a const operator[] needs an object that holds the key, and get_ref needs
    // a string, so these tests come before the reads.
    if (!f.is_object()) return refusal{"not_json", "A frame must be one JSON object"};
    if (!f.contains("content") || !f["content"].is_string())
        return refusal{"no_content", "content must be text"};
    const auto& content = f["content"].get_ref<const std::string&>();
    if (blank(content)) return refusal{"empty", "The message is empty"};
    if (content.size() > max_content_bytes) return refusal{"too_long", "The message is longer than 16 KiB"};
    // A missing type passes but a null one is refused, since null != 1; view_type below accepts
    // null.
    if (f.contains("type") && f["type"] != 1)
        return refusal{"bad_type", "Only ordinary messages (type 1) can be sent"};
    if (f.contains("view_type") && !f["view_type"].is_null() && f["view_type"] != 0 && f["view_type"] != 1)
        return refusal{"bad_view_type", "view_type must be 0 or 1"};
    if (f.contains("ticket_id") && f["ticket_id"] != ticket_id)
        return refusal{"wrong_ticket", "This socket belongs to another ticket"};
    if (f.contains("sender_id") && !f["sender_id"].is_null() && f["sender_id"] != user_id)
        return refusal{"wrong_sender", "Messages are sent as the signed-in user only"};
    if (f.contains("attachments")) return refusal{"attachments", "Files are sent through the upload"};
    if (f.contains("client_id") &&
        (!f["client_id"].is_string() || f["client_id"].get_ref<const std::string&>().empty() ||
         f["client_id"].get_ref<const std::string&>().size() > 100))
        return refusal{"bad_client_id", "client_id must be text of at most 100 characters"};
    return std::nullopt;
}

class chat_socket final : public http::websocket_handler {
public:
    chat_socket(services& svc, chat_feed& feed, ticket_access access, std::string user_id,
                std::string user_name, std::optional<std::chrono::steady_clock::time_point> expires)
        : m_svc(svc),
          m_feed(feed),
          m_access(std::move(access)),
          m_user_id(std::move(user_id)),
          m_user_name(std::move(user_name)),
          m_expires(expires) {}

    void on_open(const std::shared_ptr<http::websocket_peer>& peer) override {
        m_peer = peer;
        m_member = m_feed.join(m_access.workspace_id, m_access.ticket_id, m_user_id, peer, m_expires);
    }
    void on_text(std::string_view text) override {
        // With exceptions off, bad JSON yields a discarded value; is_object is false for it, so it
        // ends as not_json.
        auto f = json::parse(text, nullptr, false);
        json client_id = f.is_object() && f.contains("client_id") ? f["client_id"] : json();
        if (auto r = check_frame(f, m_access.ticket_id, m_user_id)) return reply(error_frame(*r, client_id));
        new_chat_message m;
        m.base.id = new_uuid();
        m.base.ticket_id = m_access.ticket_id;
        m.base.sender_user_id = m_user_id;
        m.base.sender_name = m_user_name;
        m.base.content = f["content"];
        // A missing or null view_type leaves the message not internal; 1 makes it internal.
        m.base.is_internal = f.value("view_type", json(0)) == 1;
        if (client_id.is_string()) m.base.client_id = client_id.get<std::string>();
        auto posted = m_svc.store.chat().post(m_access.workspace_id, m, m_svc.now(),
                                              conversation_events(m.base, m_svc.now()));
        if (!posted.message)
            return reply(error_frame({"no_ticket", "The ticket no longer exists"}, client_id));
        // A resend of something already stored: the sender gets the stored message again; everyone
        // else already has it.
        if (posted.duplicate) reply(message_json(*posted.message, m_svc));
        // A new message gets no direct reply: the sender receives it through the feed like the
        // other sockets in the room.
        m_feed.poke();
    }
    void on_close() override {
        if (m_member) m_feed.leave(m_member);
        m_member.reset();
        // With the peer dropped, a later reply does nothing.
        m_peer.reset();
    }

private:
    void reply(const json& frame) {
        // dump would throw on invalid UTF-8 by default; replace substitutes U+FFFD, so the frame
        // still goes out.
        if (m_peer) send_frame(*m_peer, frame.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    services& m_svc;
    chat_feed& m_feed;
    ticket_access m_access;
    std::string m_user_id;
    // Taken at the upgrade, so a later rename does not show in messages from this socket.
    std::string m_user_name;
    std::optional<std::chrono::steady_clock::time_point> m_expires;
    std::shared_ptr<http::websocket_peer> m_peer;
    std::shared_ptr<room_member> m_member;
};

}  // namespace

std::string chat_socket_ticket(const std::string& path) {
    constexpr std::string_view head = "/api/chat/", tail = "/ws";
    // The length must exceed 10 + 3, so the id has at least one character: "/api/chat/ab/ws" has
    // 15 and gives "ab", while "/api/chat//ws" has 13 and gives nothing.
    if (path.size() <= head.size() + tail.size() || path.rfind(head, 0) != 0 ||
        path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
        return "";
    auto id = path.substr(head.size(), path.size() - head.size() - tail.size());
    return id.find('/') == std::string::npos ? id : "";
}

http::upgrade_answer chat_upgrade(http::request& req, services& svc, chat_feed& feed) {
    // Browsers cannot set headers on a WebSocket request, so the token may come in the query. It
    // replaces an Authorization header already there, before resolve_user and socket_token_expiry
    // are given the request.
    if (auto token = req.query_value("token"); token && !token->empty()) {
        req.headers.insert_or_assign("Authorization", "Bearer " + *token);
    }
    auto who = resolve_user(req, svc);
    if (!who) return {nullptr, who.to_response()};
    const http::route_params no_params;
    context ctx{req, no_params, svc, std::move(*who), std::nullopt, std::nullopt};
    auto access = chat_access(ctx, chat_socket_ticket(req.path), "read");
    if (!access) return {nullptr, access.to_response()};
    // Called after chat_access, which sets the workspace and membership in ctx.
    auto name = tickets::actor_name(ctx);
    return {std::make_shared<chat_socket>(svc, feed, std::move(*access), ctx.user->user_id, std::move(name),
                                          events::socket_token_expiry(req, svc)),
            {}};
}

}  // namespace quelt::chat
