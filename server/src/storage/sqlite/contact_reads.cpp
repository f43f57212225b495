/*
 * Answers contact queries: paged listing and search, a ticket summary for one contact, links
 * between contacts, and the country and currency tables. A listing turns its types into a bit mask
 * and its text into a search plan, then runs that plan's FROM clause once to count and once to
 * fetch, unless there is no text and the total can come from contact_counts. That table is kept up
 * by count_contacts, so whatever adds, removes or retypes contacts must call it. The association
 * methods also write, checking and changing rows in a single write callback.
 */
#include "auth/crypto.h"
#include "storage/sqlite/contact_sql.h"
#include "storage/sqlite/sql_spelling.h"
#include "storage/sqlite/stores.h"

namespace quelt::sqlite {

namespace sql = contact_sql;

namespace {

// view_of reads these by position from 0, so the order here and the indexes there must change
// together.
const char* const view_columns =
    "c.id, c.type, c.code, c.name, c.display_name, c.email, c.phone, c.parent_id, c.first_name, c.last_name, "
    "c.company_name, c.entry_status, c.created_by, c.created_at, c.logo_key";

// Text is taken as views rather than copies, so a visitor should copy whatever it wants to keep
// before the next row is stepped to.
contact_view view_of(statement& s) {
    contact_view v{s.text_view(0), static_cast<int>(s.integer(1)),
                   s.text_view(2), s.text_view(3),
                   s.text_view(4), s.text_view(5),
                   s.text_view(6), std::nullopt};
    // A null parent or logo stays absent instead of turning into an empty string.
    if (!s.is_null(7)) v.parent_id = s.text_view(7);
    v.first_name = s.text_view(8);
    v.last_name = s.text_view(9);
    v.company_name = s.text_view(10);
    v.entry_status = static_cast<int>(s.integer(11));
    v.created_by = s.text_view(12);
    v.created_at = s.integer(13);
    if (!s.is_null(14)) v.logo_key = s.text_view(14);
    return v;
}

// Text made only of whitespace becomes empty, which visit_contacts treats as no search at all.
std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // For two spaces, "ab" and one space, first is 2 and the last kept position is 3, giving a
    // length of 3 - 2 + 1 = 2.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// How many UTF-8 characters; the search index needs three to use its trigrams.
size_t characters(const std::string& text) {
    size_t n = 0;
    // UTF-8 continuation bytes have the top bits 10 and are skipped. "né" is three bytes, 6E C3
    // A9, and counts as 2.
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

// Wraps the text as one quoted full-text phrase, so words such as OR and signs such as * are
// matched as text and not read as query syntax. Inner quotes are doubled: a"b becomes "a""b".
std::string phrase(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"') out.push_back('"');
        out.push_back(ch);
    }
    return out + "\"";
}

// Builds a contains-pattern in which the user's own wildcards are literal: 50% becomes %50\%%. The
// backslash works only because the queries using it say ESCAPE '\'.
std::string like_pattern(const std::string& text) {
    std::string out = "%";
    for (char ch : text) {
        if (ch == '%' || ch == '_' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    return out + "%";
}

}  // namespace

namespace contact_sql {

// Three or more characters go through the trigram index; shorter text is matched on names and
// codes only. The index's matches drive the join (CROSS JOIN keeps that order): left to itself the
// planner walks the workspace's contacts and runs the whole text match again for each one.
search_sql search_plan(sql_dialect dialect, const std::string& text, int64_t mask) {
    // Types as a literal list lets the (workspace, type, name, id) index serve one type's pages.
    std::string scope = " c.workspace_id = ?";
    // Bits 0 to 2 stand for types 0 to 2, and with all three set no type filter is needed. A mask
    // of 5 gives "0, 2". If none of the three bits is set, the list becomes -1 so that the SQL
    // stays valid and matches none of those types.
    if ((mask & 7) != 7) {
        std::string in;
        for (int t = 0; t < 3; ++t)
            if (mask & (int64_t{1} << t)) in += (in.empty() ? "" : ", ") + std::to_string(t);
        scope += " AND c.type IN (" + (in.empty() ? std::string("-1") : in) + ")";
    }
    // No term means the workspace is the first parameter. In the other plans the term comes first
    // and the workspace second, which the binding in visit_contacts relies on.
    if (text.empty()) return {std::string(" FROM contacts c WHERE") + scope, {}};
    if (characters(text) >= 3 && dialect == sql_dialect::postgres) {
        return {
            std::string(" FROM contact_search s JOIN contacts c ON c.rowid = s.rowid WHERE s.text ILIKE ? "
                        "ESCAPE '\\' AND") +
                scope,
            like_pattern(text)};
    }
    if (characters(text) >= 3) {
        return {std::string(" FROM contact_search s CROSS JOIN contacts c WHERE contact_search MATCH ? AND "
                            "c.rowid = s.rowid AND") +
                    scope,
                phrase(text)};
    }
    // ?1 reuses the term for the code column. SQLite numbers a bare ? one above the highest used
    // so far, so the workspace in scope becomes parameter 2.
    return {
        in_dialect(dialect, std::string(" FROM contacts c WHERE (c.name LIKE ? ESCAPE '\\' OR c.code LIKE ?1 "
                                        "ESCAPE '\\') AND") +
                                scope),
        like_pattern(text)};
}

// Adds delta to the stored count for one workspace and type; a negative delta lowers it, so 5 with
// -1 becomes 4. The first call for a pair creates the row with delta as its value. Call it in the
// same write as the contact change, or listed_total drifts from the real rows.
void count_contacts(connection& c, const std::string& workspace_id, int type, int delta) {
    c.prepare(
         "INSERT INTO contact_counts (workspace_id, type, n) VALUES (?, ?, ?) ON CONFLICT (workspace_id, "
         "type) "
         "DO UPDATE SET n = contact_counts.n + excluded.n")
        .bind(1, workspace_id)
        .bind(2, type)
        .bind(3, delta)
        .run();
}

int64_t listed_total(connection& c, const std::string& workspace_id, int64_t mask) {
    // Sums the types whose bit is set in the mask: 5 picks types 0 and 2. SUM over no rows is
    // null, hence the COALESCE to 0.
    auto s = c.prepare(
        "SELECT COALESCE(SUM(n), 0) FROM contact_counts WHERE workspace_id = ? AND ((1 << type) & ?) != 0");
    s.bind(1, workspace_id).bind(2, mask);
    int64_t total = s.step() ? s.integer(0) : 0;
    s.run();
    return total;
}

}  // namespace contact_sql

// Calls visit for each contact on the page, in name order, and returns the total across all pages.
// The visitor runs inside the read callback while the statement is still open.
int64_t sqlite_contact_store::visit_contacts(const std::string& workspace_id, const std::vector<int>& types,
                                             std::string_view search, int page, int limit,
                                             const std::function<void(const contact_view&)>& visit) {
    int64_t mask = 0;
    // Types 0 and 2 give 1 | 4 = 5. Each type is used as a shift count, so it must not be
    // negative; an empty list means all three types.
    for (int t : types) mask |= int64_t{1} << t;
    if (types.empty()) mask = 7;
    auto text = trimmed(search);
    auto plan = sql::search_plan(m_db.dialect(), text, mask);
    return m_db.read([&](connection& c) {
        // Shared by the count and the page query so both see the same filter. It returns the next
        // free parameter: 3 with a term, 2 without.
        auto bind_scope = [&](statement& s) {
            int i = 1;
            if (!plan.term.empty()) s.bind(i++, plan.term);
            s.bind(i++, workspace_id);
            return i;
        };
        int64_t total = 0;
        // Listing without a search reads the kept counts and avoids counting every contact in the
        // workspace.
        if (text.empty()) {
            total = sql::listed_total(c, workspace_id, mask);
        } else {
            auto n = c.prepare("SELECT COUNT(*)" + plan.from);
            bind_scope(n);
            if (n.step()) total = n.integer(0);
            n.run();
        }
        // The id settles ties between equal names; without it, a contact could appear on two pages
        // or on none.
        auto s = c.prepare(std::string("SELECT ") + view_columns + plan.from +
                           " ORDER BY c.name, c.id LIMIT ? OFFSET ?");
        int i = bind_scope(s);
        s.bind(i, limit).bind(i + 1, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) visit(view_of(s));
        return total;
    });
}

contact_overview sqlite_contact_store::overview(const std::string& workspace_id,
                                                const contact_record& contact, int recent_limit) {
    // The column name is pasted into the SQL, which works because it is one of two fixed literals.
    // Type 1 contacts are looked up as the ticket's customer, others as its contact.
    const char* column = contact.type == 1 ? "customer_id" : "contact_id";
    return m_db.read([&](connection& c) {
        contact_overview o;
        // A comparison is 1 or 0 in SQLite, so summing it counts the matching tickets. With no
        // tickets the sums are null and become 0, while MAX stays null and leaves last_activity
        // empty.
        auto s = c.prepare(std::string("SELECT COUNT(*), COALESCE(SUM(system_status < 3), 0), "
                                       "COALESCE(SUM(priority = 3), 0), MAX(activity_at) FROM tickets "
                                       "WHERE workspace_id = ? AND ") +
                           column + " = ?");
        s.bind(1, workspace_id).bind(2, contact.id);
        if (s.step()) {
            o.total_tickets = s.integer(0);
            o.open_tickets = s.integer(1);
            o.bugs_raised = s.integer(2);
            o.last_activity = s.optional_integer(3);
        }
        // The inner join skips a ticket whose status row is missing, though the totals above still
        // count it. The ticket number orders those created at the same time.
        auto r = c.prepare(
            std::string("SELECT t.id, t.ticket_number, t.title, t.description, st.name, t.priority, "
                        "t.created_at FROM tickets t JOIN ticket_statuses st ON st.id = t.status_id "
                        "WHERE t.workspace_id = ? AND t.") +
            column + " = ? ORDER BY t.created_at DESC, t.number DESC LIMIT ?");
        r.bind(1, workspace_id).bind(2, contact.id).bind(3, recent_limit);
        while (r.step()) {
            o.recent.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.text(4),
                                static_cast<int>(r.integer(5)), r.integer(6)});
        }
        return o;
    });
}

namespace {

// The trailing space matters, as callers append their WHERE directly.
const char* const association_select =
    "SELECT a.id, a.contact_id, a.associated_id, a.related_name, a.created_at FROM associated_contacts a ";

// Fills other with the contact at the far end of the link. For a link from A to B, seen from B it
// is A, and seen from anywhere else it is B. If that contact cannot be loaded, other keeps its
// default value.
association_row association_of(connection& c, statement& s, const std::string& workspace_id,
                               const std::string& seen_from) {
    association_row row{s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4), {}};
    auto other = row.associated_id == seen_from ? row.contact_id : row.associated_id;
    if (auto found = sql::load(c, workspace_id, other)) row.other = std::move(*found);
    return row;
}

}  // namespace

std::vector<association_row> sqlite_contact_store::associations_of(const std::string& workspace_id,
                                                                   const std::string& contact_id) {
    return m_db.read([&](connection& c) {
        std::vector<association_row> out;
        // A contact may sit on either side of a link, so each half of the union covers one side.
        // UNION ALL repeats no link, because add_association refuses to link a contact to itself.
        // ORDER BY 5, 1 means created_at, then id.
        auto s = c.prepare(std::string(association_select) +
                           "WHERE a.workspace_id = ?1 AND a.contact_id = ?2 UNION ALL " + association_select +
                           "WHERE a.workspace_id = ?1 AND a.associated_id = ?2 ORDER BY 5, 1");
        s.bind(1, workspace_id).bind(2, contact_id);
        while (s.step()) out.push_back(association_of(c, s, workspace_id, contact_id));
        return out;
    });
}

std::optional<association_row> sqlite_contact_store::find_association(const std::string& workspace_id,
                                                                      const std::string& id) {
    return m_db.read([&](connection& c) -> std::optional<association_row> {
        auto s = c.prepare(std::string(association_select) + "WHERE a.workspace_id = ? AND a.id = ?");
        s.bind(1, workspace_id).bind(2, id);
        if (!s.step()) return std::nullopt;
        // With no viewer given, the link is seen from its contact_id side, so other is the
        // associated contact.
        auto contact = s.text(1);
        return association_of(c, s, workspace_id, contact);
    });
}

association_write sqlite_contact_store::add_association(const std::string& workspace_id,
                                                        const std::string& contact_id,
                                                        const std::string& associated_id,
                                                        const std::string& related_name, int64_t now) {
    return m_db.write([&](connection& c) -> association_write {
        if (contact_id == associated_id) return {std::nullopt, association_error::same_contact};
        // Both ends must exist in this workspace, which also keeps links from crossing workspaces.
        for (const auto& id : {contact_id, associated_id}) {
            auto s = c.prepare("SELECT 1 FROM contacts WHERE id = ? AND workspace_id = ?");
            s.bind(1, id).bind(2, workspace_id);
            if (!s.step()) return {std::nullopt, association_error::unknown_contact};
        }
        // A link counts as the same in both directions: once A to B exists, B to A is refused. The
        // numbered parameters let two bound values fill four places.
        auto dup = c.prepare(
            "SELECT 1 FROM associated_contacts WHERE (contact_id = ?1 AND associated_id = ?2) OR "
            "(contact_id = ?2 AND associated_id = ?1)");
        dup.bind(1, contact_id).bind(2, associated_id);
        if (dup.step()) return {std::nullopt, association_error::exists};
        auto id = new_uuid();
        auto s = c.prepare(
            "INSERT INTO associated_contacts (id, workspace_id, contact_id, associated_id, related_name, "
            "created_at) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        s.bind(1, id).bind(2, workspace_id).bind(3, contact_id).bind(4, associated_id).bind(5, related_name);
        s.bind(6, now).run();
        return {id, association_error::none};
    });
}

// Matching on the workspace as well makes an id from another workspace give not_found, just like
// an unknown one. Setting the name it already has still counts as a change, since SQLite counts
// matched rows.
association_error sqlite_contact_store::rename_association(const std::string& workspace_id,
                                                           const std::string& id,
                                                           const std::string& related_name) {
    return m_db.write([&](connection& c) {
        auto s =
            c.prepare("UPDATE associated_contacts SET related_name = ? WHERE id = ? AND workspace_id = ?");
        s.bind(1, related_name).bind(2, id).bind(3, workspace_id).run();
        return s.changes() > 0 ? association_error::none : association_error::not_found;
    });
}

// Deleting the same link twice gives none the first time and not_found the second.
association_error sqlite_contact_store::delete_association(const std::string& workspace_id,
                                                           const std::string& id) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM associated_contacts WHERE id = ? AND workspace_id = ?");
        s.bind(1, id).bind(2, workspace_id).run();
        return s.changes() > 0 ? association_error::none : association_error::not_found;
    });
}

std::vector<country_record> sqlite_contact_store::countries() {
    return m_db.read([&](connection& c) {
        std::vector<country_record> out;
        auto s = c.prepare(
            "SELECT id, name, phone_number_code, phone_digit_count, region_label, postal_label FROM "
            "countries "
            "ORDER BY name");
        while (s.step()) {
            // The record is filled by position, so the column order must follow its fields;
            // find_country uses the same order and has to change with it.
            out.push_back(
                {s.text(0), s.text(1), s.text(2), static_cast<int>(s.integer(3)), s.text(4), s.text(5)});
        }
        return out;
    });
}

std::optional<country_record> sqlite_contact_store::find_country(const std::string& id) {
    return m_db.read([&](connection& c) -> std::optional<country_record> {
        auto s = c.prepare(
            "SELECT id, name, phone_number_code, phone_digit_count, region_label, postal_label FROM "
            "countries "
            "WHERE id = ?");
        s.bind(1, id);
        if (!s.step()) return std::nullopt;
        return country_record{s.text(0), s.text(1), s.text(2), static_cast<int>(s.integer(3)),
                              s.text(4), s.text(5)};
    });
}

// Currencies are listed by id, unlike countries, which are listed by name.
std::vector<currency_record> sqlite_contact_store::currencies() {
    return m_db.read([&](connection& c) {
        std::vector<currency_record> out;
        auto s = c.prepare("SELECT id, name, symbol, decimals FROM currencies ORDER BY id");
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), static_cast<int>(s.integer(3))});
        return out;
    });
}

}  // namespace quelt::sqlite
