/*
 * Turns ticket rows, statuses and SLA clock crossings into the JSON that answers and live events
 * carry. The ticket record is laid out in one place, write_ticket; ticket_json parses that output
 * into a document, and report_json and change_events build on the document. The event builders
 * return closures that later receive the row before and after a write, so whatever else they need
 * is captured by value. Times come in as whole seconds and leave as UTC text, and the caller
 * supplies now, so both clocks of a record are measured at the same moment.
 */
#include "tickets/ticket_json.h"

#include "app/json_writer.h"
#include "tickets/business_calendar.h"
#include "tickets/sla_clock.h"
#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

using json = nlohmann::json;

// An absent value becomes JSON null, so the key stays in the event rather than disappearing.
json optional_text(const std::optional<std::string>& v) { return v ? json(*v) : json(); }
json optional_time(const std::optional<int64_t>& v) { return v ? json(iso_time(*v)) : json(); }

// The calendar comes from the text held on the ticket row itself. A row without one yields a null
// pointer, which write_ticket hands on to both clocks.
std::shared_ptr<const business_calendar> hours_of(const ticket_row& t) {
    return t.clock_calendar ? business_calendar::from_text(*t.clock_calendar) : nullptr;
}
// Both clocks start at created_at; they differ only in the due time and in the time that met the
// target.
sla_clock response_clock(const ticket_row& t, int64_t now, const business_calendar* hours) {
    return clock_state(t.created_at, t.response_due_at, t.responded_at, now, hours);
}
sla_clock resolution_clock(const ticket_row& t, int64_t now, const business_calendar* hours) {
    return clock_state(t.created_at, t.resolution_due_at, t.resolved_at, now, hours);
}

}  // namespace

// The position is the system_status number, so the order must not change: 0 is Open and 4 is
// Closed, the same range read_status_input accepts.
const char* const system_status_names[5] = {"Open", "In Progress", "Waiting for Customer", "Resolved",
                                            "Closed"};

void write_ticket(quelt::json::writer& w, const ticket_row& t, int64_t now) {
    // Keeps the calendar alive while the two clock calls below use its raw pointer.
    auto hours = hours_of(t);
    auto response = response_clock(t, now, hours.get());
    auto resolution = resolution_clock(t, now, hours.get());
    // The later of creation and last message; a ticket with no messages falls back to created_at
    // because the missing time counts as 0.
    int64_t activity = std::max(t.created_at, t.last_message_at.value_or(0));
    // Gives the writer a view into the row's own string without copying it; an empty optional
    // stays empty.
    auto text = [](const std::optional<std::string>& v) -> std::optional<std::string_view> {
        if (!v) return std::nullopt;
        return std::string_view(*v);
    };
    // The two branches pass different types to value(), so the choice is made between calls and
    // not between arguments.
    auto time = [&w](const std::optional<int64_t>& v) -> quelt::json::writer& {
        return v ? w.value(iso_time(*v)) : w.value(nullptr);
    };
    // Keys in sorted order, as a document would dump them.
    w.begin_object();
    w.key("activity_at").value(iso_time(activity));
    w.key("assigned_agent_id").value(text(t.assigned_agent_id));
    w.key("assigned_agent_name").value(text(t.assigned_agent_name));
    // A missing code, contact name or customer name is written as "", while the ids and the other
    // optional texts keep their absence.
    w.key("code").value(t.customer_code.value_or(""));
    w.key("contact_id").value(text(t.contact_id));
    w.key("contact_name").value(t.contact_name.value_or(""));
    w.key("created_at").value(iso_time(t.created_at));
    w.key("created_by").value(text(t.created_by));
    w.key("created_by_name").value(text(t.created_by_name));
    w.key("custom_field_values").begin_array().end_array();
    w.key("customer_id").value(text(t.customer_id));
    w.key("customer_name").value(t.customer_name.value_or(""));
    w.key("description").value(t.description);
    w.key("id").value(t.id);
    w.key("last_message_at");
    time(t.last_message_at);
    w.key("last_message_preview").value(text(t.last_message_preview));
    w.key("priority").value(t.priority);
    w.key("sla_policy_id").value(text(t.sla_policy_id));
    w.key("sla_policy_name").value(text(t.sla_policy_name));
    w.key("sla_resolution_elapsed_minutes").value(resolution.elapsed_minutes);
    w.key("sla_resolution_reached_at");
    time(t.resolved_at);
    w.key("sla_resolution_status").value(resolution.status);
    w.key("sla_resolution_target_minutes").value(resolution.target_minutes);
    w.key("sla_response_elapsed_minutes").value(response.elapsed_minutes);
    w.key("sla_response_status").value(response.status);
    w.key("sla_response_target_minutes").value(response.target_minutes);
    w.key("status_name").value(t.status_name);
    w.key("system_status").value(t.system_status);
    w.key("ticket_number").value(t.ticket_number);
    w.key("ticket_status_id").value(t.status_id);
    w.key("ticket_status_name").value(t.status_name);
    w.key("title").value(t.title);
    w.key("unread_count").value(t.unread_count);
    w.key("updated_at").value(iso_time(t.updated_at));
    w.end_object();
}

// Going through the text keeps a single definition of the record, at the price of a parse. A key
// added to write_ticket shows up here, in the report and in the ticket events as well.
json ticket_json(const ticket_row& t, int64_t now) {
    std::string text;
    quelt::json::writer w(text);
    write_ticket(w, t, now);
    return json::parse(text);
}

json report_json(const ticket_row& t, int64_t now) {
    auto out = ticket_json(t, now);
    // One breached clock is enough. Both statuses are read back from the finished record, so the
    // report cannot disagree with the fields beside it.
    bool breached = out["sla_response_status"] == "breached" || out["sla_resolution_status"] == "breached";
    out["resolved_at"] = optional_time(t.resolved_at);
    out["first_response_at"] = optional_time(t.responded_at);
    out["sla_policy_breached"] = breached;
    out["sla_breached"] = breached;
    // A response breach also turns this to "breached", even when the resolution clock is still
    // running; otherwise the resolution status stands.
    out["sla_status"] = breached ? "breached" : out["sla_resolution_status"];
    return out;
}

json status_json(const ticket_status_record& s) {
    // Guards the index into system_status_names. A stored 7 is named "Open", while system_status
    // below still reports 7.
    int category = s.system_status >= 0 && s.system_status <= 4 ? s.system_status : 0;
    return {{"id", s.id},
            {"name", s.name},
            {"order_number", s.order_number},
            {"system_status", s.system_status},
            {"status_name", system_status_names[category]},
            {"entry_status", s.entry_status},
            {"ticket_count", s.ticket_count}};
}

// One change may yield up to three events, in the order status, assignment, other fields. A null
// before means the ticket was just created.
event_builder change_events(std::string actor_id, std::string actor_name, int64_t now) {
    // The actor's id lets the notification rules leave people out of their own changes.
    return [actor_id = std::move(actor_id), actor_name = std::move(actor_name), now](
               const ticket_row* before, const ticket_row& after) {
        std::vector<pending_event> out;
        auto record = ticket_json(after, now);
        // Dropped before the record is copied, so neither NEW_TICKET nor TICKET_STATUS carries a
        // count; read_events sends one together with the user_id it belongs to.
        record.erase("unread_count");
        if (!before) {
            out.push_back({"NEW_TICKET", record});
            return out;
        }
        // Works on a copy of the record, adding the old status name and who made the change.
        if (before->status_id != after.status_id) {
            auto data = record;
            data["previous_status_name"] = before->status_name;
            data["changed_by_name"] = actor_name;
            data["changed_by_id"] = actor_id;
            out.push_back({"TICKET_STATUS", std::move(data)});
        }
        // Fires for a first assignment and for a move from one agent to another. Taking the agent
        // away has no new agent to name, so it is counted as a field change below.
        if (after.assigned_agent_id && before->assigned_agent_id != after.assigned_agent_id) {
            out.push_back({"TICKET_ASSIGNED",
                           {{"ticket_id", after.id},
                            {"id", after.id},
                            {"ticket_number", after.ticket_number},
                            {"ticket_title", after.title},
                            {"assigned_agent_user_id", *after.assigned_agent_id},
                            {"assigned_agent_name", optional_text(after.assigned_agent_name)},
                            {"assigned_by_name", actor_name},
                            {"assigned_by_id", actor_id}}});
        }
        // Status changes and new assignments are left out because they have their own events. If
        // only the priority moves from 1 to 2, TICKET_UPDATED is the sole event, and it carries
        // nothing but the id.
        bool fields_changed = before->title != after.title || before->description != after.description ||
                              before->priority != after.priority || before->contact_id != after.contact_id ||
                              before->customer_id != after.customer_id ||
                              (before->assigned_agent_id && !after.assigned_agent_id);
        if (fields_changed) out.push_back({"TICKET_UPDATED", {{"id", after.id}, {"ticket_id", after.id}}});
        return out;
    };
}

// Ignores the row before the write and reports a count of 0 for this reader, along with the
// ticket's latest message.
event_builder read_events(std::string reader_id) {
    return [reader_id = std::move(reader_id)](const ticket_row*, const ticket_row& after) {
        return std::vector<pending_event>{{"UNREAD_COUNT",
                                           {{"ticket_id", after.id},
                                            {"user_id", reader_id},
                                            {"unread_count", 0},
                                            {"last_message_at", optional_time(after.last_message_at)},
                                            {"preview", optional_text(after.last_message_preview)},
                                            {"content", optional_text(after.last_message_preview)}}}};
    };
}

pending_event sla_event(const sla_crossing& x, int64_t now) {
    json data = {{"ticket_id", x.ticket_id},
                 {"id", x.ticket_id},
                 {"ticket_number", x.ticket_number},
                 {"ticket_title", x.title},
                 {"breach_type", x.resolution ? "resolution" : "response"},
                 {"due_at", iso_time(x.due_at)},
                 {"assigned_agent_id", optional_text(x.assigned_agent_id)}};
    // Shown as it comes, so it is written as words.
    if (!x.breach) {
        // Rounds up and never shows less than 1: 90 seconds ahead gives (90 + 59) / 60 = 2, and a
        // due time equal to now gives 1.
        data["minutes_left"] = std::to_string(std::max<int64_t>(1, (x.due_at - now + 59) / 60)) + " min left";
    } else if (now - x.due_at >= 60) {
        // Rounds down, so 150 seconds late reads "2 min over". Within the first minute the key is
        // left out, since it would say 0.
        data["minutes_left"] = std::to_string((now - x.due_at) / 60) + " min over";
    }
    return {x.breach ? "SLA_BREACH" : "SLA_NEARING", std::move(data)};
}

// In seconds, like the row times it is compared with.
constexpr int64_t enquiry_after = 30 * 60;

// The message is copied into the closure, because the caller's reference may be gone when the
// store calls it.
event_builder message_events(const new_message& m, int64_t now) {
    return [m, now](const ticket_row* before, const ticket_row& after) {
        std::vector<pending_event> out;
        // The stored preview is already cut to a card's length.
        auto preview = after.last_message_preview.value_or("");
        out.push_back({"NEW_MESSAGE",
                       {{"ticket_id", after.id},
                        {"message_id", m.id},
                        {"ticket_number", after.ticket_number},
                        {"ticket_title", after.title},
                        {"sender_id", m.sender_user_id ? json(*m.sender_user_id) : json()},
                        {"sender_contact_id", m.sender_contact_id ? json(*m.sender_contact_id) : json()},
                        {"sender_name", m.sender_name},
                        {"is_internal", m.is_internal},
                        {"preview", preview},
                        {"content", m.content},
                        {"last_message_at", iso_time(after.last_message_at.value_or(now))}}});
        // A customer writing on a ticket that has waited unanswered for a while is asking for news.
        bool chaser = m.sender_contact_id && before && before->last_message_at && !before->responded_at &&
                      now - before->created_at >= enquiry_after;
        // Needs an earlier message and no response in the row as it stood before this one, so a
        // ticket's first message does not count. The wait runs from created_at, not from the last
        // message: a ticket created at 1000 qualifies from 2800 on.
        if (chaser) {
            out.push_back({"CUSTOMER_ENQUIRY",
                           {{"ticket_id", after.id},
                            {"ticket_number", after.ticket_number},
                            {"ticket_title", after.title},
                            {"contact_name", after.contact_name.value_or(m.sender_name)}}});
        }
        return out;
    };
}

}  // namespace quelt::tickets
