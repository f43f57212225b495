/*
 * Implements the ticket_store interface over one shared database object. The store holds no ticket
 * data itself: the workspace, the acting person and the current time arrive as arguments, so a
 * call depends only on them and on the stored rows. The writes that take an event_builder hand
 * back the ticket as reloaded after the change, or an error code, and append the events they build
 * in the same m_db.write call as the change.
 */
#pragma once

#include "storage/sqlite/database.h"
#include "storage/ticket_store.h"

namespace quelt::sqlite {

class sqlite_ticket_store final : public ticket_store {
public:
    explicit sqlite_ticket_store(database& db) : m_db(db) {}

    void create_status(const ticket_status_record& status, int64_t now) override;
    status_page list_statuses(const std::string& workspace_id, int page, int limit) override;
    void create_sla_policy(const sla_policy_record& policy, int64_t now) override;

    ticket_page list_tickets(const std::string& workspace_id, const std::string& viewer,
                             const ticket_query& query, int page, int limit, int64_t now) override;
    std::optional<ticket_row> find_ticket(const std::string& workspace_id, const std::string& ticket_id,
                                          const std::string& viewer) override;
    std::map<ticket_list_kind, int64_t> count_tickets(const std::string& workspace_id,
                                                      const std::string& viewer, int64_t now) override;
    // create_ticket does not take its number from here: it advances the workspace's row in
    // ticket_counters as part of its own write.
    int64_t next_number(const std::string& workspace_id) override;
    std::optional<int> contact_type(const std::string& workspace_id, const std::string& contact_id) override;
    std::vector<status_history_row> status_history(const std::string& ticket_id) override;

    // The event builder gets a null "before" row here, because there is no earlier state to
    // compare with. The calls that change an existing ticket pass the row loaded before the
    // change.
    ticket_write create_ticket(const new_ticket& ticket, int64_t now, const event_builder& events) override;
    // Fields missing from the patch keep their stored values. Contact, customer and agent have a
    // third state, present but null, which clears them.
    ticket_write update_ticket(const std::string& workspace_id, const std::string& ticket_id,
                               const ticket_patch& patch, const std::string& actor, int64_t now,
                               const event_builder& events) override;
    // Can change more than the agent: a new assignee also becomes a participant, and the
    // workspace's on-assign status is applied if one is set.
    ticket_write assign_ticket(const std::string& workspace_id, const std::string& ticket_id,
                               const std::string& agent_id, const std::string& actor, int64_t now,
                               const event_builder& events) override;
    // One patch for many tickets, all or nothing on refusal: the first id that does not load is
    // reported in failed_id and no ticket is changed. On success the rows come back in the order
    // of ticket_ids.
    bulk_write bulk_update(const std::string& workspace_id, const std::vector<std::string>& ticket_ids,
                           const ticket_patch& patch, const std::string& actor, int64_t now,
                           const event_builder& events) override;
    // Events are built only when the reader had unread messages, so marking an already read ticket
    // again refreshes the read time without announcing anything.
    ticket_write mark_read(const std::string& workspace_id, const std::string& ticket_id,
                           const std::string& reader, int64_t now, const event_builder& events) override;
    // When the sender is a user, their own message counts as read for them at once, along with all
    // earlier ones on the ticket.
    ticket_write add_message(const std::string& workspace_id, const new_message& message, int64_t now,
                             const event_builder& events) override;

    std::optional<participant_page> list_participants(const std::string& workspace_id,
                                                      const std::string& ticket_id, int page,
                                                      int limit) override;
    participant_write add_participant(
        const std::string& workspace_id, const std::string& ticket_id, int type, const std::string& person_id,
        int64_t now,
        const std::function<std::vector<pending_event>(const ticket_row&, const participant_row&)>& events)
        override;
    participant_error remove_participant(const std::string& workspace_id, const std::string& ticket_id,
                                         const std::string& participant_id) override;
    std::vector<agent_choice> participant_agents(const std::string& workspace_id, const std::string& search,
                                                 int limit) override;
    int record_sla_crossings(int64_t now, const sla_event_builder& event) override;

    ticket_figures figures(const std::string& workspace_id, const std::string& viewer, int64_t now,
                           int64_t day_start, const std::vector<int64_t>& month_starts) override;
    std::vector<day_tally> created_by_day(const std::string& workspace_id,
                                          const std::vector<int64_t>& bounds) override;
    std::vector<policy_compliance> sla_compliance(const std::string& workspace_id, int64_t from,
                                                  int64_t until, int64_t now) override;
    std::vector<agent_period_row> agent_figures(const std::string& workspace_id, int64_t from, int64_t until,
                                                int64_t now) override;
    participant_report participant_rows(const std::string& workspace_id, const participant_report_query& q,
                                        int people_limit) override;
    participant_period participant_figures(const std::string& workspace_id,
                                           const std::vector<int64_t>& bounds, int top) override;
    std::vector<sla_breach_row> sla_breaches(const std::string& workspace_id, int64_t from, int64_t until,
                                             int64_t now, bool resolution, int limit) override;
    std::vector<clock_row> active_clocks(const std::string& workspace_id,
                                         const std::optional<std::string>& only_user) override;

private:
    // Borrowed, not owned: the database has to outlive the store.
    database& m_db;
};

}  // namespace quelt::sqlite
