/*
 * Turns the difference between two states of a ticket into sentences and adds them as type 5
 * messages to the events that an inner builder produces. The wrapped builder runs inner first,
 * then makes one message per sentence and attaches it to the events built for it.
 */
#include "chat/system_messages.h"

#include "auth/crypto.h"
#include "chat/chat_json.h"
#include "tickets/ticket_json.h"

namespace quelt::chat {

std::vector<std::string> change_sentences(const ticket_row& before, const ticket_row& after) {
    std::vector<std::string> out;
    // Ids decide, not names, so a renamed status alone yields no sentence.
    if (before.status_id != after.status_id)
        out.push_back("Status changed from " + before.status_name + " to " + after.status_name);
    // Removing the assignee yields no sentence, because after must have one. Going from nobody to
    // Ann gives "Ticket assigned to Ann"; from Ann to Bo gives "Ticket reassigned from Ann to Bo".
    if (after.assigned_agent_id && before.assigned_agent_id != after.assigned_agent_id) {
        auto to = after.assigned_agent_name.value_or("an agent");
        out.push_back(before.assigned_agent_id
                          ? "Ticket reassigned from " + before.assigned_agent_name.value_or("an agent") +
                                " to " + to
                          : "Ticket assigned to " + to);
    }
    return out;
}

event_builder with_system_messages(event_builder inner, std::string actor_name) {
    return [inner = std::move(inner), actor_name = std::move(actor_name)](const ticket_row* before,
                                                                          const ticket_row& after) {
        auto out = inner ? inner(before, after) : std::vector<pending_event>{};
        // Without an earlier state there is nothing to compare, so only inner's events are
        // returned.
        if (!before) return out;
        for (const auto& text : change_sentences(*before, after)) {
            new_message m;
            m.id = new_uuid();
            m.ticket_id = after.id;
            // No sender user: a system event is not an agent's reply, so no customer channel takes it.
            m.sender_name = actor_name;
            m.content = text;
            m.type = 5;
            auto events = conversation_events(m, 0)(before, after);
            for (auto& e : events) {
                // Every event made for the sentence carries the same message, under the same id.
                e.message = m;
                out.push_back(std::move(e));
            }
        }
        return out;
    };
}

event_builder noted_change_events(const std::string& actor_id, const std::string& actor_name, int64_t now) {
    return with_system_messages(tickets::change_events(actor_id, actor_name, now), actor_name);
}

}  // namespace quelt::chat
