/*
 * Manages the ticket statuses of a workspace and their order. Each change runs in a single write:
 * it checks the rules first, returns a refusal before touching a row if one is broken, then
 * changes the row and renumbers the workspace's statuses from 1 without gaps. Two rules hold
 * throughout: names are unique within a workspace apart from case, and the last status with
 * system_status 0 can be neither deleted nor recategorised. Deleting a status in use first moves
 * its tickets to another one.
 */
#include <algorithm>

#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/workflow_sql.h"
#include "storage/sqlite/workflow_store.h"

namespace quelt::sqlite {
namespace {

// Matches read_status by position and needs the table named s. The last column counts the tickets
// in the status at the time of reading.
const char* const status_columns =
    "s.id, s.workspace_id, s.name, s.order_number, s.system_status, s.entry_status, "
    "(SELECT COUNT(*) FROM tickets t WHERE t.status_id = s.id)";

ticket_status_record read_status(const statement& s) {
    return {s.text(0),
            s.text(1),
            s.text(2),
            static_cast<int>(s.integer(3)),
            static_cast<int>(s.integer(4)),
            static_cast<int>(s.integer(5)),
            s.integer(6)};
}

// An id that belongs to another workspace is treated as not found.
std::optional<ticket_status_record> load_status(connection& c, const std::string& ws, const std::string& id) {
    auto s = c.prepare(std::string("SELECT ") + status_columns +
                       " FROM ticket_statuses s WHERE s.id = ? AND s.workspace_id = ?");
    s.bind(1, id).bind(2, ws);
    if (!s.step()) return std::nullopt;
    return read_status(s);
}

// The workspace's statuses in workflow order; ties (from older data) broken by name and id.
std::vector<std::string> ordered_ids(connection& c, const std::string& ws) {
    auto s =
        c.prepare("SELECT id FROM ticket_statuses WHERE workspace_id = ? ORDER BY order_number, name, id");
    s.bind(1, ws);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// Writes positions 1..n, touching only rows whose number changes.
void renumber(connection& c, const std::vector<std::string>& ids) {
    for (size_t i = 0; i < ids.size(); ++i) {
        auto s =
            c.prepare("UPDATE ticket_statuses SET order_number = ?1 WHERE id = ?2 AND order_number != ?1");
        s.bind(1, static_cast<int64_t>(i + 1)).bind(2, ids[i]).run();
    }
}

// Moves one status to a 1-based position and shifts the rest. The row must already exist, because
// renumber only updates. With A, B, C, placing C at 1 gives C, A, B.
void place(connection& c, const std::string& ws, const std::string& id, int order_number) {
    auto ids = ordered_ids(c, ws);
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    // Raising the number to 1 before the cast keeps a negative one from turning into a huge
    // size_t. So 0 or -5 means first, and 99 among three others means last.
    size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(1, order_number)) - 1, 0, ids.size());
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), id);
    renumber(c, ids);
}

// Skips the status named by except, so an update may keep its own name or change only its case.
// NOCASE folds ASCII letters only.
bool name_taken(connection& c, const std::string& ws, const std::string& name, const std::string& except) {
    auto s = c.prepare(
        "SELECT 1 FROM ticket_statuses WHERE workspace_id = ? AND name = ? COLLATE NOCASE AND id != ?");
    s.bind(1, ws).bind(2, name).bind(3, except);
    return s.step();
}

int64_t open_statuses(connection& c, const std::string& ws) {
    auto s = c.prepare("SELECT COUNT(*) FROM ticket_statuses WHERE workspace_id = ? AND system_status = 0");
    s.bind(1, ws);
    // COUNT without grouping gives exactly one row, so the result of step needs no check.
    s.step();
    return s.integer(0);
}

// The count matters only for in_use, where it tells how many tickets are in the way.
status_change refused(workflow_error e, int64_t count = 0) { return {std::nullopt, e, count}; }

}  // namespace

std::optional<ticket_status_record> sqlite_workflow_store::find_status(const std::string& ws,
                                                                       const std::string& id) {
    return m_db.read([&](connection& c) { return load_status(c, ws, id); });
}

status_change sqlite_workflow_store::create_status(const std::string& ws, const std::string& id,
                                                   const status_input& in, int64_t now) {
    return m_db.write([&](connection& c) -> status_change {
        if (name_taken(c, ws, in.name, id)) return refused(workflow_error::duplicate_name);
        auto s = c.prepare(
            "INSERT INTO ticket_statuses (id, workspace_id, name, order_number, system_status, entry_status, "
            "created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The order number stored here is provisional; place settles it once the row exists.
        s.bind(1, id)
            .bind(2, ws)
            .bind(3, in.name)
            .bind(4, std::max(1, in.order_number))
            .bind(5, in.system_status);
        s.bind(6, in.entry_status.value_or(0)).bind(7, now).run();
        place(c, ws, id, in.order_number);
        // Read back so that the caller gets the final position, not the one asked for.
        return {load_status(c, ws, id), workflow_error::none, 0};
    });
}

status_change sqlite_workflow_store::update_status(const std::string& ws, const std::string& id,
                                                   const status_input& in) {
    return m_db.write([&](connection& c) -> status_change {
        auto before = load_status(c, ws, id);
        if (!before) return refused(workflow_error::not_found);
        if (name_taken(c, ws, in.name, id)) return refused(workflow_error::duplicate_name);
        // Refuses only when this very status is the last open one: it is open now, would stop
        // being open, and the count is 1.
        if (before->system_status == 0 && in.system_status != 0 && open_statuses(c, ws) == 1)
            return refused(workflow_error::last_open);
        auto s = c.prepare(
            "UPDATE ticket_statuses SET name = ?, system_status = ?, entry_status = ? WHERE id = ?");
        // A missing entry_status keeps the stored value here, while a new status gets 0.
        s.bind(1, in.name)
            .bind(2, in.system_status)
            .bind(3, in.entry_status.value_or(before->entry_status))
            .bind(4, id)
            .run();
        place(c, ws, id, in.order_number);
        return {load_status(c, ws, id), workflow_error::none, 0};
    });
}

status_change sqlite_workflow_store::delete_status(const std::string& ws, const std::string& id,
                                                   const std::optional<std::string>& move_to,
                                                   const std::string& actor, int64_t now,
                                                   const event_builder& events) {
    return m_db.write([&](connection& c) -> status_change {
        auto before = load_status(c, ws, id);
        if (!before) return refused(workflow_error::not_found);
        if (before->system_status == 0 && open_statuses(c, ws) == 1)
            return refused(workflow_error::last_open);
        // A target is required and checked only when there are tickets to move; for an unused
        // status move_to is ignored.
        if (before->ticket_count > 0) {
            if (!move_to) return refused(workflow_error::in_use, before->ticket_count);
            if (*move_to == id) return refused(workflow_error::same_target);
            auto target = load_status(c, ws, *move_to);
            if (!target) return refused(workflow_error::unknown_target);
            auto held = c.prepare("SELECT id FROM tickets WHERE status_id = ? AND workspace_id = ?");
            held.bind(1, id).bind(2, ws);
            // The ids are collected before any ticket moves, because each move changes the
            // status_id the select filters on.
            std::vector<std::string> tickets;
            while (held.step()) tickets.push_back(held.text(0));
            for (const auto& t : tickets) {
                // The ticket is loaded before the move so that finish_ticket_write has the old
                // state to work from; it gets null if the ticket could not be loaded.
                auto row = load_ticket(c, ws, t, actor);
                move_ticket_status(c, t, target->id, target->system_status, actor, now);
                finish_ticket_write(c, ws, t, actor, row ? &*row : nullptr, now, events);
            }
        }
        auto d = c.prepare("DELETE FROM ticket_statuses WHERE id = ? AND workspace_id = ?");
        d.bind(1, id).bind(2, ws).run();
        // Closes the gap the deleted status leaves: 1, 2, 4 becomes 1, 2, 3 with a single row
        // written.
        renumber(c, ordered_ids(c, ws));
        // Returns the status as it was before the deletion, with the number of tickets it held.
        return {before, workflow_error::none, before->ticket_count};
    });
}

}  // namespace quelt::sqlite
