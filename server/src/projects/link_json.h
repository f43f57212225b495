#pragma once

#include <nlohmann/json.hpp>

#include "app/context.h"
#include "projects/client.h"
#include "storage/workflow_store.h"

namespace quelt::projects {

inline constexpr const char* app_name = "quelt-projects";

nlohmann::json link_json(const ticket_link_record& l);
// The remote issue's fields the interface shows, text only; null when the answer holds no issue.
nlohmann::json issue_fields(const nlohmann::json& answer);
remote_state issue_state(const nlohmann::json& issue);
// A failed call as an HTTP answer: 503 not connected or busy, 403 not granted, 404 gone, 502 otherwise.
http::response call_failure(const call_result& r);
// Events of a remote change: the ticket's own, or TICKET_UPDATED with links_changed when only the
// link moved.
event_builder remote_events(int64_t now);
// Records what the app says of one linked issue.
link_write apply_remote(workflow_store& store, const std::string& workspace_id, const std::string& key,
                        const remote_state& state, int64_t now);

}  // namespace quelt::projects
