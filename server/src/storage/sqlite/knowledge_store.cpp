/*
 * Keeps each article as a row of kb_articles and its searchable text as a row of kb_search, tied
 * together by seq = rowid. Saving and deleting change both in one write, so the index follows the
 * articles. Listing and searching join the two and work on both dialects: SQLite uses FTS5's MATCH
 * and bm25, PostgreSQL gets the same ranking built as SQL text by the pg_ helpers. Product lists
 * live in kb_products and also widen a product search through their general flag.
 */
#include "storage/sqlite/knowledge_store.h"

#include <nlohmann/json.hpp>

namespace quelt::sqlite {
namespace {

// read_article picks these up by position, 0 to 9, so a change of order has to be made in both.
// Queries must alias kb_articles as a, and extra columns go after these, as search does with its
// rank.
constexpr const char* columns =
    "a.id, a.workspace_id, a.question, a.answer, a.link, a.tags, a.visibility, a.product, a.created_at, "
    "a.updated_at";

kb_article read_article(statement& s) {
    kb_article a;
    a.id = s.text(0);
    a.workspace_id = s.text(1);
    a.question = s.text(2);
    a.answer = s.text(3);
    a.link = s.text(4);
    // With exceptions off, malformed text parses to a discarded value that is not an array, so the
    // article loads with no tags instead of failing. Entries that aren't strings are skipped.
    auto tags = nlohmann::json::parse(s.text(5), nullptr, false);
    if (tags.is_array())
        for (const auto& t : tags)
            if (t.is_string()) a.tags.push_back(t.get<std::string>());
    a.visibility = s.text(6);
    a.product = s.optional_text(7);
    a.created_at = s.integer(8);
    a.updated_at = s.integer(9);
    return a;
}

// PostgreSQL keeps one weighted tsvector per article (question A, tags B, answer C). Matching and
// ranking follow SQLite's FTS5 MATCH and bm25(4, 1, 2): any query term matches; a term weighs its
// inverse document frequency over the whole index, its occurrences counted by column weight, damped
// by the document's length against the average (k1 = 1.2, b = 0.75). The caller's FTS5 expression
// is plain quoted words joined by OR; stemming it with the index's configuration drops the quotes
// and the ORs. Words the configuration ignores (English stop words) neither match nor count.
std::string pg_terms(int p) {
    // The result is in parentheses so that it serves both as a FROM item and as the body of a WITH
    // term. p is the number of the parameter that holds the search terms.
    return "(SELECT DISTINCT l AS lex FROM unnest(tsvector_to_array(to_tsvector('english', ?" +
           std::to_string(p) + "))) l)";
}

// Joins the stemmed words with |, so one shared word is enough: "refunds" OR "cards" becomes
// 'refund' | 'card'. The 'simple' configuration keeps the words from being stemmed a second time.
// If only stop words were given, string_agg yields NULL and no row matches.
std::string pg_match(int p) {
    return " AND kb_search.document @@ (SELECT to_tsquery('simple', string_agg(quote_literal(q.lex), ' | ')) "
           "FROM " +
           pg_terms(p) + " q)";
}

// The statistics the rank needs, as a WITH clause for a statement whose FROM has kb_search.
std::string pg_rank_stats(int p) {
    // st holds the number of documents and their average length in word positions, where NULLIF
    // and COALESCE turn an empty average into 1 to avoid dividing by zero. idf weighs each term by
    // rarity: with 10 documents, a term found in 2 gets ln(8.5 / 2.5) = 1.22. One found in 6 would
    // get a negative logarithm and is held at 1e-6, so a common word never lowers a rank. The
    // counts span all workspaces.
    return "WITH q AS " + pg_terms(p) +
           ", st AS (SELECT count(*)::float8 AS n, COALESCE(NULLIF(avg(x.dl), 0), 1) AS avgdl FROM (SELECT "
           "(SELECT count(*) FROM unnest(s.document) u, unnest(u.positions) p) AS dl FROM kb_search s) x), "
           "idf AS (SELECT q.lex, GREATEST(ln((st.n - h.c + 0.5) / (h.c + 0.5)), 1e-6) AS v FROM q CROSS "
           "JOIN "
           "st CROSS JOIN LATERAL (SELECT count(*)::float8 AS c FROM kb_search s WHERE s.document @@ "
           "quote_literal(q.lex)::tsquery) h) ";
}

// Higher is better, as SQLite's -bm25().
constexpr const char* pg_rank =
    "(SELECT COALESCE(sum(idf.v * f.f * 2.2 / (f.f + 1.2 * (0.25 + 0.75 * dl.n / st.avgdl))), 0) FROM idf "
    "CROSS JOIN st CROSS JOIN (SELECT count(*)::float8 AS n FROM unnest(kb_search.document) u, "
    "unnest(u.positions) p) dl CROSS JOIN LATERAL (SELECT COALESCE(sum(CASE w WHEN 'A' THEN 4 WHEN 'B' "
    "THEN 2 ELSE 1 END), 0)::float8 AS f FROM unnest(kb_search.document) u, unnest(u.weights) w WHERE "
    "u.lexeme = idf.lex) f)";

// The filter's conditions after "WHERE a.workspace_id = ?1", with its values bound from ?2 on.
struct filter_sql {
    std::string where;
    std::string from = " FROM kb_articles a";
};

// Placeholder numbers are fixed per condition, so leaving one out doesn't shift the others.
// bind_filter must test the same conditions, or a value would be bound that the text doesn't name,
// or the reverse.
filter_sql filter_clause(const connection& c, const kb_filter& f) {
    filter_sql out;
    if (!f.search_terms.empty()) {
        // The index is joined only when there are terms, since both the match and the rank need
        // kb_search in the FROM.
        out.from = " FROM kb_search JOIN kb_articles a ON a.seq = kb_search.rowid";
        out.where += c.dialect() == sql_dialect::sqlite ? " AND kb_search MATCH ?2" : pg_match(2);
    }
    if (f.visibility) out.where += " AND a.visibility = ?3";
    // needs_product wins over product: it asks for articles that have none, so a product given
    // along with it is ignored here and in bind_filter.
    if (f.needs_product)
        out.where += " AND a.product IS NULL";
    else if (f.product)
        out.where += " AND a.product = ?4";
    return out;
}

// Used for both the count and the page query of list_articles, which share ?1 to ?4. The page
// query binds ?5 and ?6 itself.
void bind_filter(statement& s, const std::string& workspace_id, const kb_filter& f) {
    s.bind(1, workspace_id);
    if (!f.search_terms.empty()) s.bind(2, f.search_terms);
    if (f.visibility) s.bind(3, *f.visibility);
    if (!f.needs_product && f.product) s.bind(4, *f.product);
}

}  // namespace

// Inserts the article or, if its id exists, updates it; an update leaves workspace_id and
// created_at as first stored. RETURNING gives the row's seq in both cases, which the index entry
// needs as its rowid. doc is the text to be searched and may differ from the article's own fields.
void sqlite_knowledge_store::save_article(const kb_article& a, const kb_document& doc) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO kb_articles (id, workspace_id, question, answer, link, tags, visibility, product, "
            "created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET question = "
            "excluded.question, answer = excluded.answer, link = excluded.link, tags = excluded.tags, "
            "visibility = "
            "excluded.visibility, product = excluded.product, updated_at = excluded.updated_at RETURNING "
            "seq");
        s.bind(1, a.id).bind(2, a.workspace_id).bind(3, a.question).bind(4, a.answer).bind(5, a.link);
        s.bind(6, nlohmann::json(a.tags).dump()).bind(7, a.visibility).bind(8, a.product);
        s.bind(9, a.created_at).bind(10, a.updated_at);
        if (!s.step()) throw storage_error("article not stored");
        // Taken while the statement stands on its returned row, before run() is called on it.
        int64_t seq = s.integer(0);
        s.run();
        // The index entry is replaced by delete and insert because an FTS5 table takes no ON
        // CONFLICT update. On a first save the delete finds nothing.
        c.prepare("DELETE FROM kb_search WHERE rowid = ?").bind(1, seq).run();
        auto d = c.prepare("INSERT INTO kb_search (rowid, question, answer, tags) VALUES (?, ?, ?, ?)");
        d.bind(1, seq).bind(2, doc.question).bind(3, doc.answer).bind(4, doc.tags).run();
    });
}

// Both ids must match, so an article of another workspace looks the same as one that doesn't
// exist.
std::optional<kb_article> sqlite_knowledge_store::find_article(const std::string& workspace_id,
                                                               const std::string& id) {
    return m_db.read([&](connection& c) -> std::optional<kb_article> {
        auto s = c.prepare(std::string("SELECT ") + columns +
                           " FROM kb_articles a WHERE a.workspace_id = ? AND a.id = ?");
        s.bind(1, workspace_id).bind(2, id);
        if (!s.step()) return std::nullopt;
        return read_article(s);
    });
}

// RETURNING answers two questions at once: whether the article was there, and which index row goes
// with it. When nothing matched, the result is false and kb_search is left alone.
bool sqlite_knowledge_store::delete_article(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM kb_articles WHERE workspace_id = ? AND id = ? RETURNING seq");
        s.bind(1, workspace_id).bind(2, id);
        if (!s.step()) return false;
        int64_t seq = s.integer(0);
        s.run();
        c.prepare("DELETE FROM kb_search WHERE rowid = ?").bind(1, seq).run();
        return true;
    });
}

// Runs the same filter twice, first to count all matches and then to fetch one page, so total
// doesn't depend on page or limit. Pages start at 1.
kb_page sqlite_knowledge_store::list_articles(const std::string& workspace_id, const kb_filter& f, int page,
                                              int limit) {
    return m_db.read([&](connection& c) {
        auto clause = filter_clause(c, f);
        kb_page out;
        auto n = c.prepare("SELECT count(*)" + clause.from + " WHERE a.workspace_id = ?1" + clause.where);
        bind_filter(n, workspace_id, f);
        if (n.step()) out.total = n.integer(0);
        n.run();
        bool sqlite = c.dialect() == sql_dialect::sqlite;
        // Only a PostgreSQL search needs the rank statistics, and they must open the statement.
        // The count above does without them because it doesn't rank.
        std::string with = f.search_terms.empty() || sqlite ? "" : pg_rank_stats(2);
        // bm25() is lower for better matches and so sorts ascending, while pg_rank is higher for
        // better ones and sorts descending. The weights follow the index columns question, answer,
        // tags. In pg_rank, one hit in the question of a document of average length gives 4 * 2.2
        // / (4 + 1.2) = 1.69 times the idf, and one in the answer 1.0 times. a.id settles ties so
        // that rows don't move between pages.
        std::string order = f.search_terms.empty() ? " ORDER BY a.updated_at DESC, a.id"
                            : sqlite               ? " ORDER BY bm25(kb_search, 4.0, 1.0, 2.0), a.id"
                                                   : std::string(" ORDER BY ") + pg_rank + " DESC, a.id";
        auto s = c.prepare(with + "SELECT " + columns + clause.from + " WHERE a.workspace_id = ?1" +
                           clause.where + order + " LIMIT ?5 OFFSET ?6");
        bind_filter(s, workspace_id, f);
        // Widening before the multiplication keeps a large offset from overflowing int. Page 3
        // with a limit of 20 skips 40 rows.
        s.bind(5, limit).bind(6, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) out.items.push_back(read_article(s));
        return out;
    });
}

// Returns the best matches of one workspace with their rank. On SQLite, terms goes straight to
// MATCH and has to be a valid FTS5 expression. Without a product there is no product condition;
// with one, articles of that product and of products marked general qualify, and articles whose
// product is NULL drop out.
std::vector<kb_hit> sqlite_knowledge_store::search(const std::string& workspace_id, const std::string& terms,
                                                   bool public_only,
                                                   const std::optional<std::string>& product, int limit) {
    return m_db.read([&](connection& c) {
        bool sqlite = c.dialect() == sql_dialect::sqlite;
        // Negated for SQLite so that higher is better on both dialects and one ORDER BY serves
        // them. That clause names the rank as column 11, counting from 1, and s.real(10) reads the
        // same column counting from 0.
        std::string rank = sqlite ? "-bm25(kb_search, 4.0, 1.0, 2.0)" : pg_rank;
        // The terms are ?1 here, not ?2 as in list_articles, hence the argument to the pg_
        // helpers. pg_match starts with AND, so "true" stands in front of it.
        auto s = c.prepare(
            (sqlite ? std::string() : pg_rank_stats(1)) + "SELECT " + columns + ", " + rank +
            " FROM kb_search JOIN kb_articles a ON a.seq = kb_search.rowid WHERE " +
            (sqlite ? std::string("kb_search MATCH ?1") : "true" + pg_match(1)) +
            " AND a.workspace_id = ?2 AND (?3 = 0 OR a.visibility = 'public') AND (?4 IS NULL OR a.product = "
            "?4 "
            "OR a.product IN (SELECT value FROM kb_products p WHERE p.workspace_id = ?2 AND p.general = 1)) "
            "ORDER BY 11 DESC, a.id LIMIT ?5");
        s.bind(1, terms).bind(2, workspace_id).bind(3, public_only ? 1 : 0).bind(4, product).bind(5, limit);
        std::vector<kb_hit> out;
        while (s.step()) out.push_back({read_article(s), s.real(10)});
        return out;
    });
}

std::vector<kb_product> sqlite_knowledge_store::products(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT value, label, general FROM kb_products WHERE workspace_id = ? ORDER BY position");
        s.bind(1, workspace_id);
        std::vector<kb_product> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.integer(2) != 0});
        return out;
    });
}

// Replaces the whole list in one write, so readers don't see it half filled; an empty vector
// clears it. The order of the vector becomes position 0, 1, 2 and so on, which products() sorts
// by. Articles are not touched and may keep a product value that has left the list.
void sqlite_knowledge_store::set_products(const std::string& workspace_id,
                                          const std::vector<kb_product>& products) {
    m_db.write([&](connection& c) {
        c.prepare("DELETE FROM kb_products WHERE workspace_id = ?").bind(1, workspace_id).run();
        int position = 0;
        for (const auto& p : products) {
            auto s = c.prepare(
                "INSERT INTO kb_products (workspace_id, value, label, general, position) VALUES (?, ?, ?, ?, "
                "?)");
            s.bind(1, workspace_id)
                .bind(2, p.value)
                .bind(3, p.label)
                .bind(4, p.general ? 1 : 0)
                .bind(5, position++)
                .run();
        }
    });
}

}  // namespace quelt::sqlite
