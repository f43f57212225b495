/*
 * Stores the settings behind the ticket workflow: SLA policies, per-workspace ticket settings, and
 * links from tickets to items in other apps. A hand-off records a link and parks the ticket in a
 * hold status, remembering the status it came from; when the remote item is later reported
 * finished, the ticket goes back there unless it has been moved meanwhile. Both steps load the
 * ticket before changing it, because finish_ticket_write needs the earlier state. The helpers take
 * an open connection so that checks and changes share one read or write.
 */
#include "storage/sqlite/workflow_store.h"

#include <algorithm>
#include <cctype>

#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/workflow_sql.h"
#include "tickets/business_calendar.h"

namespace quelt {

// Compares without regard to case or whitespace, so " Closed " counts as finished and "In
// Progress" does not.
bool remote_finished(const std::string& status) {
    std::string s;
    for (char ch : status) {
        // The cast matters: passing a negative char to isspace or tolower is undefined behaviour,
        // and bytes of non-ASCII text can be negative.
        if (!std::isspace(static_cast<unsigned char>(ch)))
            s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    return s == "done" || s == "closed";
}

}  // namespace quelt

namespace quelt::sqlite {
namespace {

// read_policy takes these by position, so both must change together.
const char* const policy_columns =
    "id, workspace_id, name, priority, response_time, resolution_time, warn_before_minutes, "
    "only_in_business_hours";

sla_policy_record read_policy(const statement& s) {
    sla_policy_record r;
    r.id = s.text(0);
    r.workspace_id = s.text(1);
    r.name = s.text(2);
    r.priority = static_cast<int>(s.integer(3));
    r.response_time = static_cast<int>(s.integer(4));
    r.resolution_time = static_cast<int>(s.integer(5));
    r.warn_before_minutes = static_cast<int>(s.integer(6));
    r.only_in_business_hours = s.integer(7) != 0;
    return r;
}

// Writes the default opening hours in the JSON text form that the business_hours column holds, so
// callers need not tell a default from a stored value.
std::string default_hours_text() {
    auto hours = nlohmann::json::array();
    for (const auto& o : tickets::default_openings()) {
        char start[8], end[8];
        // Minutes are counted from midnight: 540 gives 540 / 60 = 9 and 540 % 60 = 0, so "09:00",
        // and 1050 gives "17:30". Five characters and the terminator fit in the 8 bytes.
        std::snprintf(start, sizeof start, "%02d:%02d", o.start_minute / 60, o.start_minute % 60);
        std::snprintf(end, sizeof end, "%02d:%02d", o.end_minute / 60, o.end_minute % 60);
        hours.push_back({{"day", o.day}, {"start", start}, {"end", end}});
    }
    return hours.dump();
}

// A workspace without a row gets the default hours and the record's own initial values, so reading
// settings never requires creating them first.
ticket_settings_record load_settings(connection& c, const std::string& ws) {
    ticket_settings_record out;
    out.business_hours = default_hours_text();
    auto s = c.prepare(
        "SELECT show_open_confirmation, assign_status_id, auto_participant_ids, time_zone, business_hours "
        "FROM ticket_settings WHERE workspace_id = ?");
    s.bind(1, ws);
    if (!s.step()) return out;
    out.show_open_confirmation = s.integer(0) != 0;
    out.assign_status_id = s.optional_text(1);
    // Text that does not parse as a JSON array leaves the participant list empty instead of
    // throwing, and entries that are not strings are dropped.
    auto ids = nlohmann::json::parse(s.text(2), nullptr, false);
    if (ids.is_array()) {
        for (const auto& id : ids) {
            if (id.is_string()) out.auto_participant_ids.push_back(id.get<std::string>());
        }
    }
    out.time_zone = s.text(3);
    out.business_hours = s.text(4);
    return out;
}

bool member(connection& c, const std::string& ws, const std::string& user) {
    auto s = c.prepare("SELECT 1 FROM memberships WHERE workspace_id = ? AND user_id = ?");
    s.bind(1, ws).bind(2, user);
    return s.step();
}

// Shared by the link queries and read by position in read_link, so the order must stay the same in
// both.
const char* const link_columns =
    "id, workspace_id, ticket_id, remote_app, remote_type, remote_ref, remote_status, remote_updated_at, "
    "return_status_id, hold_status_id, created_at";

ticket_link_record read_link(const statement& s) {
    ticket_link_record r;
    r.id = s.text(0);
    r.workspace_id = s.text(1);
    r.ticket_id = s.text(2);
    r.remote_app = s.text(3);
    r.remote_type = s.text(4);
    r.remote_ref = s.text(5);
    r.remote_status = s.text(6);
    r.remote_updated_at = s.optional_integer(7);
    r.return_status_id = s.optional_text(8);
    r.hold_status_id = s.optional_text(9);
    r.created_at = s.integer(10);
    return r;
}

// Picks the status a handed-off ticket waits in, together with its category. A status named "On
// Hold", in any case, comes first, because the name comparison yields 1 and sorts descending;
// otherwise it is the first by order with system_status 1. With "Waiting" at position 2 and "on
// hold" at 5, "on hold" is chosen. Empty when the workspace has neither.
std::optional<std::pair<std::string, int>> hold_status(connection& c, const std::string& ws) {
    auto s = c.prepare(
        "SELECT id, system_status FROM ticket_statuses WHERE workspace_id = ? AND (name = 'On Hold' COLLATE "
        "NOCASE "
        "OR system_status = 1) ORDER BY name = 'On Hold' COLLATE NOCASE DESC, order_number, id LIMIT 1");
    s.bind(1, ws);
    if (!s.step()) return std::nullopt;
    return std::pair{s.text(0), static_cast<int>(s.integer(1))};
}

// Empty both for a missing id and for one that is not a status of this workspace, so callers also
// use it to test that a status exists.
std::optional<int> category_of(connection& c, const std::string& ws, const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    auto s = c.prepare("SELECT system_status FROM ticket_statuses WHERE id = ? AND workspace_id = ?");
    s.bind(1, *id).bind(2, ws);
    if (!s.step()) return std::nullopt;
    return static_cast<int>(s.integer(0));
}

// The fallback for a returning ticket whose earlier status no longer exists.
std::optional<std::string> first_open(connection& c, const std::string& ws) {
    auto s = c.prepare(
        "SELECT id FROM ticket_statuses WHERE workspace_id = ? AND system_status = 0 ORDER BY order_number, "
        "id LIMIT 1");
    s.bind(1, ws);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

}  // namespace

// Takes the caller's connection, so the calendar reflects settings changed earlier in the same
// transaction.
std::shared_ptr<const tickets::business_calendar> workspace_calendar(connection& c, const std::string& ws) {
    auto settings = load_settings(c, ws);
    return tickets::calendar_or_default(settings.time_zone, settings.business_hours);
}

std::vector<sla_policy_record> sqlite_workflow_store::list_policies(const std::string& ws) {
    return m_db.read([&](connection& c) {
        // Sorted by priority number, then by age; the id settles ties so that the order is stable.
        auto s = c.prepare(std::string("SELECT ") + policy_columns +
                           " FROM sla_policies WHERE workspace_id = ? ORDER BY priority, created_at, id");
        s.bind(1, ws);
        std::vector<sla_policy_record> out;
        while (s.step()) out.push_back(read_policy(s));
        return out;
    });
}

std::optional<sla_policy_record> sqlite_workflow_store::find_policy(const std::string& ws,
                                                                    const std::string& id) {
    return m_db.read([&](connection& c) -> std::optional<sla_policy_record> {
        // The workspace is matched as well as the id, so a policy of another workspace reads as
        // not found.
        auto s = c.prepare(std::string("SELECT ") + policy_columns +
                           " FROM sla_policies WHERE id = ? AND workspace_id = ?");
        s.bind(1, id).bind(2, ws);
        if (!s.step()) return std::nullopt;
        return read_policy(s);
    });
}

void sqlite_workflow_store::create_policy(const sla_policy_record& r, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO sla_policies (id, workspace_id, name, priority, response_time, resolution_time, "
            "warn_before_minutes, only_in_business_hours, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, r.id).bind(2, r.workspace_id).bind(3, r.name).bind(4, r.priority).bind(5, r.response_time);
        s.bind(6, r.resolution_time).bind(7, r.warn_before_minutes).bind(8, r.only_in_business_hours ? 1 : 0);
        s.bind(9, now).run();
    });
}

// Replaces every editable field at once, so the caller must pass a complete record. The id and
// workspace only select the row, and created_at stays as it was. Gives false when no such policy
// exists in the workspace.
bool sqlite_workflow_store::update_policy(const sla_policy_record& r) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE sla_policies SET name = ?, priority = ?, response_time = ?, resolution_time = ?, "
            "warn_before_minutes = ?, only_in_business_hours = ? WHERE id = ? AND workspace_id = ?");
        s.bind(1, r.name).bind(2, r.priority).bind(3, r.response_time).bind(4, r.resolution_time);
        s.bind(5, r.warn_before_minutes)
            .bind(6, r.only_in_business_hours ? 1 : 0)
            .bind(7, r.id)
            .bind(8, r.workspace_id)
            .run();
        return s.changes() > 0;
    });
}

bool sqlite_workflow_store::delete_policy(const std::string& ws, const std::string& id) {
    return m_db.write([&](connection& c) {
        // Tickets are detached first, in the same write. Their due times and clock calendar go
        // with the policy, so no ticket keeps a deadline from a policy that no longer exists.
        auto t = c.prepare(
            "UPDATE tickets SET sla_policy_id = NULL, response_due_at = NULL, resolution_due_at = NULL, "
            "clock_calendar = NULL WHERE workspace_id = ? AND sla_policy_id = ?");
        t.bind(1, ws).bind(2, id).run();
        auto s = c.prepare("DELETE FROM sla_policies WHERE id = ? AND workspace_id = ?");
        s.bind(1, id).bind(2, ws).run();
        return s.changes() > 0;
    });
}

ticket_settings_record sqlite_workflow_store::ticket_settings(const std::string& ws) {
    return m_db.read([&](connection& c) { return load_settings(c, ws); });
}

// Merges a patch into the current settings and saves the whole result. All checks come before the
// save, so an unknown status or participant leaves the settings unchanged, including the valid
// parts of the patch.
settings_error sqlite_workflow_store::update_ticket_settings(const std::string& ws,
                                                             const ticket_settings_patch& p) {
    return m_db.write([&](connection& c) -> settings_error {
        auto now = load_settings(c, ws);
        // The status is optional twice over: an empty outer value leaves the setting alone, an
        // empty inner one clears it, and a filled one sets it. Only the last needs the lookup.
        if (p.assign_status_id && *p.assign_status_id && !category_of(c, ws, *p.assign_status_id))
            return settings_error::unknown_status;
        if (p.auto_participant_ids) {
            for (const auto& id : *p.auto_participant_ids) {
                // Each automatic participant must be a member of this workspace; the first one who
                // is not stops the update.
                if (!member(c, ws, id)) return settings_error::unknown_agent;
            }
        }
        if (p.show_open_confirmation) now.show_open_confirmation = *p.show_open_confirmation;
        if (p.assign_status_id) now.assign_status_id = *p.assign_status_id;
        if (p.auto_participant_ids) now.auto_participant_ids = *p.auto_participant_ids;
        if (p.time_zone) now.time_zone = *p.time_zone;
        if (p.business_hours) now.business_hours = *p.business_hours;
        // Inserts the row or overwrites the existing one; the numbered parameters let both halves
        // share the same values. The merged record is written in full, so the first save also
        // stores the defaults the patch did not touch.
        auto s = c.prepare(
            "INSERT INTO ticket_settings (workspace_id, show_open_confirmation, assign_status_id, "
            "auto_participant_ids, "
            "time_zone, business_hours) VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (workspace_id) DO UPDATE "
            "SET "
            "show_open_confirmation = ?2, assign_status_id = ?3, auto_participant_ids = ?4, time_zone = ?5, "
            "business_hours = ?6");
        s.bind(1, ws).bind(2, now.show_open_confirmation ? 1 : 0).bind(3, now.assign_status_id);
        s.bind(4, nlohmann::json(now.auto_participant_ids).dump())
            .bind(5, now.time_zone)
            .bind(6, now.business_hours)
            .run();
        return settings_error::none;
    });
}

std::vector<requester_row> sqlite_workflow_store::requesters(const std::string& ws, const std::string& search,
                                                             int limit) {
    return m_db.read([&](connection& c) {
        // An empty search matches all contacts of type 0. Otherwise the pattern is tried on the
        // name and the email, with a backslash as the escape character, so a % or _ escaped in the
        // pattern is matched literally.
        auto s = c.prepare(in_dialect(
            c,
            "SELECT id, display_name, email FROM contacts WHERE workspace_id = ?1 AND type = 0 AND "
            "(?2 = '' OR display_name LIKE ?3 ESCAPE '\\' OR email LIKE ?3 ESCAPE '\\') ORDER BY "
            "display_name, id LIMIT ?4"));
        s.bind(1, ws).bind(2, search).bind(3, like_pattern(search)).bind(4, limit);
        std::vector<requester_row> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2)});
        return out;
    });
}

std::vector<ticket_link_record> sqlite_workflow_store::ticket_links(const std::string& ws,
                                                                    const std::string& ticket_id) {
    return m_db.read([&](connection& c) {
        // Oldest link first, with the id settling equal creation times.
        auto s =
            c.prepare(std::string("SELECT ") + link_columns +
                      " FROM ticket_links WHERE ticket_id = ? AND workspace_id = ? ORDER BY created_at, id");
        s.bind(1, ticket_id).bind(2, ws);
        std::vector<ticket_link_record> out;
        while (s.step()) out.push_back(read_link(s));
        return out;
    });
}

std::optional<ticket_link_record> sqlite_workflow_store::find_link(const std::string& ws,
                                                                   const std::string& ticket_id,
                                                                   const std::string& link_id) {
    return m_db.read([&](connection& c) -> std::optional<ticket_link_record> {
        // All three ids must agree, so a link is not found through another ticket or workspace.
        auto s = c.prepare(std::string("SELECT ") + link_columns +
                           " FROM ticket_links WHERE id = ? AND ticket_id = ? AND workspace_id = ?");
        s.bind(1, link_id).bind(2, ticket_id).bind(3, ws);
        if (!s.step()) return std::nullopt;
        return read_link(s);
    });
}

// Links a ticket to a remote item and puts it on hold. The link row, the status move and the
// events belong to one write, so a failure cannot leave a ticket on hold without its link.
link_write sqlite_workflow_store::hand_off(const ticket_link_record& l, const std::string& actor, int64_t now,
                                           const event_builder& events) {
    return m_db.write([&](connection& c) -> link_write {
        link_write out;
        auto before = load_ticket(c, l.workspace_id, l.ticket_id, actor);
        if (!before) {
            out.error = ticket_write_error::not_found;
            return out;
        }
        auto hold = hold_status(c, l.workspace_id);
        // A repeated hand-off of the same remote item keeps the first row. That matters for
        // return_status_id: by then the ticket may already be on hold, and overwriting would lose
        // the status it should go back to.
        auto s = c.prepare(
            "INSERT INTO ticket_links (id, workspace_id, ticket_id, remote_app, remote_type, remote_ref, "
            "remote_status, "
            "remote_updated_at, return_status_id, hold_status_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?) "
            "ON CONFLICT (remote_app, remote_ref, workspace_id) DO NOTHING");
        s.bind(1, l.id)
            .bind(2, l.workspace_id)
            .bind(3, l.ticket_id)
            .bind(4, l.remote_app)
            .bind(5, l.remote_type);
        s.bind(6, l.remote_ref).bind(7, l.remote_status);
        if (l.remote_updated_at) {
            s.bind(8, *l.remote_updated_at);
        } else {
            s.bind(8, nullptr);
        }
        // Stores the ticket's status from before the move as the one to return to. Without a hold
        // status the link is still made, but hold_status_id is NULL and the ticket stays where it
        // is.
        s.bind(9, before->status_id).bind(10, hold ? std::optional<std::string>(hold->first) : std::nullopt);
        s.bind(11, now).run();
        // A ticket already in the hold status is not moved again.
        if (hold && hold->first != before->status_id) {
            move_ticket_status(c, l.ticket_id, hold->first, hold->second, actor, now);
        }
        auto link =
            c.prepare(std::string("SELECT ") + link_columns +
                      " FROM ticket_links WHERE remote_app = ? AND remote_ref = ? AND workspace_id = ?");
        // Looked up by the remote key, not by l.id: after a conflict the row present is the
        // earlier one, and its id differs from the one passed in.
        link.bind(1, l.remote_app).bind(2, l.remote_ref).bind(3, l.workspace_id);
        if (link.step()) out.link = read_link(link);
        out.ticket = finish_ticket_write(c, l.workspace_id, l.ticket_id, actor, &*before, now, events).row;
        return out;
    });
}

// Stores the latest state reported for a remote item and, when that item has just finished,
// releases the waiting ticket. The link is found by app, reference and workspace; an unknown link
// or ticket gives not_found before anything is written.
link_write sqlite_workflow_store::record_remote_state(const std::string& ws, const std::string& app,
                                                      const std::string& ref, const remote_state& state,
                                                      int64_t now, const event_builder& events) {
    return m_db.write([&](connection& c) -> link_write {
        link_write out;
        auto s = c.prepare(std::string("SELECT ") + link_columns +
                           " FROM ticket_links WHERE remote_app = ? AND remote_ref = ? AND workspace_id = ?");
        s.bind(1, app).bind(2, ref).bind(3, ws);
        if (!s.step()) {
            out.error = ticket_write_error::not_found;
            return out;
        }
        auto link = read_link(s);
        // Must be worked out before remote_status is overwritten below. Only the step from
        // unfinished to finished releases the ticket: "In Progress" to "Done" does, "Done" to
        // "Closed" does not.
        bool was_finished = remote_finished(link.remote_status);
        auto before = load_ticket(c, ws, link.ticket_id, "");
        if (!before) {
            out.error = ticket_write_error::not_found;
            return out;
        }
        auto u = c.prepare("UPDATE ticket_links SET remote_status = ?, remote_updated_at = ? WHERE id = ?");
        u.bind(1, state.status).bind(2, state.updated_at.value_or(now)).bind(3, link.id).run();
        // The copy in memory gets the same values as the row, including the fallback to now, so
        // the returned link matches the table without another read.
        link.remote_status = state.status;
        link.remote_updated_at = state.updated_at.value_or(now);
        out.link = link;
        // Only a ticket still waiting in the status the hand-off put it in moves back; one an agent
        // has moved on since stays where they put it.
        if (!was_finished && remote_finished(state.status) && link.hold_status_id == before->status_id) {
            // The remembered status may have been deleted since the hand-off; the first open
            // status then takes its place. If there is none either, the ticket stays where it is.
            auto back = link.return_status_id && category_of(c, ws, link.return_status_id)
                            ? link.return_status_id
                            : first_open(c, ws);
            if (back && *back != before->status_id) {
                // The category lookup cannot come back empty: back was either checked just above
                // or read from the same table. No actor is passed, since the move follows from the
                // remote state and not from an agent.
                move_ticket_status(c, link.ticket_id, *back, *category_of(c, ws, back), std::nullopt, now);
                out.moved_back = true;
            }
        }
        // Runs even when the ticket did not move, so the caller's event builder is also applied to
        // a plain change of remote state.
        out.ticket = finish_ticket_write(c, ws, link.ticket_id, "", &*before, now, events).row;
        return out;
    });
}

// Gives the reference of the oldest linked issue that is not finished, or nothing when no such
// issue holds the ticket. Only links of the one app and type named in the query count.
std::optional<std::string> sqlite_workflow_store::holding_ref(const std::string& ws,
                                                              const std::string& ticket_id) {
    return m_db.read([&](connection& c) -> std::optional<std::string> {
        auto s = c.prepare(
            "SELECT remote_ref FROM ticket_links WHERE ticket_id = ? AND workspace_id = ? AND remote_app = "
            "'quelt-projects' "
            "AND remote_type = 'issue' AND lower(trim(remote_status)) NOT IN ('done', 'closed') ORDER BY "
            "created_at LIMIT 1");
        s.bind(1, ticket_id).bind(2, ws);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    });
}

// Lists links still waiting on a remote item across all workspaces, so callers must take the
// workspace from each record. The oldest come first, and a link keeps its place in the list until
// a finished status is recorded for it.
std::vector<ticket_link_record> sqlite_workflow_store::unfinished_links(const std::string& app, int limit) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(std::string("SELECT ") + link_columns +
                           " FROM ticket_links WHERE remote_app = ? AND lower(trim(remote_status)) NOT IN "
                           "('done', 'closed') "
                           "ORDER BY created_at, id LIMIT ?");
        s.bind(1, app).bind(2, limit);
        std::vector<ticket_link_record> out;
        while (s.step()) out.push_back(read_link(s));
        return out;
    });
}

}  // namespace quelt::sqlite
