/*
 * Implements the workflow_store interface over a SQLite database: ticket statuses, SLA policies,
 * ticket settings, requester lookup and the links between tickets and a remote app. The object
 * keeps no state of its own beyond a reference to that database. Calls that can touch tickets
 * along the way (delete_status, hand_off and record_remote_state) also take an event_builder,
 * which turns a ticket's rows before and after the change into the events to record.
 */
#pragma once

#include "storage/sqlite/database.h"
#include "storage/workflow_store.h"

namespace quelt::sqlite {

class sqlite_workflow_store final : public workflow_store {
public:
    explicit sqlite_workflow_store(database& db) : m_db(db) {}

    std::optional<ticket_status_record> find_status(const std::string& workspace_id,
                                                    const std::string& status_id) override;
    status_change create_status(const std::string& workspace_id, const std::string& id,
                                const status_input& input, int64_t now) override;
    status_change update_status(const std::string& workspace_id, const std::string& id,
                                const status_input& input) override;
    // Needs an actor, a time and an event builder, unlike create_status and update_status, because
    // tickets may have to move to `move_to`, and the builder works from each ticket's before and
    // after rows.
    status_change delete_status(const std::string& workspace_id, const std::string& id,
                                const std::optional<std::string>& move_to, const std::string& actor,
                                int64_t now, const event_builder& events) override;

    std::vector<sla_policy_record> list_policies(const std::string& workspace_id) override;
    std::optional<sla_policy_record> find_policy(const std::string& workspace_id,
                                                 const std::string& id) override;
    // The workspace and id come from the record itself, so the caller must fill both; an untouched
    // record has warn_before_minutes at 60 and both targets at 0.
    void create_policy(const sla_policy_record& policy, int64_t now) override;
    bool update_policy(const sla_policy_record& policy) override;
    bool delete_policy(const std::string& workspace_id, const std::string& id) override;

    ticket_settings_record ticket_settings(const std::string& workspace_id) override;
    settings_error update_ticket_settings(const std::string& workspace_id,
                                          const ticket_settings_patch& patch) override;

    std::vector<requester_row> requesters(const std::string& workspace_id, const std::string& search,
                                          int limit) override;

    std::vector<ticket_link_record> ticket_links(const std::string& workspace_id,
                                                 const std::string& ticket_id) override;
    std::optional<ticket_link_record> find_link(const std::string& workspace_id, const std::string& ticket_id,
                                                const std::string& link_id) override;
    link_write hand_off(const ticket_link_record& link, const std::string& actor, int64_t now,
                        const event_builder& events) override;
    // Keyed by the remote app and its reference, not by a ticket id, so a caller that knows only
    // the remote side can use it.
    link_write record_remote_state(const std::string& workspace_id, const std::string& remote_app,
                                   const std::string& remote_ref, const remote_state& state, int64_t now,
                                   const event_builder& events) override;
    std::optional<std::string> holding_ref(const std::string& workspace_id,
                                           const std::string& ticket_id) override;
    // Takes no workspace, so the result cannot be narrowed to one; `limit` bounds it instead.
    std::vector<ticket_link_record> unfinished_links(const std::string& remote_app, int limit) override;

private:
    // Borrowed, not owned: the database must outlive this store.
    database& m_db;
};

}  // namespace quelt::sqlite
