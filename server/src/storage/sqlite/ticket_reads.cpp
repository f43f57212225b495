/*
 * Reads tickets for lists, searches, counts and single lookups, and keeps the workspace's statuses
 * and SLA policies. list_tickets turns a query into a sql_filter through ticket_where and then
 * takes one of three routes: the text index, a bounded scan for other searches, or a plain page
 * with an exact total. The SQL text and the binding of a filter come from paired helpers, so each
 * statement must be bound by the helper that matches its builder. Pages are numbered from 1
 * throughout.
 */
#include <algorithm>
#include <unordered_set>

#include "storage/sqlite/ticket_sql.h"
#include "storage/sqlite/ticket_store.h"

namespace quelt::sqlite {
namespace {

// count_tickets walks this array, so a kind left out of it gets no entry in the counts.
constexpr ticket_list_kind all_kinds[] = {ticket_list_kind::my_tickets, ticket_list_kind::participant_tickets,
                                          ticket_list_kind::fresh,      ticket_list_kind::open_status,
                                          ticket_list_kind::active,     ticket_list_kind::all,
                                          ticket_list_kind::unread,     ticket_list_kind::recently,
                                          ticket_list_kind::pending,    ticket_list_kind::high,
                                          ticket_list_kind::urgent,     ticket_list_kind::resolved,
                                          ticket_list_kind::closed,     ticket_list_kind::waiting_customer};

// The order follows the SELECT in list_statuses; the last column is the number of tickets in the
// status, computed by the query and not stored by create_status.
ticket_status_record read_status(const statement& s) {
    return {s.text(0),
            s.text(1),
            s.text(2),
            static_cast<int>(s.integer(3)),
            static_cast<int>(s.integer(4)),
            static_cast<int>(s.integer(5)),
            s.integer(6)};
}

}  // namespace

void sqlite_ticket_store::create_status(const ticket_status_record& r, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO ticket_statuses (id, workspace_id, name, order_number, system_status, entry_status, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, r.id)
            .bind(2, r.workspace_id)
            .bind(3, r.name)
            .bind(4, r.order_number)
            .bind(5, r.system_status);
        s.bind(6, r.entry_status).bind(7, now).run();
    });
}

// The total covers all statuses of the workspace, while items holds one page. Name and id break
// ties between equal order numbers, so rows do not move between pages.
status_page sqlite_ticket_store::list_statuses(const std::string& workspace_id, int page, int limit) {
    return m_db.read([&](connection& c) {
        status_page out;
        {
            auto n = c.prepare("SELECT COUNT(*) FROM ticket_statuses WHERE workspace_id = ?");
            n.bind(1, workspace_id);
            if (n.step()) out.total = n.integer(0);
        }
        auto s = c.prepare(
            "SELECT s.id, s.workspace_id, s.name, s.order_number, s.system_status, s.entry_status, "
            "(SELECT COUNT(*) FROM tickets t WHERE t.status_id = s.id) FROM ticket_statuses s "
            "WHERE s.workspace_id = ? ORDER BY s.order_number, s.name, s.id LIMIT ? OFFSET ?");
        s.bind(1, workspace_id).bind(2, limit).bind(3, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) out.items.push_back(read_status(s));
        return out;
    });
}

void sqlite_ticket_store::create_sla_policy(const sla_policy_record& r, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO sla_policies (id, workspace_id, name, priority, response_time, resolution_time, "
            "warn_before_minutes, only_in_business_hours, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, r.id).bind(2, r.workspace_id).bind(3, r.name).bind(4, r.priority).bind(5, r.response_time);
        // The flag is stored as an integer, 1 or 0.
        s.bind(6, r.resolution_time).bind(7, r.warn_before_minutes).bind(8, r.only_in_business_hours ? 1 : 0);
        s.bind(9, now).run();
    });
}

namespace {

// A search counts its matches only up to the cap and sorts its few matches.
ticket_page searched_page(connection& c, const sql_filter& filter, const std::string& viewer, int page,
                          int limit) {
    ticket_page out;
    auto n = c.prepare(bounded_count_sql(filter));
    // bind_count returns the first free position, which is the LIMIT of the bounded count. Asking
    // for one match more than the cap is what tells "exactly the cap" from "more than the cap".
    n.bind(filter.bind_count(n), max_counted_matches + 1);
    int64_t found = n.step() ? n.integer(0) : 0;
    while (n.step()) {
    }
    out.total_capped = found > max_counted_matches;
    out.total = std::min(found, max_counted_matches);
    int64_t offset = static_cast<int64_t>(page - 1) * limit;
    // A page past the reported total is empty, even if more tickets match beyond the cap.
    if (offset >= out.total) return out;
    // Cuts the last page at the reported total: with total 45, limit 20 and page 3 the offset is
    // 40 and the room is 5. Without it a capped search would show rows beyond its own total.
    int room = static_cast<int>(std::min<int64_t>(limit, out.total - offset));
    auto s = c.prepare(page_sql(filter));
    filter.bind_page(s, viewer, room, offset);
    while (s.step()) out.items.push_back(read_ticket_row(s));
    return out;
}

// A search hit reduced to its id and the two sort keys, so hits can be sorted and counted before
// full rows are loaded.
struct placed {
    std::string id;
    int64_t at;
    int64_t number;
};

// A cheap test that lets indexed_search_page skip the name query when no contact in the workspace
// matches.
bool any_named(connection& c, const std::string& workspace_id, const std::string& pattern) {
    auto s = c.prepare(in_dialect(
        c, "SELECT 1 FROM contacts WHERE workspace_id = ? AND display_name LIKE ? ESCAPE '\\' LIMIT 1"));
    s.bind(1, workspace_id).bind(2, pattern);
    bool found = s.step();
    while (s.step()) {
    }
    return found;
}

// A text the index can look up. Its matches are read newest first and only until the cap is passed,
// never all of them: a broad search then pages, in list order, within the tickets of its newest
// matches. Tickets whose contact or customer has a matching name join them.
ticket_page indexed_search_page(connection& c, const sql_filter& filter, const std::string& workspace_id,
                                const std::string& viewer, int page, int limit) {
    std::vector<placed> matched;
    std::unordered_set<std::string> seen;
    // A ticket can be hit by several documents and by name as well; seen keeps its first hit, so
    // it counts once. The id is copied into the set before it is moved into the list.
    auto keep = [&](statement& s) {
        auto id = s.text(0);
        if (seen.insert(id).second) matched.push_back({std::move(id), s.integer(1), s.integer(2)});
    };
    {
        // The statement has no LIMIT, so the loop does the stopping: it ends once cap + 1
        // different tickets are held, which is enough to know the total is capped.
        auto s = c.prepare(index_hits_sql(filter));
        bind_hits(filter, s);
        while (matched.size() <= static_cast<size_t>(max_counted_matches) && s.step()) keep(s);
    }
    if (any_named(c, workspace_id, filter.search_pattern)) {
        auto s = c.prepare(name_hits_sql(filter));
        // Name hits are bounded separately, so matched may hold up to twice cap + 1 tickets before
        // the sort.
        bind_name_hits(filter, s, workspace_id, max_counted_matches + 1);
        while (s.step()) keep(s);
    }
    // Hits arrive in index order, then name order. Sorting by activity, then number, both
    // descending, gives the order that page_sql uses for other lists.
    std::sort(matched.begin(), matched.end(), [](const placed& a, const placed& b) {
        return a.at != b.at ? a.at > b.at : a.number > b.number;
    });
    ticket_page out;
    auto found = static_cast<int64_t>(matched.size());
    out.total_capped = found > max_counted_matches;
    out.total = std::min(found, max_counted_matches);
    int64_t from = static_cast<int64_t>(page - 1) * limit;
    // Clamping to the total keeps the index inside matched. With total 45, limit 20 and page 3, i
    // runs from 40 to 44; on page 4 from is 60 and the loop does not run.
    int64_t to = std::min<int64_t>(out.total, from + limit);
    for (int64_t i = from; i < to; ++i) {
        if (auto row = load_ticket(c, workspace_id, matched[static_cast<size_t>(i)].id, viewer))
            out.items.push_back(std::move(*row));
    }
    return out;
}

}  // namespace

ticket_page sqlite_ticket_store::list_tickets(const std::string& workspace_id, const std::string& viewer,
                                              const ticket_query& query, int page, int limit, int64_t now) {
    auto filter = ticket_where(m_db.dialect(), workspace_id, viewer, query, now);
    return m_db.read([&](connection& c) {
        // search_phrase is set just when the index may lead the query. Other searches, such as
        // short texts, go to searched_page, and an unsearched list gets an exact total below.
        if (!filter.search_phrase.empty())
            return indexed_search_page(c, filter, workspace_id, viewer, page, limit);
        if (filter.searched) return searched_page(c, filter, viewer, page, limit);
        ticket_page out;
        auto count = [&] {
            auto n = c.prepare(count_sql(filter));
            filter.bind_count(n);
            return n.step() ? n.integer(0) : 0;
        };
        int64_t offset = static_cast<int64_t>(page - 1) * limit;
        if (!filter.page_counts()) {
            // Here the page rows carry no total, so it is counted first, and a page past the end
            // returns without running the page query: total 40, limit 20, page 3 gives offset 40
            // and stops.
            out.total = count();
            if (out.total <= offset) return out;
        }
        auto s = c.prepare(page_sql(filter));
        filter.bind_page(s, viewer, limit, offset);
        while (s.step()) {
            out.items.push_back(read_ticket_row(s));
            // Each row repeats the same total, so reading it from any of them gives the same
            // result.
            if (filter.page_counts()) out.total = s.integer(page_total_column);
        }
        // An empty page (past the end, or no room) has no row to carry the total.
        if (filter.page_counts() && out.items.empty()) out.total = count();
        return out;
    });
}

// The viewer decides whose unread count is filled in, not whether the ticket is found.
std::optional<ticket_row> sqlite_ticket_store::find_ticket(const std::string& workspace_id,
                                                           const std::string& ticket_id,
                                                           const std::string& viewer) {
    return m_db.read([&](connection& c) { return load_ticket(c, workspace_id, ticket_id, viewer); });
}

std::map<ticket_list_kind, int64_t> sqlite_ticket_store::count_tickets(const std::string& workspace_id,
                                                                       const std::string& viewer,
                                                                       int64_t now) {
    // Each kind is counted by the statement its list runs, so counts always agree with lists.
    return m_db.read([&](connection& c) {
        std::map<ticket_list_kind, int64_t> out;
        for (auto kind : all_kinds) {
            ticket_query q;
            q.kind = kind;
            // With only the kind set, ticket_where keeps the quick count where the kind has one;
            // the remaining kinds are counted by a full query.
            auto filter = ticket_where(c.dialect(), workspace_id, viewer, q, now);
            auto s = c.prepare(count_sql(filter));
            filter.bind_count(s);
            out[kind] = s.step() ? s.integer(0) : 0;
        }
        return out;
    });
}

// Gives the number after the last one stored, without reserving it: 41 gives 42, and a workspace
// with no counter row gives 1. Two calls with no write between them return the same number.
int64_t sqlite_ticket_store::next_number(const std::string& workspace_id) {
    return m_db.read([&](connection& c) -> int64_t {
        auto s = c.prepare("SELECT last_number FROM ticket_counters WHERE workspace_id = ?");
        s.bind(1, workspace_id);
        return (s.step() ? s.integer(0) : 0) + 1;
    });
}

// nullopt means the workspace has no such contact; the id alone is not enough to find one.
std::optional<int> sqlite_ticket_store::contact_type(const std::string& workspace_id,
                                                     const std::string& contact_id) {
    return m_db.read([&](connection& c) -> std::optional<int> {
        auto s = c.prepare("SELECT type FROM contacts WHERE id = ? AND workspace_id = ?");
        s.bind(1, contact_id).bind(2, workspace_id);
        if (!s.step()) return std::nullopt;
        return static_cast<int>(s.integer(0));
    });
}

std::vector<status_history_row> sqlite_ticket_store::status_history(const std::string& ticket_id) {
    return m_db.read([&](connection& c) {
        std::vector<status_history_row> out;
        // A change made by no known user stays in the history with an empty name, because users is
        // joined as an outer table. The id orders changes made at the same time.
        auto s = c.prepare(
            "SELECT h.status_id, s.name, h.changed_at, "
            "COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username) "
            "FROM ticket_status_history h JOIN ticket_statuses s ON s.id = h.status_id "
            "LEFT JOIN users u ON u.id = h.changed_by WHERE h.ticket_id = ? ORDER BY h.changed_at, h.id");
        s.bind(1, ticket_id);
        while (s.step()) out.push_back({s.text(0), s.text(1), s.integer(2), s.optional_text(3)});
        return out;
    });
}

}  // namespace quelt::sqlite
