/*
 * Stores API tokens with their scopes and usage, and answers the lookups that integrations need
 * for contacts and tickets. Scopes are kept as a JSON array in one text column, while each scope
 * actually used gets its own row with the time it was last seen. A token is revoked by stamping
 * revoked_at; its row stays, and later changes to scopes or revocation skip it. The phone lookup
 * returns contact ids in the form the pending ticket lookup accepts.
 */
#include <nlohmann/json.hpp>

#include "storage/sqlite/integration_store.h"

namespace quelt::sqlite {
namespace {

// The order matters: read_token picks these columns by position, so a column added or moved here
// needs the same change there.
constexpr const char* token_columns =
    "id, workspace_id, name, prefix, digest, owner_user_id, scopes, created_at, last_used_at, revoked_at";

// Keeps "no scope list" apart from "an empty list": the first is stored as NULL, the second as the
// text [].
std::optional<std::string> scopes_text(const std::optional<std::vector<std::string>>& scopes) {
    if (!scopes) return std::nullopt;
    return nlohmann::json(*scopes).dump();
}

api_token_record read_token(statement& s) {
    api_token_record t;
    t.id = s.text(0);
    t.workspace_id = s.text(1);
    t.name = s.text(2);
    t.prefix = s.text(3);
    t.digest = s.text(4);
    t.owner_user_id = s.text(5);
    if (auto text = s.optional_text(6)) {
        // With exceptions turned off, bad JSON yields a discarded value that is not an array. The
        // token then gets an empty scope list, not a missing one, so damaged text is not mistaken
        // for a NULL column.
        auto parsed = nlohmann::json::parse(*text, nullptr, false);
        std::vector<std::string> scopes;
        if (parsed.is_array())
            for (const auto& v : parsed)
                if (v.is_string()) scopes.push_back(v.get<std::string>());
        // Elements that aren't strings have been dropped by now, so ["a", 5] arrives here as just
        // "a".
        t.scopes = std::move(scopes);
    }
    t.created_at = s.integer(7);
    t.last_used_at = s.optional_integer(8);
    t.revoked_at = s.optional_integer(9);
    return t;
}

}  // namespace

// The last_used_at, revoked_at and seen values of the record are not written; a new row starts
// without them.
void sqlite_integration_store::create_token(const api_token_record& t) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO api_tokens (id, workspace_id, name, prefix, digest, owner_user_id, scopes, "
            "created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, t.id).bind(2, t.workspace_id).bind(3, t.name).bind(4, t.prefix).bind(5, t.digest);
        s.bind(6, t.owner_user_id).bind(7, scopes_text(t.scopes)).bind(8, t.created_at).run();
    });
}

std::vector<api_token_record> sqlite_integration_store::list_tokens(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(std::string("SELECT ") + token_columns +
                           " FROM api_tokens WHERE workspace_id = ? ORDER BY created_at DESC, id");
        s.bind(1, workspace_id);
        std::vector<api_token_record> out;
        while (s.step()) out.push_back(read_token(s));
        // Runs one extra query per token, after the token rows have all been read. Only this
        // method fills seen; find_by_prefix returns it empty.
        for (auto& t : out) {
            auto seen = c.prepare(
                "SELECT scope, last_seen_at FROM api_token_scopes_seen WHERE token_id = ? "
                "ORDER BY last_seen_at DESC, scope");
            seen.bind(1, t.id);
            while (seen.step()) t.seen.push_back({seen.text(0), seen.integer(1)});
        }
        return out;
    });
}

// Revoked tokens are returned as well, so the caller has to look at revoked_at before accepting
// one.
std::optional<api_token_record> sqlite_integration_store::find_by_prefix(const std::string& prefix) {
    return m_db.read([&](connection& c) -> std::optional<api_token_record> {
        auto s = c.prepare(std::string("SELECT ") + token_columns + " FROM api_tokens WHERE prefix = ?");
        s.bind(1, prefix);
        if (!s.step()) return std::nullopt;
        return read_token(s);
    });
}

// Returns false for an unknown id, a token of another workspace or a revoked token. The list is
// not optional here, so this call can store [] but can't put the column back to NULL.
bool sqlite_integration_store::set_scopes(const std::string& workspace_id, const std::string& id,
                                          const std::vector<std::string>& scopes) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE api_tokens SET scopes = ? WHERE id = ? AND workspace_id = ? AND revoked_at IS NULL");
        s.bind(1, nlohmann::json(scopes).dump()).bind(2, id).bind(3, workspace_id).run();
        return s.changes() > 0;
    });
}

// The first revocation time is kept: a second call matches no row, changes nothing and returns
// false.
bool sqlite_integration_store::revoke(const std::string& workspace_id, const std::string& id, int64_t now) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE api_tokens SET revoked_at = ? WHERE id = ? AND workspace_id = ? AND revoked_at IS NULL");
        s.bind(1, now).bind(2, id).bind(3, workspace_id).run();
        return s.changes() > 0;
    });
}

void sqlite_integration_store::record_use(const std::string& id, const std::string& scope, int64_t now) {
    m_db.write([&](connection& c) {
        c.prepare("UPDATE api_tokens SET last_used_at = ? WHERE id = ?").bind(1, now).bind(2, id).run();
        // The first use of a scope inserts a row and later uses only move its time, so the table
        // grows with the number of distinct scopes per token, not with the number of calls.
        auto s = c.prepare(
            "INSERT INTO api_token_scopes_seen (token_id, scope, last_seen_at) VALUES (?, ?, ?) "
            "ON CONFLICT (token_id, scope) DO UPDATE SET last_seen_at = excluded.last_seen_at");
        s.bind(1, id).bind(2, scope).bind(3, now).run();
    });
}

std::vector<std::string> sqlite_integration_store::contacts_with_phone(const std::string& workspace_id,
                                                                       const std::string& digits) {
    return m_db.read([&](connection& c) {
        // Digits are compared exactly, so the caller must pass them in the same form as they are
        // stored. DISTINCT returns a contact once even if several of its rows match, and at most
        // 100 contacts come back.
        auto s = c.prepare(
            "SELECT DISTINCT contact_id FROM contact_phones WHERE workspace_id = ? AND digits = ? LIMIT 100");
        s.bind(1, workspace_id).bind(2, digits);
        std::vector<std::string> out;
        while (s.step()) out.push_back(s.text(0));
        return out;
    });
}

std::vector<std::string> sqlite_integration_store::pending_tickets_of(
    const std::string& workspace_id, const std::vector<std::string>& contact_ids, int limit) {
    return m_db.read([&](connection& c) {
        // An empty contact list becomes [], which expands to no rows, so the result is empty and
        // the SQL needs no special case.
        auto ids = nlohmann::json(contact_ids).dump();
        // The ids go as one JSON array, so the statement stays one prepared text for any count.
        std::string in_ids(
            c.pick("(SELECT value FROM json_each(?))", "(SELECT jsonb_array_elements_text(?::jsonb))"));
        auto s = c.prepare(
            "SELECT id FROM tickets WHERE workspace_id = ? AND system_status NOT IN (3, 4) AND "
            "(contact_id IN " +
            in_ids + " OR customer_id IN " + in_ids + ") ORDER BY created_at DESC, number DESC LIMIT ?");
        // The id array is bound twice because the subquery appears twice, once for contact_id and
        // once for customer_id. A ticket matching on both still comes back once, since it is a
        // single row under an OR.
        s.bind(1, workspace_id).bind(2, ids).bind(3, ids).bind(4, limit);
        std::vector<std::string> out;
        while (s.step()) out.push_back(s.text(0));
        return out;
    });
}

std::optional<std::string> sqlite_integration_store::ticket_by_number(const std::string& workspace_id,
                                                                      const std::string& ticket_number) {
    return m_db.read([&](connection& c) -> std::optional<std::string> {
        // Letter case is ignored for ASCII, so "ab-12" finds a ticket stored as "AB-12".
        auto s =
            c.prepare("SELECT id FROM tickets WHERE workspace_id = ? AND ticket_number = ? COLLATE NOCASE");
        s.bind(1, workspace_id).bind(2, ticket_number);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    });
}

}  // namespace quelt::sqlite
