/*
 * Builds and binds the SQL behind ticket lists, counts and searches, reads ticket rows and appends
 * events. ticket_where starts from kind_where, adds the query's conditions to a sql_filter and
 * decides whether a precomputed count still holds. The *_sql functions turn that filter into text,
 * and the bind functions supply values by position. Placeholders are therefore a contract: driver
 * values come first, then the WHERE values, then whatever the statement adds. Changing a fragment
 * means changing its arguments and every binder that counts past it.
 */
#include "storage/sqlite/ticket_sql.h"

#include "storage/sqlite/bridge_sql.h"
#include "storage/sqlite/event_sql.h"

namespace quelt::sqlite {
namespace {

// In seconds, 604800, the unit in which now is passed.
constexpr int64_t week = 7 * 86400;
// Covers system statuses 0, 1 and 2; resolved is 3 and closed is 4, as the kinds below use them.
const char* const active = "t.system_status < 3";
const char* const participant = "SELECT tp.ticket_id FROM ticket_participants tp WHERE tp.user_id = ?";
// A finished clock is judged by when it stopped, a running one by now, so both placeholders take
// now. Due at 1000 and answered at 900 is no breach; unanswered with now at 1200 is one. Stopping
// exactly on the due time does not count as a breach.
const char* const breached =
    "((t.response_due_at IS NOT NULL AND COALESCE(t.responded_at, ?) > t.response_due_at) OR "
    "(t.resolution_due_at IS NOT NULL AND COALESCE(t.resolved_at, ?) > t.resolution_due_at))";
}  // namespace

// Only clocks still running can be nearing, and each kind has a partial index of them by due time.
const char* const nearing_ids =
    "SELECT n1.id AS ticket_id FROM tickets n1 WHERE n1.workspace_id = ? AND n1.responded_at IS NULL "
    "AND n1.response_due_at > ? AND n1.response_due_at <= ? "
    "UNION SELECT n2.id FROM tickets n2 WHERE n2.workspace_id = ? AND n2.resolved_at IS NULL "
    "AND n2.resolution_due_at > ? AND n2.resolution_due_at <= ?";

namespace {
// Texts of one or two characters have no trigram to look up and are matched by reading the tickets.
const char* const searched_short =
    "(t.title LIKE ? ESCAPE '\\' OR t.ticket_number LIKE ? ESCAPE '\\' OR c.display_name LIKE ? ESCAPE '\\' "
    "OR cu.display_name LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM ticket_messages m WHERE m.ticket_id = "
    "t.id "
    "AND m.content LIKE ? ESCAPE '\\'))";
// Tickets by a contact's or customer's name, each side read through its own index.
const char* const named =
    "SELECT t2.id AS ticket_id FROM tickets t2 WHERE t2.workspace_id = ? AND t2.contact_id IN "
    "(SELECT c2.id FROM contacts c2 WHERE c2.workspace_id = ? AND c2.display_name LIKE ? ESCAPE '\\') "
    "UNION SELECT t3.id FROM tickets t3 WHERE t3.workspace_id = ? AND t3.customer_id IN "
    "(SELECT c3.id FROM contacts c3 WHERE c3.workspace_id = ? AND c3.display_name LIKE ? ESCAPE '\\')";
// Tickets whose texts match in the index, or whose contact or customer has a matching name. SQLite's
// index takes the text as a phrase, PostgreSQL's trigram index as a LIKE pattern.
const std::string searched = std::string(
                                 "SELECT d.ticket_id FROM ticket_search_docs d WHERE d.id IN "
                                 "(SELECT rowid FROM ticket_search WHERE ticket_search MATCH ?) UNION ") +
                             named;
// Keeps the seven placeholders of the SQLite text in the same order, so ticket_where can pass both
// the same arguments except for the first.
const std::string searched_pg =
    std::string("SELECT d.ticket_id FROM ticket_search_docs d WHERE d.body LIKE ? ESCAPE '\\' UNION ") +
    named;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "né" is
// three bytes but two characters, so it is treated as a short text, as trigrams are made of
// characters.
size_t code_points(const std::string& text) {
    size_t n = 0;
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

// The text as one literal phrase: inside double quotes nothing is an operator, quotes are doubled.
std::string phrase(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        // Doubles a quote inside the text: a"b becomes "a""b".
        if (ch == '"') out.push_back('"');
        out.push_back(ch);
    }
    out.push_back('"');
    return out;
}

}  // namespace

namespace {

// Binds the values in order from position first and returns the next free position, so calls can
// be chained and later placeholders need no counting by hand.
int bind_all(statement& s, int first, const std::vector<sql_value>& values) {
    for (const auto& v : values) {
        if (const auto* text = std::get_if<std::string>(&v)) {
            s.bind(first++, *text);
        } else {
            s.bind(first++, std::get<int64_t>(v));
        }
    }
    return first;
}

}  // namespace

// Chooses the table that leads the query: the unread rows, then the driver's ids, then tickets
// through a named index. In SQLite CROSS JOIN keeps the left side as the outer loop, and INDEXED
// BY makes the statement fail to prepare if that index is missing or unusable, so renaming an
// index must be matched here.
std::string sql_filter::from() const {
    if (unread_lead)
        return "ticket_unread u2 INDEXED BY ticket_unread_list CROSS JOIN tickets t ON t.id = u2.ticket_id";
    if (!driver.empty()) return "(" + driver + ") drv CROSS JOIN tickets t ON t.id = drv.ticket_id";
    return index ? std::string("tickets t INDEXED BY ") + index : "tickets t";
}

// Must make the same choice as count_sql: a quick count has its own arguments and none of the
// filter's. Returns the next free position for callers that add a LIMIT.
int sql_filter::bind_count(statement& s) const {
    if (!quick_count.empty()) return bind_all(s, 1, quick_count_args);
    return bind_all(s, bind_all(s, 1, driver_args), args);
}

// The viewer comes last because its placeholder sits in ticket_joins, which page_sql puts after
// the inner SELECT with its LIMIT and OFFSET.
void sql_filter::bind_page(statement& s, const std::string& viewer, int limit, int64_t offset) const {
    int next = bind_all(s, bind_all(s, 1, driver_args), args);
    s.bind(next, limit).bind(next + 1, offset).bind(next + 2, viewer);
}

// Builds a "contains" pattern in which the text's own wildcards are literal: 5%_a becomes
// %5\%\_a%. Statements using it need ESCAPE '\', or the backslashes would be matched as text on
// SQLite. An empty text gives %%, which matches any text but not NULL.
std::string like_pattern(const std::string& text) {
    std::string out = "%";
    for (char ch : text) {
        if (ch == '%' || ch == '_' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('%');
    return out;
}

namespace {

// The tally cells whose sum counts the kind, or null when its count must be a query.
const char* tally_cells(ticket_list_kind kind) {
    using k = ticket_list_kind;
    // These conditions restate those in kind_where in the columns of the tally table, so a kind
    // changed in one place must be changed in the other or its count will differ from its list.
    switch (kind) {
        case k::my_tickets:
            // The one condition with a placeholder of its own; set_quick_count adds the viewer for
            // it.
            return "agent_id = ?";
        case k::fresh:
            return "agent_id = '' AND system_status < 3";
        case k::open_status:
            return "system_status = 0";
        case k::active:
            return "system_status < 3";
        case k::all:
            return "1 = 1";
        case k::pending:
            return "system_status IN (1, 2)";
        case k::high:
            return "priority = 2 AND system_status < 3";
        case k::urgent:
            return "priority = 3 AND system_status < 3";
        case k::resolved:
            return "system_status = 3";
        case k::closed:
            return "system_status = 4";
        case k::waiting_customer:
            return "system_status = 2";
        default:
            // Reached by participant_tickets and recently, whose membership depends on the person
            // or on the current time, and by unread, which set_quick_count handles before calling
            // here.
            return nullptr;
    }
}

void set_quick_count(sql_filter& f, ticket_list_kind kind, const std::string& ws, const std::string& viewer) {
    if (kind == ticket_list_kind::unread) {
        // The placeholders are user first, then workspace, unlike the tally query below.
        f.quick_count = "SELECT COUNT(*) FROM ticket_unread WHERE user_id = ? AND workspace_id = ?";
        f.quick_count_args = {viewer, ws};
        return;
    }
    // The cells name no assignee as ''.
    if (kind == ticket_list_kind::my_tickets && viewer.empty()) return;
    if (const char* cells = tally_cells(kind)) {
        // SUM over no cells is NULL, so COALESCE turns a workspace without tallies into 0.
        f.quick_count =
            std::string("SELECT COALESCE(SUM(n), 0) FROM ticket_tally_cells WHERE workspace_id = ? AND ") +
            cells;
        f.quick_count_args = {ws};
        if (kind == ticket_list_kind::my_tickets) f.quick_count_args.emplace_back(viewer);
    }
}

}  // namespace

// Sets the conditions of the kind alone; ticket_where adds the workspace in front of them.
sql_filter kind_where(ticket_list_kind kind, const std::string& ws, const std::string& viewer, int64_t now) {
    sql_filter f;
    using k = ticket_list_kind;
    switch (kind) {
        case k::my_tickets:
            f.add("t.assigned_agent_id = ?", viewer);
            break;
        case k::participant_tickets:
            // The tickets are found from the person's participant rows, not by testing each
            // ticket.
            f.narrow(participant, viewer);
            break;
        case k::fresh:
            f.add(std::string("t.assigned_agent_id IS NULL AND ") + active);
            break;
        case k::open_status:
            f.add("t.system_status = 0");
            break;
        case k::active:
            f.add(active);
            break;
        case k::all:
            break;
        case k::unread:
            f.unread_lead = true;
            f.add("u2.user_id = ? AND u2.workspace_id = ?", viewer, ws);
            break;
        case k::recently:
            // The lower bound is inclusive and moves with now: at 1000000 it is 395200.
            f.add("t.activity_at >= ?", now - week);
            break;
        case k::pending:
            // IN (1, 2) already implies the active test. It is spelled out because a partial index
            // is usable only when the query's own terms imply the index condition, and this kind
            // names tickets_active below.
            f.add(std::string("t.system_status IN (1, 2) AND ") + active);
            break;
        case k::high:
            f.add(std::string("t.priority = 2 AND ") + active);
            break;
        case k::urgent:
            f.add(std::string("t.priority = 3 AND ") + active);
            break;
        case k::resolved:
            f.add("t.system_status = 3");
            break;
        case k::closed:
            f.add("t.system_status = 4");
            break;
        case k::waiting_customer:
            f.add("t.system_status = 2");
            break;
    }
    // Without statistics the planner prefers the category range and sorts; the partial index of
    // active tickets is already in list order.
    if (kind == k::fresh || kind == k::active || kind == k::pending || kind == k::high || kind == k::urgent)
        f.index = "tickets_active";
    return f;
}

sql_filter ticket_where(sql_dialect dialect, const std::string& workspace_id, const std::string& viewer,
                        const ticket_query& q, int64_t now) {
    auto f = kind_where(q.kind, workspace_id, viewer, now);
    f.dialect = dialect;
    bool sqlite = dialect == sql_dialect::sqlite;
    // The kind's fragments follow this text directly, and the workspace must go to the front of
    // args to match. For the kind "all" the result is exactly this string, which index_hits_sql
    // compares against literally.
    f.where = "t.workspace_id = ?" + f.where;
    f.args.insert(f.args.begin(), workspace_id);
    set_quick_count(f, q.kind, workspace_id, viewer);
    // Taken while the filter holds just workspace and kind; the comparison at the end uses it to
    // notice any condition added since.
    const auto kind_only = f.where;
    f.searched = q.search.has_value();
    if (q.search && code_points(*q.search) >= 3) {
        auto p = like_pattern(*q.search);
        // The index may lead just when the kind has not already chosen a leading table. Otherwise
        // search_phrase stays empty and list_tickets falls back to searched_page.
        if (f.driver.empty() && !f.unread_lead) {
            f.search_phrase = phrase(*q.search);
            f.search_pattern = p;
        }
        // The seven values follow the placeholders: the text, then workspace, workspace and
        // pattern for contacts, and the same three for customers.
        f.narrow(sqlite ? searched : searched_pg, sqlite ? phrase(*q.search) : p, workspace_id, workspace_id,
                 p, workspace_id, workspace_id, p);
    } else if (q.search) {
        auto p = like_pattern(*q.search);
        // One pattern for each of the five LIKEs: title, ticket number, contact, customer and
        // message.
        f.add(searched_short, p, p, p, p, p);
        // searched_short refers to the aliases c and cu, which the count and the inner page query
        // have only if contact_joins is added.
        f.needs_contacts = true;
    }
    if (q.sla_policy_id) f.add("t.sla_policy_id = ?", *q.sla_policy_id);
    if (q.sla_nearing_minutes) {
        // Widened before multiplying, so a large number of minutes cannot overflow int. With now
        // at 1000 and 30 minutes the window runs from just after 1000 up to and including 2800.
        int64_t until = now + int64_t{*q.sla_nearing_minutes} * 60;
        f.narrow(nearing_ids, workspace_id, now, until, workspace_id, now, until);
    }
    if (!q.status_ids.empty()) {
        // The ids travel as one JSON array in one placeholder, so the SQL text is the same for two
        // statuses or twenty. An empty list means no status filter.
        f.add("t.status_id IN (SELECT value FROM json_each(?))", nlohmann::json(q.status_ids).dump());
    }
    if (q.assigned_agent_id) f.add("t.assigned_agent_id = ?", *q.assigned_agent_id);
    if (q.system_status) f.add("t.system_status = ?", int64_t{*q.system_status});
    // Each field adds its own EXISTS, so a ticket has to match all the given fields, by substring
    // or by exact value.
    for (const auto& field : q.fields) {
        if (field.substring) {
            f.add(
                "EXISTS (SELECT 1 FROM ticket_field_values v WHERE v.ticket_id = t.id AND "
                "v.field_definition_id = ? "
                "AND v.value LIKE ? ESCAPE '\\')",
                field.field_definition_id, like_pattern(field.value));
        } else {
            f.add(
                "EXISTS (SELECT 1 FROM ticket_field_values v WHERE v.ticket_id = t.id AND "
                "v.field_definition_id = ? "
                "AND v.value = ?)",
                field.field_definition_id, field.value);
        }
    }
    if (q.participant_only) f.narrow(participant, viewer);
    // One now for the response clock and one for the resolution clock.
    if (q.sla_breached) f.add(breached, now, now);
    if (q.contact_id) f.add("t.contact_id = ?", *q.contact_id);
    if (q.customer_id) f.add("t.customer_id = ?", *q.customer_id);
    if (q.priority) f.add("t.priority = ?", int64_t{*q.priority});
    if (q.created_after) f.add("t.created_at >= ?", *q.created_after);
    if (q.created_before) f.add("t.created_at <= ?", *q.created_before);
    // A quick count covers the whole kind, so any further condition or driver makes it wrong and
    // it is dropped. The count then runs the full query.
    if (f.where != kind_only || !f.driver.empty()) f.quick_count.clear();
    return f;
}

// Positions 0 to 30 are read by number in read_ticket_row, and page_sql puts the total right after
// them at 31. Inserting a column in the middle shifts everything behind it.
const char* const ticket_columns =
    "t.id, t.workspace_id, t.number, t.ticket_number, t.title, t.description, t.priority, t.status_id, "
    "s.name, "
    "t.system_status, t.assigned_agent_id, "
    "COALESCE(NULLIF(TRIM(au.first_name || ' ' || au.last_name), ''), au.username), "
    "t.contact_id, c.display_name, t.customer_id, cu.display_name, cu.code, t.created_by, "
    "COALESCE(NULLIF(TRIM(cb.first_name || ' ' || cb.last_name), ''), cb.username), "
    "t.sla_policy_id, p.name, "
    "t.response_due_at, t.resolution_due_at, t.responded_at, t.resolved_at, t.created_at, t.updated_at, "
    "t.last_message_at, t.last_message_preview, COALESCE(u.unread_count, 0), t.clock_calendar";

// Holds one placeholder, the viewer, whose unread row is joined; a ticket without one shows 0. The
// status is an inner join, so a ticket needs an existing status to appear, while the other names
// may be missing.
const char* const ticket_joins =
    " JOIN ticket_statuses s ON s.id = t.status_id"
    " LEFT JOIN users au ON au.id = t.assigned_agent_id"
    " LEFT JOIN contacts c ON c.id = t.contact_id"
    " LEFT JOIN contacts cu ON cu.id = t.customer_id"
    " LEFT JOIN users cb ON cb.id = t.created_by"
    " LEFT JOIN sla_policies p ON p.id = t.sla_policy_id"
    " LEFT JOIN ticket_unread u ON u.user_id = ? AND u.ticket_id = t.id";

namespace {
const char* const contact_joins =
    " LEFT JOIN contacts c ON c.id = t.contact_id LEFT JOIN contacts cu ON cu.id = t.customer_id";
}  // namespace

// Bind the result with bind_count, which tests quick_count in the same way.
std::string count_sql(const sql_filter& filter) {
    if (!filter.quick_count.empty()) return filter.quick_count;
    return in_dialect(filter.dialect, "SELECT COUNT(*) FROM " + filter.from() +
                                          (filter.needs_contacts ? contact_joins : "") + " WHERE " +
                                          filter.where);
}

// Gives the ticket ids and sort keys of text matches, newest document first and with no LIMIT,
// since indexed_search_page stops reading by itself. It uses the filter's WHERE but not its
// driver, because the text match written here takes the driver's place. A ticket may appear more
// than once. Bind it with bind_hits.
std::string index_hits_sql(const sql_filter& filter) {
    // Without a phrase there is no index search to run, so the text is empty and must not be
    // prepared.
    if (filter.search_phrase.empty()) return {};
    // With nothing but the workspace to test, the ticket's place comes from an index alone.
    if (filter.dialect == sql_dialect::postgres) {
        return in_dialect(filter.dialect,
                          "SELECT d.ticket_id, t.activity_at, t.number FROM ticket_search_docs d "
                          "JOIN tickets t ON t.id = d.ticket_id WHERE d.body LIKE ? ESCAPE '\\' AND " +
                              filter.where + " ORDER BY d.id DESC");
    }
    const char* tickets =
        filter.where == "t.workspace_id = ?" ? "tickets t INDEXED BY tickets_order_by_id" : "tickets t";
    return std::string(
               "SELECT d.ticket_id, t.activity_at, t.number FROM ticket_search s CROSS JOIN "
               "ticket_search_docs d ON d.id = s.rowid CROSS JOIN ") +
           tickets + " ON t.id = d.ticket_id WHERE ticket_search MATCH ? AND " + filter.where +
           " ORDER BY s.rowid DESC";
}

// The placeholders are the six of the name lookup, then the filter's own, then the LIMIT;
// bind_name_hits follows that order.
std::string name_hits_sql(const sql_filter& filter) {
    return in_dialect(filter.dialect, std::string("SELECT t.id, t.activity_at, t.number FROM (") + named +
                                          ") drv CROSS JOIN tickets t ON t.id = drv.ticket_id WHERE " +
                                          filter.where +
                                          " ORDER BY t.activity_at DESC, t.number DESC LIMIT ?");
}

void bind_hits(const sql_filter& filter, statement& s) {
    // SQLite's MATCH takes the quoted phrase and PostgreSQL's LIKE the escaped pattern, both at
    // position 1.
    s.bind(1, filter.dialect == sql_dialect::sqlite ? filter.search_phrase : filter.search_pattern);
    bind_all(s, 2, filter.args);
}

void bind_name_hits(const sql_filter& filter, statement& s, const std::string& workspace_id, int64_t bound) {
    const auto& p = filter.search_pattern;
    s.bind(1, workspace_id)
        .bind(2, workspace_id)
        .bind(3, p)
        .bind(4, workspace_id)
        .bind(5, workspace_id)
        .bind(6, p);
    // The limit goes to the position after the filter's values: with two values in args they take
    // 7 and 8, and the limit takes 9.
    s.bind(bind_all(s, 7, filter.args), bound);
}

// The inner LIMIT lets the database stop looking once enough matches are found, so a broad search
// does not read them all. The quick count is not considered here, so quick_count must be empty
// when bind_count binds this statement.
std::string bounded_count_sql(const sql_filter& filter) {
    return in_dialect(filter.dialect, "SELECT COUNT(*) FROM (SELECT 1 FROM " + filter.from() +
                                          (filter.needs_contacts ? contact_joins : "") + " WHERE " +
                                          filter.where + " LIMIT ?) AS capped");
}

// The page is chosen on ids alone and only its rows are joined to their names.
std::string page_sql(const sql_filter& filter) {
    // The window count is worked out before LIMIT applies, so each row carries the number of all
    // matches. The column exists in both cases, which keeps the outer pg.total valid.
    const char* total = filter.page_counts() ? ", COUNT(*) OVER () AS total" : ", 0 AS total";
    const std::string o = filter.order();
    // The outer ORDER BY repeats the inner one because a join does not promise to keep the order
    // of its input. No filter placeholder may be added outside the inner SELECT without changing
    // bind_page.
    return in_dialect(filter.dialect,
                      std::string("SELECT ") + ticket_columns + ", pg.total FROM (SELECT t.id AS id, " + o +
                          ".activity_at AS at, " + o + ".number AS n" + total + " FROM " + filter.from() +
                          (filter.needs_contacts ? contact_joins : "") + " WHERE " + filter.where +
                          " ORDER BY " + o + ".activity_at DESC, " + o +
                          ".number DESC LIMIT ? OFFSET ?) pg CROSS JOIN tickets t ON t.id = pg.id" +
                          ticket_joins + " ORDER BY pg.at DESC, pg.n DESC");
}

// Reads by the positions of ticket_columns; columns that can be NULL, or come from an outer join,
// go through the optional readers.
ticket_row read_ticket_row(const statement& s) {
    ticket_row r;
    r.id = s.text(0);
    r.workspace_id = s.text(1);
    r.number = s.integer(2);
    r.ticket_number = s.text(3);
    r.title = s.text(4);
    r.description = s.text(5);
    r.priority = static_cast<int>(s.integer(6));
    r.status_id = s.text(7);
    r.status_name = s.text(8);
    r.system_status = static_cast<int>(s.integer(9));
    r.assigned_agent_id = s.optional_text(10);
    r.assigned_agent_name = s.optional_text(11);
    r.contact_id = s.optional_text(12);
    r.contact_name = s.optional_text(13);
    r.customer_id = s.optional_text(14);
    r.customer_name = s.optional_text(15);
    r.customer_code = s.optional_text(16);
    r.created_by = s.optional_text(17);
    r.created_by_name = s.optional_text(18);
    r.sla_policy_id = s.optional_text(19);
    r.sla_policy_name = s.optional_text(20);
    r.response_due_at = s.optional_integer(21);
    r.resolution_due_at = s.optional_integer(22);
    r.responded_at = s.optional_integer(23);
    r.resolved_at = s.optional_integer(24);
    r.created_at = s.integer(25);
    r.updated_at = s.integer(26);
    r.last_message_at = s.optional_integer(27);
    r.last_message_preview = s.optional_text(28);
    // A stored count below zero is shown as 0.
    r.unread_count = std::max<int64_t>(0, s.integer(29));
    r.clock_calendar = s.optional_text(30);
    return r;
}

// Finds a ticket by id within one workspace, so an id from another workspace gives nullopt just
// like an unknown one. It takes the caller's connection and can run inside a write, as
// add_participant does.
std::optional<ticket_row> load_ticket(connection& c, const std::string& workspace_id,
                                      const std::string& ticket_id, const std::string& viewer) {
    auto s = c.prepare(std::string("SELECT ") + ticket_columns + " FROM tickets t" + ticket_joins +
                       " WHERE t.id = ? AND t.workspace_id = ?");
    // The viewer is bound first because the joins, with their placeholder, stand before the WHERE.
    s.bind(1, viewer).bind(2, ticket_id).bind(3, workspace_id);
    if (!s.step()) return std::nullopt;
    auto row = read_ticket_row(s);
    while (s.step()) {
    }
    return row;
}

// Writes an event in steps that belong together: its message if it has one, a sequence number for
// the workspace, the event row, then the bridge entry under that same number. Call it on the
// connection of a running write, so that the event and the change it reports are stored together.
void append_event(connection& c, const std::string& workspace_id, const pending_event& event, int64_t now) {
    if (event.message) insert_message(c, workspace_id, *event.message, now);
    int64_t number = take_event_sequence(c, workspace_id);
    auto s =
        c.prepare("INSERT INTO events (workspace_id, seq, type, data, created_at) VALUES (?, ?, ?, ?, ?)");
    s.bind(1, workspace_id).bind(2, number).bind(3, event.type).bind(4, event.data.dump()).bind(5, now).run();
    enqueue_bridge_event(c, workspace_id, number, event, now);
}

}  // namespace quelt::sqlite
