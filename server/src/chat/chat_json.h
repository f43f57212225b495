#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/context.h"
#include "storage/chat_store.h"

namespace quelt::chat {

// Attachment addresses in answers stay valid this long; the interface reloads the history when
// one has run out.
inline constexpr int64_t file_address_ttl = 6 * 3600;

// The chat message record; attachment addresses are signed for `now` + file_address_ttl.
nlohmann::json message_json(const chat_message& m, services& svc);
// The events of a message about to be stored: the tickets' NEW_MESSAGE (and what goes with it) for an
// ordinary message, SYSTEM_MESSAGE for a system event (news for no one, only for open conversations).
event_builder conversation_events(const new_message& m, int64_t now);
pending_event edited_event(const chat_message& m);
pending_event deleted_event(const chat_message& m);

// The ticket a chat request names, when the caller may use its conversation: a member of the
// ticket's workspace holding chat:{action}, with a token for that workspace (404 unknown ticket,
// 403 otherwise). Sets ctx.workspace and ctx.membership to the ticket's workspace.
struct ticket_access {
    std::string ticket_id;
    std::string workspace_id;
};
http::outcome<ticket_access> chat_access(context& ctx, const std::string& ticket_id, std::string_view action);

}  // namespace quelt::chat
