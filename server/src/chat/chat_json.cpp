/*
 * Turns stored chat messages into the JSON the interface reads, builds the events that go with a
 * change, and decides whether a caller may use a ticket's conversation. chat_access comes before a
 * handler touches the store, since it puts the workspace into the context and yields the
 * lowercased ticket id the handlers work with. Events for edits and deletions carry ids, while a
 * system message's event carries its text too.
 */
#include "chat/chat_json.h"

#include "app/guards.h"
#include "http/url.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"

namespace quelt::chat {
namespace {

using nlohmann::json;

}  // namespace

json message_json(const chat_message& m, services& svc) {
    auto files = json::array();
    int64_t until = svc.now() + file_address_ttl;
    for (const auto& a : m.attachments) {
        // Without an object store the attachment is still listed, with an empty file_url.
        std::string url = svc.objects ? svc.objects->download_url(a.object_key, until) : "";
        files.push_back({{"file_url", url},
                         {"file_name", a.file_name},
                         {"file_type", a.file_type},
                         {"mime_type", a.mime_type},
                         {"size_bytes", a.size_bytes}});
    }
    // A user id wins over a contact id; with neither, sender_id is null.
    json sender = m.sender_user_id      ? json(*m.sender_user_id)
                  : m.sender_contact_id ? json(*m.sender_contact_id)
                                        : json();
    return {{"id", m.id},
            {"ticket_id", m.ticket_id},
            {"seq", m.seq},
            {"content", m.content},
            {"sender_id", sender},
            {"sender_name", m.sender_name},
            {"created_at", tickets::iso_time(m.created_at)},
            {"type", m.type},
            {"view_type", m.internal ? 1 : 0},
            {"is_edited", m.edited},
            {"client_id", m.client_id ? json(*m.client_id) : json()},
            {"attachments", std::move(files)}};
}

event_builder conversation_events(const new_message& m, int64_t now) {
    if (m.type != 5) return tickets::message_events(m, now);
    // m is captured by value because the builder outlives this call; the ticket id comes from the
    // row it is given.
    return [m](const ticket_row*, const ticket_row& t) {
        json data = {{"message_id", m.id},
                     {"ticket_id", t.id},
                     {"sender_name", m.sender_name},
                     {"content", m.content}};
        return std::vector<pending_event>{{"SYSTEM_MESSAGE", std::move(data)}};
    };
}

pending_event edited_event(const chat_message& m) {
    return {"MESSAGE_UPDATED", {{"ticket_id", m.ticket_id}, {"message_id", m.id}}};
}

pending_event deleted_event(const chat_message& m) {
    return {"MESSAGE_DELETED", {{"ticket_id", m.ticket_id}, {"message_id", m.id}}};
}

http::outcome<ticket_access> chat_access(context& ctx, const std::string& raw_id, std::string_view action) {
    // Resolving comes first: it fills ctx.workspace, which the return below dereferences.
    auto in = resolve_ticket_workspace(ctx, raw_id);
    if (!in) return in.error();
    if (!permitted(ctx, "chat", action)) return missing_permission("chat", action);
    return ticket_access{http::ascii_lower(raw_id), ctx.workspace->id};
}

}  // namespace quelt::chat
