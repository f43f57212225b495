#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/ticket_store.h"

namespace quelt {

struct status_input {
    std::string name;
    int order_number = 1;
    int system_status = 0;
    std::optional<int> entry_status;  // kept when absent
};

enum class workflow_error {
    none,
    not_found,
    duplicate_name,
    in_use,          // the status still holds tickets
    last_open,       // the workspace would be left without a status of category Open
    unknown_target,  // the status to move tickets to is not one of the workspace's
    same_target,
};

struct status_change {
    std::optional<ticket_status_record> status;
    workflow_error error = workflow_error::none;
    int64_t ticket_count = 0;  // with in_use: how many tickets hold the status
};

struct ticket_settings_record {
    bool show_open_confirmation = true;
    std::optional<std::string> assign_status_id;
    std::vector<std::string> auto_participant_ids;
    std::string time_zone = "UTC";
    std::string business_hours;  // JSON list of openings
};

// Keys absent stay as they are; assign_status_id present-but-null clears it.
struct ticket_settings_patch {
    std::optional<bool> show_open_confirmation;
    std::optional<std::optional<std::string>> assign_status_id;
    std::optional<std::vector<std::string>> auto_participant_ids;
    std::optional<std::string> time_zone;
    std::optional<std::string> business_hours;
};

enum class settings_error { none, unknown_status, unknown_agent };

struct requester_row {
    std::string id;
    std::string name;
    std::string email;
};

struct ticket_link_record {
    std::string id;
    std::string workspace_id;
    std::string ticket_id;
    std::string remote_app;
    std::string remote_type;
    std::string remote_ref;
    std::string remote_status;
    std::optional<int64_t> remote_updated_at;
    std::optional<std::string> return_status_id;
    std::optional<std::string> hold_status_id;
    int64_t created_at = 0;
};

// A link's remote record was seen in this state.
struct remote_state {
    std::string status;
    std::optional<int64_t> updated_at;
};

struct link_write {
    std::optional<ticket_link_record> link;
    std::optional<ticket_row> ticket;
    bool moved_back = false;
    ticket_write_error error = ticket_write_error::none;
};

// The ticket workflow a workspace shapes: statuses, SLA policies, ticket settings, requesters and
// links to records in other apps.
class workflow_store {
public:
    virtual ~workflow_store() = default;

    virtual std::optional<ticket_status_record> find_status(const std::string& workspace_id,
                                                            const std::string& status_id) = 0;
    // Places the status at its order number and shifts the others so the order stays 1..n.
    virtual status_change create_status(const std::string& workspace_id, const std::string& id,
                                        const status_input& input, int64_t now) = 0;
    virtual status_change update_status(const std::string& workspace_id, const std::string& id,
                                        const status_input& input) = 0;
    // With move_to, the status's tickets move there first (recorded in their history).
    virtual status_change delete_status(const std::string& workspace_id, const std::string& id,
                                        const std::optional<std::string>& move_to, const std::string& actor,
                                        int64_t now, const event_builder& events) = 0;

    virtual std::vector<sla_policy_record> list_policies(const std::string& workspace_id) = 0;
    virtual std::optional<sla_policy_record> find_policy(const std::string& workspace_id,
                                                         const std::string& id) = 0;
    virtual void create_policy(const sla_policy_record& policy, int64_t now) = 0;
    virtual bool update_policy(const sla_policy_record& policy) = 0;
    // Tickets under the policy lose it and its due times.
    virtual bool delete_policy(const std::string& workspace_id, const std::string& id) = 0;

    virtual ticket_settings_record ticket_settings(const std::string& workspace_id) = 0;
    virtual settings_error update_ticket_settings(const std::string& workspace_id,
                                                  const ticket_settings_patch& patch) = 0;

    virtual std::vector<requester_row> requesters(const std::string& workspace_id, const std::string& search,
                                                  int limit) = 0;

    virtual std::vector<ticket_link_record> ticket_links(const std::string& workspace_id,
                                                         const std::string& ticket_id) = 0;
    virtual std::optional<ticket_link_record> find_link(const std::string& workspace_id,
                                                        const std::string& ticket_id,
                                                        const std::string& link_id) = 0;
    // Links the remote record and puts the ticket on hold, in one transaction: in the status named
    // "On Hold" when there is one, else the first of category In Progress.
    virtual link_write hand_off(const ticket_link_record& link, const std::string& actor, int64_t now,
                                const event_builder& events) = 0;
    // Records the remote record's state; when it finished and the ticket is still on hold, the
    // ticket moves back to the status it had before the hand-off.
    virtual link_write record_remote_state(const std::string& workspace_id, const std::string& remote_app,
                                           const std::string& remote_ref, const remote_state& state,
                                           int64_t now, const event_builder& events) = 0;
    // The ref of a project issue that still holds the ticket (its status is locked meanwhile).
    virtual std::optional<std::string> holding_ref(const std::string& workspace_id,
                                                   const std::string& ticket_id) = 0;
    // Links whose remote record has not finished yet, oldest first, for polling.
    virtual std::vector<ticket_link_record> unfinished_links(const std::string& remote_app, int limit) = 0;
};

// A remote record in one of these states no longer holds its ticket.
bool remote_finished(const std::string& status);

}  // namespace quelt
