#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

struct ticket_status_record {
    std::string id;
    std::string workspace_id;
    std::string name;
    int order_number = 1;
    int system_status = 0;
    int entry_status = 0;
    int64_t ticket_count = 0;  // filled by lists
};

struct sla_policy_record {
    std::string id;
    std::string workspace_id;
    std::string name;
    int priority = 0;
    int response_time = 0;  // minutes
    int resolution_time = 0;
    int warn_before_minutes = 60;
    bool only_in_business_hours = false;
};

// A ticket as read for one viewer: the stored row plus the names and counts it is shown with.
struct ticket_row {
    std::string id;
    std::string workspace_id;
    int64_t number = 0;
    std::string ticket_number;
    std::string title;
    std::string description;
    int priority = 0;
    std::string status_id;
    std::string status_name;
    int system_status = 0;
    std::optional<std::string> assigned_agent_id;
    std::optional<std::string> assigned_agent_name;
    std::optional<std::string> contact_id;
    std::optional<std::string> contact_name;
    std::optional<std::string> customer_id;
    std::optional<std::string> customer_name;
    std::optional<std::string> customer_code;
    std::optional<std::string> created_by;
    std::optional<std::string> created_by_name;
    std::optional<std::string> sla_policy_id;
    std::optional<std::string> sla_policy_name;
    std::optional<int64_t> response_due_at;
    std::optional<int64_t> resolution_due_at;
    std::optional<int64_t> responded_at;
    std::optional<int64_t> resolved_at;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> last_message_at;
    std::optional<std::string> last_message_preview;
    int64_t unread_count = 0;
    // The business calendar the due times were placed with (business_calendar::text), or none.
    std::optional<std::string> clock_calendar;
};

enum class ticket_list_kind {
    my_tickets,
    participant_tickets,
    fresh,  // unassigned and active
    open_status,
    active,
    all,
    unread,
    recently,
    pending,
    high,
    urgent,
    resolved,
    closed,
    waiting_customer,
};

struct field_filter {
    std::string field_definition_id;
    std::string value;
    bool substring = false;  // "ilike", else exact
};

struct ticket_query {
    ticket_list_kind kind = ticket_list_kind::all;
    std::optional<std::string> search;
    std::optional<std::string> sla_policy_id;
    std::optional<int> sla_nearing_minutes;
    std::vector<std::string> status_ids;
    std::optional<std::string> assigned_agent_id;
    std::optional<int> system_status;
    std::vector<field_filter> fields;
    bool participant_only = false;
    bool sla_breached = false;
    std::optional<std::string> contact_id;
    std::optional<std::string> customer_id;
    std::optional<int> priority;
    std::optional<int64_t> created_after;
    std::optional<int64_t> created_before;
};

struct ticket_page {
    std::vector<ticket_row> items;
    int64_t total = 0;
    // Searches count at most max_counted_matches: the total is that many and the pages end there.
    bool total_capped = false;
};
inline constexpr int64_t max_counted_matches = 1000;

struct new_ticket {
    std::string id;
    std::string workspace_id;
    std::string title;
    std::string description;
    int priority = 0;
    std::optional<std::string> status_id;  // else the first Open status
    std::optional<std::string> contact_id;
    std::optional<std::string> customer_id;
    std::optional<std::string> created_by;
};

// Keys absent from a patch stay as they are; a present-but-null contact or customer is cleared.
struct ticket_patch {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<int> priority;
    std::optional<std::optional<std::string>> contact_id;
    std::optional<std::optional<std::string>> customer_id;
    std::optional<std::string> status_id;
    std::optional<std::optional<std::string>> assigned_agent_id;
};

enum class ticket_write_error {
    none,
    not_found,
    unknown_status,
    no_open_status,
    unknown_contact,
    unknown_customer,
    unknown_agent,
};

struct new_message {
    std::string id;
    std::string ticket_id;
    std::optional<std::string> sender_user_id;
    std::optional<std::string> sender_contact_id;
    std::string sender_name;
    std::string content;
    bool is_internal = false;
    int type = 1;  // 1 message, 5 system event (no unread count, no clock)
    std::optional<std::string> client_id;
};

// A change's live event; the store numbers it inside the change's own transaction. With `message`,
// that conversation message (a system message of the change) is stored first, in the same transaction.
struct pending_event {
    std::string type;
    nlohmann::json data;
    std::optional<new_message> message;
};
// Given the ticket before (empty on creation) and after the change, the events to record.
using event_builder =
    std::function<std::vector<pending_event>(const ticket_row* before, const ticket_row& after)>;

struct ticket_write {
    std::optional<ticket_row> row;
    ticket_write_error error = ticket_write_error::none;
};

// Several tickets changed together: all of them, or none and the first one that failed.
struct bulk_write {
    std::vector<ticket_row> rows;
    ticket_write_error error = ticket_write_error::none;
    std::string failed_id;
};

struct status_history_row {
    std::string status_id;
    std::string status_name;
    int64_t changed_at = 0;
    std::optional<std::string> changed_by_name;
};

struct status_page {
    std::vector<ticket_status_record> items;
    int64_t total = 0;
};

// Figures over a workspace's tickets, for the dashboard.
struct ticket_figures {
    int64_t total = 0, open = 0, pending = 0, closed = 0;
    int64_t agents = 0, contacts = 0, customers = 0;
    int64_t assigned_to_me = 0, assigned_unread = 0, my_tickets = 0, today_created = 0, unread = 0;
    int64_t high_priority = 0, sla_nearing = 0;
    int64_t resolved_today = 0, my_resolved = 0, my_total_assigned = 0;
    std::optional<double> avg_response_minutes;
    std::vector<int64_t> monthly;  // per month start given, oldest first
};

// An active ticket with what its SLA clocks need.
struct clock_row {
    std::string id;
    std::string ticket_number;
    std::string title;
    int priority = 0;
    int system_status = 0;
    std::optional<std::string> assigned_agent_id;
    std::optional<std::string> assigned_agent_name;
    int64_t created_at = 0;
    std::optional<int64_t> response_due_at;
    std::optional<int64_t> resolution_due_at;
    std::optional<int64_t> responded_at;
    std::optional<int64_t> resolved_at;
};

// A person taking part in a ticket: an agent (type 2, a member's user id) or a requester (type 0, a
// contact of the workspace).
struct participant_row {
    std::string id;
    std::string user_id;
    std::string user_name;
    std::string user_email;
    int type = 2;
    std::optional<int64_t> last_read_at;
};

struct participant_page {
    std::vector<participant_row> items;
    int64_t total = 0;
};

enum class participant_error { none, ticket_not_found, unknown_person, already_added, not_found };

struct participant_write {
    std::optional<participant_row> row;
    participant_error error = participant_error::none;
};

// A member offered when adding agents to a ticket.
struct agent_choice {
    std::string user_id;
    std::string name;
    std::string email;
};

// A running SLA clock that reached its warning time (the policy's warn_before_minutes ahead of due,
// or the creation when that is later) or its due time.
// Tickets created in one day of a period, by category: open (0–2), resolved (3), closed (4).
struct day_tally {
    int64_t open = 0;
    int64_t resolved = 0;
    int64_t closed = 0;
};

// A policy's targets over the tickets created in a period: met, missed, and still running.
struct policy_compliance {
    std::string name;
    int64_t response_met = 0;
    int64_t response_missed = 0;
    int64_t resolution_met = 0;
    int64_t resolution_missed = 0;
};

// One member's tickets created in a period and assigned to them. Times in seconds; sums over
// the tickets that have them, so averages stay exact.
struct agent_period_row {
    std::string agent_id;
    std::string name;
    int64_t assigned = 0;
    int64_t resolved = 0;  // Resolved or Closed
    int64_t responded = 0;
    int64_t response_seconds = 0;
    int64_t finished = 0;
    int64_t resolution_seconds = 0;
    int64_t response_met = 0;
    int64_t response_missed = 0;
    int64_t resolution_met = 0;
    int64_t resolution_missed = 0;
    int64_t breached_now = 0;  // active tickets over a target now, whenever created
};

// People taking part in the tickets created in a period.
struct participant_period {
    int64_t people = 0;  // members plus requester contacts
    int64_t active = 0, fresh = 0, agents = 0, requesters = 0;
    int64_t open = 0, pending = 0, closed = 0;  // tickets with someone taking part: 0 / 1–2 / 3–4
    struct day {
        int64_t active = 0, fresh = 0;
    };
    std::vector<day> days;
    struct person {
        std::string name, email;
        int type = 0;
        int64_t tickets = 0, open = 0, pending = 0, closed = 0;
    };
    std::vector<person> top;
};

// One page of who took part in which ticket, among the tickets created in a period.
struct participant_report_query {
    int64_t from = 0, until = 0;
    std::optional<int> type;  // 2 agents, 0 requesters; none: both
    std::string search;       // in names and e-mails; empty: everyone
    int page = 1, limit = 20;
};

struct participant_report {
    struct row {
        std::string ticket_number, ticket_title, ticket_status;
        int system_status = 0;
        std::string user_id, user_name, user_email;
        int type = 0;
        int64_t joined_at = 0;
        std::optional<int64_t> last_read_at;
    };
    struct person {
        std::string user_id, name, email;
        int type = 0;
        int64_t tickets = 0, open = 0, pending = 0, closed = 0;
    };
    struct ticket {
        std::string ticket_number, ticket_title;
        int64_t agents = 0, requesters = 0;
    };
    std::vector<row> rows;  // the page asked for, newest tickets first
    int64_t row_total = 0;
    std::vector<person> people;     // everyone matching, most tickets first, at most `people_limit`
    std::vector<ticket> breakdown;  // the tickets of the page's rows
};

struct sla_breach_row {
    std::string ticket_number;
    std::optional<std::string> agent_name;
    std::string policy_name;
    int64_t late_seconds = 0;
};

struct sla_crossing {
    std::string workspace_id;
    std::string ticket_id;
    std::string ticket_number;
    std::string title;
    std::optional<std::string> assigned_agent_id;
    bool resolution = false;  // else the response clock
    bool breach = false;      // else nearing
    int64_t due_at = 0;
    int64_t crossed_at = 0;
};
using sla_event_builder = std::function<pending_event(const sla_crossing&, int64_t now)>;

// Rules kept by every implementation, in the transaction of the write that changes them (SQLite:
// triggers; PostgreSQL: plpgsql triggers of the same names):
// - numbers: a ticket's number is the workspace's counter row plus one, taken by updating that row in
//   the creating transaction, so concurrent creators on any instance queue on its row lock and a
//   failed creation leaves no gap;
// - tally cells: ticket_tally_cells holds the tickets per (workspace, category, priority, assignee or
//   '') after every insert, delete, move, reassignment and re-prioritisation;
// - categories: a ticket's system_status is its status's, also after the status changes category;
// - search documents: one per ticket (title and number) and one per message (its content), rewritten
//   when those change, removed with them; matched case-insensitively by any substring of three or
//   more characters (SQLite: an FTS5 trigram index; PostgreSQL: pg_trgm under ILIKE);
// - unread places: a ticket_unread row carries its ticket's workspace, activity_at and number, also
//   after the ticket's activity moves.
class ticket_store {
public:
    virtual ~ticket_store() = default;

    virtual void create_status(const ticket_status_record& status, int64_t now) = 0;
    virtual status_page list_statuses(const std::string& workspace_id, int page, int limit) = 0;
    virtual void create_sla_policy(const sla_policy_record& policy, int64_t now) = 0;

    virtual ticket_page list_tickets(const std::string& workspace_id, const std::string& viewer,
                                     const ticket_query& query, int page, int limit, int64_t now) = 0;
    virtual std::optional<ticket_row> find_ticket(const std::string& workspace_id,
                                                  const std::string& ticket_id,
                                                  const std::string& viewer) = 0;
    // Counts per list kind for the viewer.
    virtual std::map<ticket_list_kind, int64_t> count_tickets(const std::string& workspace_id,
                                                              const std::string& viewer, int64_t now) = 0;
    virtual int64_t next_number(const std::string& workspace_id) = 0;
    // The directory type (0 contact, 1 customer organization, 2 supplier) of a record of the workspace.
    virtual std::optional<int> contact_type(const std::string& workspace_id,
                                            const std::string& contact_id) = 0;
    virtual std::vector<status_history_row> status_history(const std::string& ticket_id) = 0;

    virtual ticket_write create_ticket(const new_ticket& ticket, int64_t now,
                                       const event_builder& events) = 0;
    virtual ticket_write update_ticket(const std::string& workspace_id, const std::string& ticket_id,
                                       const ticket_patch& patch, const std::string& actor, int64_t now,
                                       const event_builder& events) = 0;
    // Assigns and applies the workspace's status-on-assign setting.
    virtual ticket_write assign_ticket(const std::string& workspace_id, const std::string& ticket_id,
                                       const std::string& agent_id, const std::string& actor, int64_t now,
                                       const event_builder& events) = 0;
    // One patch over many tickets in one transaction; `events` sees each ticket's before and after.
    virtual bulk_write bulk_update(const std::string& workspace_id,
                                   const std::vector<std::string>& ticket_ids, const ticket_patch& patch,
                                   const std::string& actor, int64_t now, const event_builder& events) = 0;
    virtual ticket_write mark_read(const std::string& workspace_id, const std::string& ticket_id,
                                   const std::string& reader, int64_t now, const event_builder& events) = 0;
    virtual ticket_write add_message(const std::string& workspace_id, const new_message& message, int64_t now,
                                     const event_builder& events) = 0;

    // None when the ticket is not one of the workspace's.
    virtual std::optional<participant_page> list_participants(const std::string& workspace_id,
                                                              const std::string& ticket_id, int page,
                                                              int limit) = 0;
    // The events are built from the ticket as it stands and the row added.
    virtual participant_write add_participant(
        const std::string& workspace_id, const std::string& ticket_id, int type, const std::string& person_id,
        int64_t now,
        const std::function<std::vector<pending_event>(const ticket_row&, const participant_row&)>&
            events) = 0;
    virtual participant_error remove_participant(const std::string& workspace_id,
                                                 const std::string& ticket_id,
                                                 const std::string& participant_id) = 0;
    // Members whose name or e-mail holds `search` (all when empty), by name.
    virtual std::vector<agent_choice> participant_agents(const std::string& workspace_id,
                                                         const std::string& search, int limit) = 0;

    // Records one event for every crossing since the last call, up to the second before `now` (the
    // very first call only starts the watch), and moves the watch there in the same transaction:
    // each crossing is told once, also across restarts. Returns how many were recorded.
    virtual int record_sla_crossings(int64_t now, const sla_event_builder& event) = 0;

    virtual ticket_figures figures(const std::string& workspace_id, const std::string& viewer, int64_t now,
                                   int64_t day_start, const std::vector<int64_t>& month_starts) = 0;
    // One tally per day: day i is [bounds[i], bounds[i + 1]); bounds holds one more entry than days.
    virtual std::vector<day_tally> created_by_day(const std::string& workspace_id,
                                                  const std::vector<int64_t>& bounds) = 0;
    // Every policy of the workspace, over the tickets created in [from, until), judged at `now`.
    virtual std::vector<policy_compliance> sla_compliance(const std::string& workspace_id, int64_t from,
                                                          int64_t until, int64_t now) = 0;
    // Every member of the workspace, over the tickets created in [from, until), judged at `now`.
    virtual std::vector<agent_period_row> agent_figures(const std::string& workspace_id, int64_t from,
                                                        int64_t until, int64_t now) = 0;
    // Day i is [bounds[i], bounds[i + 1]); "fresh" people took part in no earlier ticket.
    virtual participant_period participant_figures(const std::string& workspace_id,
                                                   const std::vector<int64_t>& bounds, int top) = 0;
    virtual participant_report participant_rows(const std::string& workspace_id,
                                                const participant_report_query& q, int people_limit) = 0;
    // The latest missed targets (response, else resolution) among the tickets created in [from, until).
    virtual std::vector<sla_breach_row> sla_breaches(const std::string& workspace_id, int64_t from,
                                                     int64_t until, int64_t now, bool resolution,
                                                     int limit) = 0;
    // Active tickets of the workspace, or only those the user is assigned to or takes part in.
    virtual std::vector<clock_row> active_clocks(const std::string& workspace_id,
                                                 const std::optional<std::string>& only_user) = 0;
};

}  // namespace quelt
