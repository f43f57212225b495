/*
 * Reads and saves the ticket settings of a workspace. An update turns the body into a patch, lets
 * the store check and apply it, then reads the settings back, so both routes answer with the same
 * JSON of what is stored.
 */
#include "tickets/routes.h"
#include "tickets/workflow_body.h"

namespace quelt::tickets {
namespace {

using nlohmann::json;

json settings_json(const ticket_settings_record& s) {
    // Parsing is told not to throw: empty or broken text gives a discarded value, which is not an
    // array, so the answer carries [] instead of failing.
    auto hours = json::parse(s.business_hours, nullptr, false);
    return {{"show_open_confirmation", s.show_open_confirmation},
            {"assign_status_id", s.assign_status_id ? json(*s.assign_status_id) : json()},
            {"auto_participant_ids", s.auto_participant_ids},
            {"time_zone", s.time_zone},
            {"business_hours", hours.is_array() ? hours : json::array()}};
}

http::response get_settings(context& ctx) {
    return http::json_response(
        200, {{"success", true},
              {"data", settings_json(ctx.svc.store.workflow().ticket_settings(ctx.workspace->id))}});
}

http::response update_settings(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto patch = read_settings_patch(*body);
    if (!patch) return patch.to_response();
    auto& store = ctx.svc.store.workflow();
    switch (store.update_ticket_settings(ctx.workspace->id, *patch)) {
        case settings_error::unknown_status:
            return http::error_response(400, "Unknown ticket status");
        case settings_error::unknown_agent:
            return http::error_response(400, "Every auto participant must be a member of this workspace");
        case settings_error::none:
            break;
    }
    // Read again after the write because the patch holds only what the client sent, while the
    // answer shows the full settings.
    return http::json_response(200, {{"success", true},
                                     {"message", "Ticket settings saved"},
                                     {"data", settings_json(store.ticket_settings(ctx.workspace->id))}});
}

}  // namespace

// Reading needs only the ticket permission, as the settings shape how tickets behave for agents;
// saving needs the right to update the organization.
void register_settings_routes(router& r) {
    r.get("/api/ticket-settings", need("ticket", "read"), get_settings);
    r.put("/api/ticket-settings", need("organization", "update"), update_settings);
}

}  // namespace quelt::tickets
