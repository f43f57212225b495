/*
 * Translates between the project-tracking app's JSON, the stored ticket links and this server's
 * own answers. An answer or webhook body goes through issue_fields, which filters it, then
 * issue_state, which picks out what is stored, and then apply_remote, which records it along with
 * the events the change causes.
 */
#include "projects/link_json.h"

#include "chat/system_messages.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"

namespace quelt::projects {

using nlohmann::json;

json link_json(const ticket_link_record& l) {
    return {
        {"id", l.id},
        {"ticket_id", l.ticket_id},
        {"remote_app", l.remote_app},
        {"remote_type", l.remote_type},
        {"remote_ref", l.remote_ref},
        {"remote_status", l.remote_status},
        {"remote_updated_at", l.remote_updated_at ? json(tickets::iso_time(*l.remote_updated_at)) : json()},
        {"created_at", tickets::iso_time(l.created_at)}};
}

// Fields that are not strings or exceed 50000 bytes are dropped without an error. Only the key is
// required, with 1 to 100 bytes: {"key": "P-1", "title": 5} inside "issue" gives {"key": "P-1"}.
json issue_fields(const json& answer) {
    if (!answer.contains("issue") || !answer["issue"].is_object()) return nullptr;
    const auto& issue = answer["issue"];
    json out = json::object();
    for (const char* key :
         {"key", "title", "status", "priority", "issue_type", "project_name", "project_key", "assignee_name",
          "developer_name", "reporter_name", "due_date", "updated_at", "description"}) {
        if (issue.contains(key) && issue[key].is_string() &&
            issue[key].get_ref<const std::string&>().size() <= 50000) {
            out[key] = issue[key];
        }
    }
    if (!out.contains("key") || out["key"].get_ref<const std::string&>().empty() ||
        out["key"].get_ref<const std::string&>().size() > 100) {
        return nullptr;
    }
    return out;
}

// Expects the output of issue_fields: there updated_at is known to be a string, while on raw JSON
// get would throw for another type.
remote_state issue_state(const json& issue) {
    remote_state s;
    s.status = issue.value("status", std::string());
    if (s.status.size() > 64) s.status.resize(64);
    if (issue.contains("updated_at"))
        s.updated_at = tickets::parse_iso_time(issue["updated_at"].get<std::string>());
    return s;
}

http::response call_failure(const call_result& r) {
    int status = 502;
    if (r.reason == reason::not_configured || r.reason == reason::busy) status = 503;
    if (r.reason == reason::not_granted) status = 403;
    if (r.reason == reason::not_found) status = 404;
    return http::json_response(status, {{"success", false}, {"message", r.message}, {"reason", r.reason}});
}

event_builder remote_events(int64_t now) {
    auto own = tickets::change_events("", "QueltProjects", now);
    // own and now are captured by value because the returned builder runs after this function has
    // ended.
    auto events = [own, now](const ticket_row* before, const ticket_row& after) {
        auto out = own(before, after);
        if (out.empty())
            out.push_back(
                {"TICKET_UPDATED", {{"id", after.id}, {"ticket_id", after.id}, {"links_changed", true}}});
        return out;
    };
    return chat::with_system_messages(events, "QueltProjects");
}

// The details page and the webhook both record through here, so a change has the same effect
// whichever way it arrives.
link_write apply_remote(workflow_store& store, const std::string& workspace_id, const std::string& key,
                        const remote_state& state, int64_t now) {
    return store.record_remote_state(workspace_id, app_name, key, state, now, remote_events(now));
}

}  // namespace quelt::projects
