#include "tickets/ticket_json.h"

#include "tickets/business_calendar.h"
#include "tickets/sla_clock.h"
#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

using nlohmann::json;

json optional_text(const std::optional<std::string>& v) { return v ? json(*v) : json(); }
json optional_time(const std::optional<int64_t>& v) { return v ? json(iso_time(*v)) : json(); }

std::shared_ptr<const business_calendar> hours_of(const ticket_row& t) {
    return t.clock_calendar ? business_calendar::from_text(*t.clock_calendar) : nullptr;
}
sla_clock response_clock(const ticket_row& t, int64_t now, const business_calendar* hours) {
    return clock_state(t.created_at, t.response_due_at, t.responded_at, now, hours);
}
sla_clock resolution_clock(const ticket_row& t, int64_t now, const business_calendar* hours) {
    return clock_state(t.created_at, t.resolution_due_at, t.resolved_at, now, hours);
}

}  // namespace

const char* const system_status_names[5] = {"Open", "In Progress", "Waiting for Customer", "Resolved",
                                            "Closed"};

json ticket_json(const ticket_row& t, int64_t now) {
    auto hours = hours_of(t);
    auto response = response_clock(t, now, hours.get());
    auto resolution = resolution_clock(t, now, hours.get());
    int64_t activity = std::max(t.created_at, t.last_message_at.value_or(0));
    return {{"id", t.id},
            {"ticket_number", t.ticket_number},
            {"title", t.title},
            {"description", t.description},
            {"priority", t.priority},
            {"ticket_status_id", t.status_id},
            {"ticket_status_name", t.status_name},
            {"status_name", t.status_name},
            {"system_status", t.system_status},
            {"assigned_agent_id", optional_text(t.assigned_agent_id)},
            {"assigned_agent_name", optional_text(t.assigned_agent_name)},
            {"contact_id", optional_text(t.contact_id)},
            {"contact_name", t.contact_name.value_or("")},
            {"customer_id", optional_text(t.customer_id)},
            {"customer_name", t.customer_name.value_or("")},
            {"code", t.customer_code.value_or("")},
            {"created_by", optional_text(t.created_by)},
            {"created_by_name", optional_text(t.created_by_name)},
            {"created_at", iso_time(t.created_at)},
            {"updated_at", iso_time(t.updated_at)},
            {"last_message_at", optional_time(t.last_message_at)},
            {"last_message_preview", optional_text(t.last_message_preview)},
            {"activity_at", iso_time(activity)},
            {"unread_count", t.unread_count},
            {"sla_policy_id", optional_text(t.sla_policy_id)},
            {"sla_policy_name", optional_text(t.sla_policy_name)},
            {"sla_response_status", response.status},
            {"sla_response_elapsed_minutes", response.elapsed_minutes},
            {"sla_response_target_minutes", response.target_minutes},
            {"sla_resolution_status", resolution.status},
            {"sla_resolution_elapsed_minutes", resolution.elapsed_minutes},
            {"sla_resolution_target_minutes", resolution.target_minutes},
            {"sla_resolution_reached_at", optional_time(t.resolved_at)},
            {"custom_field_values", json::array()}};
}

json report_json(const ticket_row& t, int64_t now) {
    auto out = ticket_json(t, now);
    bool breached = out["sla_response_status"] == "breached" || out["sla_resolution_status"] == "breached";
    out["resolved_at"] = optional_time(t.resolved_at);
    out["first_response_at"] = optional_time(t.responded_at);
    out["sla_policy_breached"] = breached;
    out["sla_breached"] = breached;
    out["sla_status"] = breached ? "breached" : out["sla_resolution_status"];
    return out;
}

json status_json(const ticket_status_record& s) {
    int category = s.system_status >= 0 && s.system_status <= 4 ? s.system_status : 0;
    return {{"id", s.id},
            {"name", s.name},
            {"order_number", s.order_number},
            {"system_status", s.system_status},
            {"status_name", system_status_names[category]},
            {"entry_status", s.entry_status},
            {"ticket_count", s.ticket_count}};
}

event_builder change_events(std::string actor_id, std::string actor_name, int64_t now) {
    // The actor's id lets the notification rules leave people out of their own changes.
    return [actor_id = std::move(actor_id), actor_name = std::move(actor_name), now](
               const ticket_row* before, const ticket_row& after) {
        std::vector<pending_event> out;
        auto record = ticket_json(after, now);
        record.erase("unread_count");
        if (!before) {
            out.push_back({"NEW_TICKET", record});
            return out;
        }
        if (before->status_id != after.status_id) {
            auto data = record;
            data["previous_status_name"] = before->status_name;
            data["changed_by_name"] = actor_name;
            data["changed_by_id"] = actor_id;
            out.push_back({"TICKET_STATUS", std::move(data)});
        }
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
        bool fields_changed = before->title != after.title || before->description != after.description ||
                              before->priority != after.priority || before->contact_id != after.contact_id ||
                              before->customer_id != after.customer_id ||
                              (before->assigned_agent_id && !after.assigned_agent_id);
        if (fields_changed) out.push_back({"TICKET_UPDATED", {{"id", after.id}, {"ticket_id", after.id}}});
        return out;
    };
}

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
        data["minutes_left"] = std::to_string(std::max<int64_t>(1, (x.due_at - now + 59) / 60)) + " min left";
    } else if (now - x.due_at >= 60) {
        data["minutes_left"] = std::to_string((now - x.due_at) / 60) + " min over";
    }
    return {x.breach ? "SLA_BREACH" : "SLA_NEARING", std::move(data)};
}

constexpr int64_t enquiry_after = 30 * 60;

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
