/*
 * Serves a ticket's message history and lets senders edit or delete their messages. The handlers
 * first pass an access check that yields the ticket and workspace ids, then call the chat store,
 * which decides on ownership and is handed the event to go with the change. History is reached
 * through the ticket alone, while changes use a workspace path that must match the ticket. Routes
 * for uploads and saved replies are registered from here as well.
 */
#include <charconv>

#include "app/paging.h"
#include "chat/chat_json.h"
#include "chat/chat_socket.h"
#include "chat/routes.h"
#include "http/url.h"
#include "tickets/wire_values.h"

namespace quelt::chat {
namespace {

using nlohmann::json;

json reads_json(const std::vector<read_position>& reads) {
    auto out = json::array();
    for (const auto& r : reads) {
        out.push_back({{"user_id", r.user_id},
                       {"user_name", r.user_name},
                       {"user_email", r.user_email},
                       {"last_read_at", tickets::iso_time(r.last_read_at)}});
    }
    return out;
}

http::response history(context& ctx) {
    auto access = chat_access(ctx, ctx.param("ticket_id"), "read");
    if (!access) return access.to_response();
    auto p = read_paging(ctx.req, 50);
    if (!p) return p.to_response();
    std::optional<int64_t> before;
    if (auto given = ctx.req.query_value("before_seq")) {
        int64_t v = 0;
        // The whole value must be one number of at least 1: "12" passes, while "", "0", "12a" and
        // a number beyond 64 bits get 400.
        auto [end, ec] = std::from_chars(given->data(), given->data() + given->size(), v);
        if (ec != std::errc() || end != given->data() + given->size() || v < 1)
            return http::error_response(400, "before_seq must be a positive whole number");
        before = v;
    }
    auto page = ctx.svc.store.chat().history(access->ticket_id, p->page, p->limit, before);
    auto items = json::array();
    for (const auto& m : page.items) items.push_back(message_json(m, ctx.svc));
    auto body = list_envelope(std::move(items), *p, page.total);
    // Read positions travel with the history so "Seen" needs no second request.
    body["data"]["reads"] = reads_json(ctx.svc.store.chat().read_positions(access->ticket_id));
    return http::json_response(200, body);
}

http::outcome<ticket_access> workspace_ticket(context& ctx) {
    // Copied before chat_access, which replaces ctx.workspace with the ticket's own; read
    // afterwards, the id would be compared with itself and a ticket under the wrong workspace
    // would pass.
    auto in_path = ctx.workspace->id;
    auto access = chat_access(ctx, ctx.param("ticket_id"), "update");
    if (!access) return access;
    // A ticket from another workspace gets 404, as an unknown one does.
    if (access->workspace_id != in_path) return http::http_error{404, "Ticket not found"};
    if (!tickets::is_uuid(ctx.param("message_id"))) return http::http_error{400, "Invalid message id"};
    return access;
}

// Any result but not_found becomes 403, so callers handle done before coming here.
http::response change_failure(chat_change c) {
    if (c == chat_change::not_found) return http::error_response(404, "Message not found");
    return http::error_response(403, "Only the sender can change this message");
}

http::response edit(context& ctx) {
    auto access = workspace_ticket(ctx);
    if (!access) return access.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    if (!body->contains("content") || !(*body)["content"].is_string())
        return http::error_response(400, "content must be text");
    auto content = (*body)["content"].get<std::string>();
    if (content.find_first_not_of(" \t\r\n") == std::string::npos)
        return http::error_response(400, "The message is empty");
    // Same byte limit as on the socket: 16384 bytes pass, 16385 do not.
    if (content.size() > max_content_bytes)
        return http::error_response(400, "The message is longer than 16 KiB");
    chat_message out;
    auto message_id = http::ascii_lower(ctx.param("message_id"));
    // The stored record supplies the ids for the event. The message can still vanish before the
    // edit, so the result of edit_message is checked as well.
    auto stored = ctx.svc.store.chat().find_message(access->ticket_id, message_id);
    if (!stored) return change_failure(chat_change::not_found);
    auto done =
        ctx.svc.store.chat().edit_message(access->workspace_id, access->ticket_id, message_id,
                                          ctx.user->user_id, content, ctx.now(), edited_event(*stored), out);
    // out holds the message for the answer, so it is read only once done is confirmed.
    if (done != chat_change::done) return change_failure(done);
    return http::json_response(
        200, {{"success", true}, {"message", "Message updated"}, {"data", message_json(out, ctx.svc)}});
}

http::response remove(context& ctx) {
    auto access = workspace_ticket(ctx);
    if (!access) return access.to_response();
    chat_message out;
    auto message_id = http::ascii_lower(ctx.param("message_id"));
    auto stored = ctx.svc.store.chat().find_message(access->ticket_id, message_id);
    if (!stored) return change_failure(chat_change::not_found);
    // delete_message fills out, whose attachments hold the object keys needed below, when the
    // record can no longer be looked up.
    auto done =
        ctx.svc.store.chat().delete_message(access->workspace_id, access->ticket_id, message_id,
                                            ctx.user->user_id, ctx.now(), deleted_event(*stored), out);
    if (done != chat_change::done) return change_failure(done);
    // The record is gone; its files follow (a crash here leaves only unreferenced files behind).
    if (ctx.svc.objects) {
        for (const auto& a : out.attachments) ctx.svc.objects->remove(a.object_key);
    }
    return http::json_response(200, {{"success", true}, {"message", "Message deleted"}});
}

}  // namespace

void register_message_routes(router& r) {
    // This path names no workspace, unlike the two below, hence the ticket-based check.
    r.get("/api/chat/{ticket_id}/messages", need_on_ticket("chat", "read"), history);
    r.put("/api/organizations/{wid}/tickets/{ticket_id}/messages/{message_id}", need("chat", "update"), edit);
    r.del("/api/organizations/{wid}/tickets/{ticket_id}/messages/{message_id}", need("chat", "update"),
          remove);
    // Answers a plain GET, while real upgrades are handled by chat_upgrade. No sign-in is needed
    // because the answer is the same for every caller.
    r.get("/api/chat/{ticket_id}/ws", allow::anyone, [](context&) {
        auto res = http::error_response(426, "This address takes WebSocket connections only");
        res.set_header("Upgrade", "websocket");
        return res;
    });
}

void register_routes(router& r) {
    register_message_routes(r);
    register_upload_routes(r);
    register_saved_reply_routes(r);
}

}  // namespace quelt::chat
