/*
 * Creates and edits tickets, assigns them, marks them read and adds messages. Each store method
 * does its work in one m_db.write call: it checks its input, writes through the helpers, and ends
 * in finish, which reloads the ticket, builds events from the rows before and after, and appends
 * them. The helpers work on the connection they are handed and open no transaction, so they belong
 * inside the caller's. Columns derived from others, such as system_status, the due times and
 * message_count, are maintained here by hand, so a change to their source has to go through the
 * matching helper.
 */
#include <cstdio>

#include "auth/crypto.h"
#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/ticket_store.h"
#include "storage/sqlite/workflow_sql.h"
#include "tickets/business_calendar.h"

namespace quelt::sqlite {
namespace {

// Everything a ticket copies from its policy. All fields empty means no policy matched; an empty
// due time alone means the policy sets no limit for that clock.
struct chosen_policy {
    std::optional<std::string> id;
    std::optional<int64_t> response_due;
    std::optional<int64_t> resolution_due;
    std::optional<std::string> calendar;  // business_calendar::text when the policy keeps business hours
};

// Doubles as the existence check for a status: an id from another workspace gives nullopt, just
// like an unknown one.
std::optional<int> status_category(connection& c, const std::string& workspace_id,
                                   const std::string& status_id) {
    auto s = c.prepare("SELECT system_status FROM ticket_statuses WHERE id = ? AND workspace_id = ?");
    s.bind(1, status_id).bind(2, workspace_id);
    if (!s.step()) return std::nullopt;
    return static_cast<int>(s.integer(0));
}

// The default for a ticket created without a status. The lowest order_number wins, and id settles
// ties so that the choice stays the same from call to call.
std::optional<std::string> first_open_status(connection& c, const std::string& workspace_id) {
    auto s = c.prepare(
        "SELECT id FROM ticket_statuses WHERE workspace_id = ? AND system_status = 0 ORDER BY order_number, "
        "id LIMIT 1");
    s.bind(1, workspace_id);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// The type is part of the match, so a contact's id is refused where a customer is wanted, and the
// reverse. Callers pass 0 for contact_id and 1 for customer_id.
bool contact_of_type(connection& c, const std::string& workspace_id, const std::string& id, int type) {
    auto s = c.prepare("SELECT 1 FROM contacts WHERE id = ? AND workspace_id = ? AND type = ?");
    s.bind(1, id).bind(2, workspace_id).bind(3, type);
    return s.step();
}

bool is_member(connection& c, const std::string& workspace_id, const std::string& user_id) {
    auto s = c.prepare("SELECT 1 FROM memberships WHERE workspace_id = ? AND user_id = ?");
    s.bind(1, workspace_id).bind(2, user_id);
    return s.step();
}

// The first policy of the workspace for the priority; due times count from the ticket's creation,
// in open hours only when the policy says so.
chosen_policy policy_for(connection& c, const std::string& workspace_id, int priority, int64_t created_at) {
    // With several policies for one priority the oldest applies, and id breaks ties.
    auto s = c.prepare(
        "SELECT id, response_time, resolution_time, only_in_business_hours FROM sla_policies "
        "WHERE workspace_id = ? AND priority = ? ORDER BY created_at, id LIMIT 1");
    s.bind(1, workspace_id).bind(2, priority);
    chosen_policy out;
    if (!s.step()) return out;
    out.id = s.text(0);
    int64_t response = s.integer(1), resolution = s.integer(2);
    auto hours = s.integer(3) ? workspace_calendar(c, workspace_id) : nullptr;
    // Times are in seconds and policy limits in minutes. Without a calendar, a ticket created at
    // 1000 with a 30 minute limit is due at 1000 + 30 * 60 = 2800. A null calendar also falls back
    // to this plain sum.
    auto due = [&](int64_t minutes) {
        return hours ? hours->add_minutes(created_at, minutes) : created_at + minutes * 60;
    };
    // A limit of zero or less means no limit, and the due time stays empty instead of falling at
    // the moment of creation.
    if (response > 0) out.response_due = due(response);
    if (resolution > 0) out.resolution_due = due(resolution);
    if (hours) out.calendar = hours->text();
    return out;
}

// Writes SQL NULL for an empty value, so that updating a ticket to a policy without a limit erases
// the old due time.
void bind_optional(statement& s, int index, const std::optional<int64_t>& v) {
    if (v) {
        s.bind(index, *v);
    } else {
        s.bind(index, nullptr);
    }
}

// Can be repeated freely: a user already on the ticket keeps the existing row, with its id, type
// and created_at.
void add_participant(connection& c, const std::string& ticket_id, const std::string& user_id, int64_t now) {
    auto s = c.prepare(
        "INSERT INTO ticket_participants (id, ticket_id, user_id, type, created_at) "
        "VALUES (?, ?, ?, 2, ?) ON CONFLICT (ticket_id, user_id) DO NOTHING");
    s.bind(1, new_uuid()).bind(2, ticket_id).bind(3, user_id).bind(4, now).run();
}

// The configured ids are a JSON array in the settings row. The join with memberships drops users
// who have since left the workspace; a workspace without a settings row adds nobody.
void add_auto_participants(connection& c, const std::string& workspace_id, const std::string& ticket_id,
                           int64_t now) {
    auto s = c.prepare(
        "SELECT j.value FROM ticket_settings ts, json_each(ts.auto_participant_ids) j, memberships m "
        "WHERE m.workspace_id = ts.workspace_id AND m.user_id = j.value AND ts.workspace_id = ?");
    s.bind(1, workspace_id);
    // The ids are gathered before the first insert, so the query is read to its end before the
    // loop starts writing.
    std::vector<std::string> ids;
    while (s.step()) ids.push_back(s.text(0));
    for (const auto& id : ids) add_participant(c, ticket_id, id, now);
}

// Leaving Open stops the response clock; reaching Resolved or Closed stops both; reopening restarts
// the resolution clock.
void set_status(connection& c, const std::string& ticket_id, const std::string& status_id, int category,
                const std::optional<std::string>& actor, int64_t now) {
    // Both clocks keep their first stop time through COALESCE, so going from category 3 to a
    // higher one does not move resolved_at. Going from 3 back to 1 clears resolved_at but leaves
    // responded_at, since a response once given stays given.
    auto s = c.prepare(
        "UPDATE tickets SET status_id = ?1, system_status = ?2, "
        "responded_at = CASE WHEN ?2 >= 1 THEN COALESCE(responded_at, ?3) ELSE responded_at END, "
        "resolved_at = CASE WHEN ?2 >= 3 THEN COALESCE(resolved_at, ?3) ELSE NULL END, updated_at = ?3 WHERE "
        "id = ?4");
    s.bind(1, status_id).bind(2, category).bind(3, now).bind(4, ticket_id).run();
    // A history row is added on every call, even for an unchanged status. Callers editing a ticket
    // therefore compare the ids first.
    auto h = c.prepare(
        "INSERT INTO ticket_status_history (ticket_id, status_id, changed_by, changed_at) VALUES (?, ?, ?, "
        "?)");
    h.bind(1, ticket_id).bind(2, status_id).bind(3, actor).bind(4, now).run();
}

// Gives nullopt both when the workspace has no settings row and when the setting is null; callers
// treat the two alike.
std::optional<std::string> assign_status_setting(connection& c, const std::string& workspace_id) {
    auto s = c.prepare("SELECT assign_status_id FROM ticket_settings WHERE workspace_id = ?");
    s.bind(1, workspace_id);
    if (!s.step()) return std::nullopt;
    return s.optional_text(0);
}

// The common last step of the writes. It has to run after all changes, because the reloaded row is
// both the result and the "after" side of the events. Pass null for before when the ticket is new;
// an empty events builder skips the event step.
ticket_write finish(connection& c, const std::string& workspace_id, const std::string& ticket_id,
                    const std::string& viewer, const ticket_row* before, int64_t now,
                    const event_builder& events) {
    auto after = load_ticket(c, workspace_id, ticket_id, viewer);
    if (!after) throw storage_error("ticket vanished inside its own transaction");
    if (events) {
        for (const auto& e : events(before, *after)) append_event(c, workspace_id, e, now);
    }
    return {std::move(after), ticket_write_error::none};
}

ticket_write failed(ticket_write_error e) { return {std::nullopt, e}; }

}  // namespace

// The reader has seen everything on the ticket so far.
void record_read(connection& c, const std::string& user_id, const std::string& ticket_id, int64_t now) {
    // read_count is copied from the ticket's message_count, so any change to that count must be
    // written before this runs. Selecting from tickets also means an unknown ticket id inserts
    // nothing.
    auto r = c.prepare(
        "INSERT INTO ticket_reads (user_id, ticket_id, read_count, last_read_at) "
        "SELECT ?1, id, message_count, ?3 FROM tickets WHERE id = ?2 "
        "ON CONFLICT (user_id, ticket_id) DO UPDATE SET read_count = excluded.read_count, last_read_at = ?3");
    r.bind(1, user_id).bind(2, ticket_id).bind(3, now).run();
    // Unread rows exist only while something is unread; count_unread starts again from 1 at the
    // next message.
    auto u = c.prepare("DELETE FROM ticket_unread WHERE user_id = ? AND ticket_id = ?");
    u.bind(1, user_id).bind(2, ticket_id).run();
}

// A new message is unread for every member of the workspace but its sender.
void count_unread(connection& c, const std::string& workspace_id, const std::string& ticket_id,
                  const std::optional<std::string>& sender) {
    // IS DISTINCT FROM matters when the sender is null, as for a message from a contact: a plain
    // <> would yield NULL for each member and count the message for nobody. Here it is counted for
    // all of them.
    auto s = c.prepare(
        "INSERT INTO ticket_unread (user_id, ticket_id, unread_count) "
        "SELECT m.user_id, ?2, 1 FROM memberships m WHERE m.workspace_id = ?1 AND m.user_id IS DISTINCT FROM "
        "?3 "
        "ON CONFLICT (user_id, ticket_id) DO UPDATE SET unread_count = ticket_unread.unread_count + 1");
    s.bind(1, workspace_id).bind(2, ticket_id).bind(3, sender).run();
}

namespace {

// Checks a patch against the workspace; none on success.
ticket_write_error check_patch(connection& c, const std::string& ws, const ticket_patch& p) {
    // The checks run in a fixed order and the first failure is the one reported. Success also
    // guarantees that the later status_category lookup of the same id in this transaction has a
    // value.
    if (p.status_id && !status_category(c, ws, *p.status_id)) return ticket_write_error::unknown_status;
    // The outer optional says whether the patch touches the field, the inner one holds the new
    // value. A present but null value clears the field and needs no lookup.
    if (p.contact_id && *p.contact_id && !contact_of_type(c, ws, **p.contact_id, 0))
        return ticket_write_error::unknown_contact;
    if (p.customer_id && *p.customer_id && !contact_of_type(c, ws, **p.customer_id, 1))
        return ticket_write_error::unknown_customer;
    if (p.assigned_agent_id && *p.assigned_agent_id && !is_member(c, ws, **p.assigned_agent_id))
        return ticket_write_error::unknown_agent;
    return ticket_write_error::none;
}

// Writes the plain fields and, if the priority changes, the policy and due times. Status and agent
// are left to set_status and apply_assignment, which have side effects of their own.
void apply_fields(connection& c, const std::string& ws, const ticket_row& before, const ticket_patch& p,
                  int64_t now) {
    auto s = c.prepare(
        "UPDATE tickets SET title = ?, description = ?, contact_id = ?, customer_id = ?, updated_at = ? "
        "WHERE id = ?");
    // All four columns are written each time, with the loaded row filling in what the patch leaves
    // out. updated_at therefore moves even for an empty patch.
    s.bind(1, p.title.value_or(before.title)).bind(2, p.description.value_or(before.description));
    s.bind(3, p.contact_id.value_or(before.contact_id)).bind(4, p.customer_id.value_or(before.customer_id));
    s.bind(5, now).bind(6, before.id).run();
    // Due times are recomputed from the original creation time, not from now, so a raised priority
    // can leave a ticket overdue at once. If no policy fits the new priority, the policy, both due
    // times and the calendar become null.
    if (p.priority && *p.priority != before.priority) {
        auto policy = policy_for(c, ws, *p.priority, before.created_at);
        auto u = c.prepare(
            "UPDATE tickets SET priority = ?, sla_policy_id = ?, response_due_at = ?, resolution_due_at = ?, "
            "clock_calendar = ? WHERE id = ?");
        u.bind(1, *p.priority).bind(2, policy.id);
        bind_optional(u, 3, policy.response_due);
        bind_optional(u, 4, policy.resolution_due);
        u.bind(5, policy.calendar).bind(6, before.id).run();
    }
}

// Takes the row as it was before the edit, which is how it tells a real change of agent from a
// repeated one. status_given says that the same patch sets a status.
void apply_assignment(connection& c, const std::string& ws, const ticket_row& before,
                      const std::optional<std::string>& agent, bool status_given, const std::string& actor,
                      int64_t now) {
    auto s = c.prepare("UPDATE tickets SET assigned_agent_id = ?, updated_at = ? WHERE id = ?");
    s.bind(1, agent).bind(2, now).bind(3, before.id).run();
    // Unassigning, or naming the current agent again, ends here: no participant is added and the
    // status stays.
    if (!agent || agent == before.assigned_agent_id) return;
    add_participant(c, before.id, *agent, now);
    // A status chosen explicitly in the patch wins over the workspace's on-assign status. Past
    // this point the status has not been touched, so before.status_id is still current.
    if (status_given) return;
    auto on_assign = assign_status_setting(c, ws);
    if (!on_assign || *on_assign == before.status_id) return;
    // If the configured status no longer exists in the workspace, the assignment stands and the
    // status is left alone.
    if (auto category = status_category(c, ws, *on_assign))
        set_status(c, before.id, *on_assign, *category, actor, now);
}

}  // namespace

// Makes set_status callable from other source files. The caller supplies the category that belongs
// to status_id; it is stored as given, without a lookup.
void move_ticket_status(connection& c, const std::string& ticket_id, const std::string& status_id,
                        int category, const std::optional<std::string>& actor, int64_t now) {
    set_status(c, ticket_id, status_id, category, actor, now);
}

// Makes finish callable from other source files, for writes that make their changes on their own
// connection and need the same reload and events.
ticket_write finish_ticket_write(connection& c, const std::string& workspace_id, const std::string& ticket_id,
                                 const std::string& viewer, const ticket_row* before, int64_t now,
                                 const event_builder& events) {
    return finish(c, workspace_id, ticket_id, viewer, before, now, events);
}

bulk_write sqlite_ticket_store::bulk_update(const std::string& ws, const std::vector<std::string>& ids,
                                            const ticket_patch& p, const std::string& actor, int64_t now,
                                            const event_builder& events) {
    return m_db.write([&](connection& c) -> bulk_write {
        bulk_write out;
        // The patch is the same for all tickets, so it is checked once, before any row is loaded.
        if (auto e = check_patch(c, ws, p); e != ticket_write_error::none) {
            out.error = e;
            return out;
        }
        // Every id is checked before anything is written, so a refusal leaves no ticket changed.
        std::vector<ticket_row> before;
        for (const auto& id : ids) {
            auto row = load_ticket(c, ws, id, actor);
            if (!row) {
                out.error = ticket_write_error::not_found;
                out.failed_id = id;
                return out;
            }
            before.push_back(std::move(*row));
        }
        // Each ticket is finished before the next is touched, so its events are appended together,
        // in the order of the ids.
        for (const auto& b : before) {
            apply_fields(c, ws, b, p, now);
            if (p.status_id && *p.status_id != b.status_id) {
                set_status(c, b.id, *p.status_id, *status_category(c, ws, *p.status_id), actor, now);
            }
            if (p.assigned_agent_id)
                apply_assignment(c, ws, b, *p.assigned_agent_id, p.status_id.has_value(), actor, now);
            out.rows.push_back(*finish(c, ws, b.id, actor, &b, now, events).row);
        }
        return out;
    });
}

ticket_write sqlite_ticket_store::create_ticket(const new_ticket& t, int64_t now,
                                                const event_builder& events) {
    return m_db.write([&](connection& c) -> ticket_write {
        // Only a missing status falls back to the default. A given status that is unknown is
        // refused further down, not replaced.
        auto status_id = t.status_id ? t.status_id : first_open_status(c, t.workspace_id);
        if (!status_id) return failed(ticket_write_error::no_open_status);
        auto category = status_category(c, t.workspace_id, *status_id);
        if (!category) return failed(ticket_write_error::unknown_status);
        if (t.contact_id && !contact_of_type(c, t.workspace_id, *t.contact_id, 0))
            return failed(ticket_write_error::unknown_contact);
        if (t.customer_id && !contact_of_type(c, t.workspace_id, *t.customer_id, 1))
            return failed(ticket_write_error::unknown_customer);

        // Takes the next number in one statement: 1 for the workspace's first ticket, the last
        // number plus 1 afterwards. It comes after all the refusals above, so a rejected ticket
        // uses up no number.
        auto counter = c.prepare(
            "INSERT INTO ticket_counters (workspace_id, last_number) VALUES (?, 1) "
            "ON CONFLICT (workspace_id) DO UPDATE SET last_number = ticket_counters.last_number + 1 "
            "RETURNING last_number");
        counter.bind(1, t.workspace_id);
        if (!counter.step()) throw storage_error("ticket number not returned");
        int64_t number = counter.integer(0);
        counter.run();
        char label[32];
        // Five digits is a minimum width, not a limit: 7 gives TKT-00007 and 123456 gives
        // TKT-123456.
        std::snprintf(label, sizeof label, "TKT-%05lld", static_cast<long long>(number));

        auto policy = policy_for(c, t.workspace_id, t.priority, now);
        auto s = c.prepare(
            "INSERT INTO tickets (id, workspace_id, number, ticket_number, title, description, priority, "
            "status_id, "
            "system_status, contact_id, customer_id, created_by, sla_policy_id, response_due_at, "
            "resolution_due_at, "
            "created_at, updated_at, activity_at, clock_calendar) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, t.id).bind(2, t.workspace_id).bind(3, number).bind(4, label).bind(5, t.title);
        s.bind(6, t.description).bind(7, t.priority).bind(8, *status_id).bind(9, t.contact_id);
        s.bind(10, t.customer_id).bind(11, t.created_by).bind(12, policy.id);
        bind_optional(s, 13, policy.response_due);
        bind_optional(s, 14, policy.resolution_due);
        s.bind(15, now).bind(16, now).bind(17, now).bind(18, policy.calendar).run();
        // The insert stores 0 as system_status; this call puts the real category in place and
        // writes the first history row. A ticket created directly in category 3 gets both
        // responded_at and resolved_at set to now.
        set_status(c, t.id, *status_id, *category, t.created_by, now);
        add_auto_participants(c, t.workspace_id, t.id, now);
        return finish(c, t.workspace_id, t.id, t.created_by.value_or(""), nullptr, now, events);
    });
}

ticket_write sqlite_ticket_store::update_ticket(const std::string& ws, const std::string& ticket_id,
                                                const ticket_patch& p, const std::string& actor, int64_t now,
                                                const event_builder& events) {
    return m_db.write([&](connection& c) -> ticket_write {
        auto before = load_ticket(c, ws, ticket_id, actor);
        if (!before) return failed(ticket_write_error::not_found);
        // Both refusals, missing ticket and bad patch, come before the first write.
        if (auto e = check_patch(c, ws, p); e != ticket_write_error::none) return failed(e);
        apply_fields(c, ws, *before, p, now);
        // Sending the current status again is not a change and must not add a history row.
        if (p.status_id && *p.status_id != before->status_id) {
            set_status(c, ticket_id, *p.status_id, *status_category(c, ws, *p.status_id), actor, now);
        }
        if (p.assigned_agent_id) {
            apply_assignment(c, ws, *before, *p.assigned_agent_id, p.status_id.has_value(), actor, now);
        }
        return finish(c, ws, ticket_id, actor, &*before, now, events);
    });
}

ticket_write sqlite_ticket_store::assign_ticket(const std::string& ws, const std::string& ticket_id,
                                                const std::string& agent_id, const std::string& actor,
                                                int64_t now, const event_builder& events) {
    return m_db.write([&](connection& c) -> ticket_write {
        auto before = load_ticket(c, ws, ticket_id, actor);
        if (!before) return failed(ticket_write_error::not_found);
        if (!is_member(c, ws, agent_id)) return failed(ticket_write_error::unknown_agent);
        // Passing false lets the on-assign status apply, as this call carries no status of its
        // own.
        apply_assignment(c, ws, *before, agent_id, false, actor, now);
        return finish(c, ws, ticket_id, actor, &*before, now, events);
    });
}

ticket_write sqlite_ticket_store::mark_read(const std::string& ws, const std::string& ticket_id,
                                            const std::string& reader, int64_t now,
                                            const event_builder& events) {
    return m_db.write([&](connection& c) -> ticket_write {
        auto before = load_ticket(c, ws, ticket_id, reader);
        if (!before) return failed(ticket_write_error::not_found);
        record_read(c, reader, ticket_id, now);
        // The count was loaded for this reader before record_read removed it, so it still tells
        // whether anything was unread.
        return finish(c, ws, ticket_id, reader, &*before, now,
                      before->unread_count > 0 ? events : event_builder{});
    });
}

void insert_message(connection& c, const std::string& ws, const new_message& m, int64_t now) {
    // Numbers messages from 1 within each ticket. Reading the maximum and inserting must stay in
    // one write transaction, or two messages could get the same seq.
    auto next = c.prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM ticket_messages WHERE ticket_id = ?");
    next.bind(1, m.ticket_id);
    if (!next.step()) throw storage_error("no message number");
    int64_t seq = next.integer(0);
    next.run();
    auto s = c.prepare(
        "INSERT INTO ticket_messages (id, ticket_id, sender_user_id, sender_contact_id, sender_name, "
        "content, "
        "is_internal, created_at, seq, type, client_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, m.id).bind(2, m.ticket_id).bind(3, m.sender_user_id).bind(4, m.sender_contact_id);
    s.bind(5, m.sender_name).bind(6, m.content).bind(7, m.is_internal ? 1 : 0).bind(8, now);
    s.bind(9, seq).bind(10, m.type).bind(11, m.client_id).run();
    // Such a message still takes a seq but is not counted. After two ordinary messages and one of
    // type 5, the next seq is 4 while message_count is 2.
    if (m.type == 5) return;  // a system event is part of the record, not news for anyone
    // A public reply by an agent answers the customer: it stops the response clock.
    bool answers = m.sender_user_id && !m.is_internal;
    // Only the first answer sets responded_at; later ones keep it. MAX stops activity_at from
    // moving backwards when a message carries an earlier time than the last activity.
    auto u = c.prepare(
        "UPDATE tickets SET message_count = message_count + 1, last_message_at = ?1, last_message_preview = "
        "substr(?2, 1, 120), "
        "activity_at = MAX(activity_at, ?1), updated_at = ?1, "
        "responded_at = CASE WHEN ?3 = 1 THEN COALESCE(responded_at, ?1) ELSE responded_at END WHERE id = "
        "?4");
    u.bind(1, now).bind(2, m.content).bind(3, answers ? 1 : 0).bind(4, m.ticket_id).run();
    // The order matters: message_count is already raised, so record_read stores a count that
    // includes the sender's own message. It also removes whatever the sender still had unread on
    // this ticket.
    count_unread(c, ws, m.ticket_id, m.sender_user_id);
    if (m.sender_user_id) record_read(c, *m.sender_user_id, m.ticket_id, now);
}

ticket_write sqlite_ticket_store::add_message(const std::string& ws, const new_message& m, int64_t now,
                                              const event_builder& events) {
    std::string viewer = m.sender_user_id.value_or("");
    return m_db.write([&](connection& c) -> ticket_write {
        auto before = load_ticket(c, ws, m.ticket_id, viewer);
        if (!before) return failed(ticket_write_error::not_found);
        insert_message(c, ws, m, now);
        return finish(c, ws, m.ticket_id, viewer, &*before, now, events);
    });
}

}  // namespace quelt::sqlite
