#include "chat/system_messages.h"

#include "auth/crypto.h"
#include "chat/chat_json.h"

namespace quelt::chat {

std::vector<std::string> change_sentences(const ticket_row& before, const ticket_row& after) {
    std::vector<std::string> out;
    if (before.status_id != after.status_id)
        out.push_back("Status changed from " + before.status_name + " to " + after.status_name);
    if (after.assigned_agent_id && before.assigned_agent_id != after.assigned_agent_id) {
        auto to = after.assigned_agent_name.value_or("an agent");
        out.push_back(before.assigned_agent_id
                          ? "Ticket reassigned from " + before.assigned_agent_name.value_or("an agent") +
                                " to " + to
                          : "Ticket assigned to " + to);
    }
    return out;
}

event_builder noting_changes(event_builder inner, std::vector<std::string>& out) {
    return [inner = std::move(inner), &out](const ticket_row* before, const ticket_row& after) {
        if (before) out = change_sentences(*before, after);
        return inner ? inner(before, after) : std::vector<pending_event>{};
    };
}

void post_system_messages(services& svc, const std::string& ws, const std::string& ticket_id,
                          const std::string& actor_name, const std::vector<std::string>& sentences) {
    for (const auto& text : sentences) {
        new_chat_message m;
        m.base.id = new_uuid();
        m.base.ticket_id = ticket_id;
        // No sender user: a system event is not an agent's reply, so no customer channel takes it.
        m.base.sender_name = actor_name;
        m.base.content = text;
        m.base.type = 5;
        svc.store.chat().post(ws, m, svc.now(), conversation_events(m.base, svc.now()));
    }
}

}  // namespace quelt::chat
