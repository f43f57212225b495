/*
 * Stores users, authorization codes, refresh tokens and browser sessions for sign-in. Redeeming a
 * code opens a token family with its first refresh token, and each rotation adds another token to
 * the same family. Revocation works on the family, so it reaches all the tokens descended from one
 * sign-in. Codes, tokens and sessions are looked up by hashes the caller supplies. The decisions
 * on whether to sign in or rotate come from outside, through a callback and judge_refresh, while
 * this code applies their results.
 */
#include "storage/sqlite/stores.h"

namespace quelt::sqlite {
namespace {

// read_user fills the record by position, so this order has to match both its indexes and the
// field order of user_record.
constexpr const char* user_columns = "id, email, username, first_name, last_name, avatar_url, password_hash";

user_record read_user(const statement& s) {
    return {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6)};
}

// The revoked_at condition keeps the time of the first revocation, so calling this again on the
// same family is harmless.
void revoke_family(connection& c, const std::string& family_id, int64_t now) {
    auto s = c.prepare("UPDATE token_families SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL");
    s.bind(1, now).bind(2, family_id).run();
}

}  // namespace

std::optional<user_record> sqlite_auth_store::find_user(const std::string& id) {
    return m_db.read([&](connection& c) -> std::optional<user_record> {
        auto s = c.prepare(std::string("SELECT ") + user_columns + " FROM users WHERE id = ?");
        s.bind(1, id);
        if (!s.step()) return std::nullopt;
        return read_user(s);
    });
}

std::optional<user_record> sqlite_auth_store::find_user_by_login(const std::string& login) {
    return m_db.read([&](connection& c) -> std::optional<user_record> {
        // The numbered parameter ?1 is used twice, so one bind serves both the email and the
        // username comparison.
        auto s = c.prepare(std::string("SELECT ") + user_columns +
                           " FROM users WHERE email = ?1 OR username = ?1");
        s.bind(1, login);
        if (!s.step()) return std::nullopt;
        return read_user(s);
    });
}

void sqlite_auth_store::create_user(const user_record& u, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO users (id, email, username, first_name, last_name, avatar_url, password_hash, "
            "created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, u.id).bind(2, u.email).bind(3, u.username).bind(4, u.first_name).bind(5, u.last_name);
        s.bind(6, u.avatar_url).bind(7, u.password_hash).bind(8, now).run();
    });
}

void sqlite_auth_store::set_password_hash(const std::string& user_id, const std::string& hash) {
    m_db.write([&](connection& c) {
        auto s = c.prepare("UPDATE users SET password_hash = ? WHERE id = ?");
        s.bind(1, hash).bind(2, user_id).run();
    });
}

// used_at and family_id are left unset, and redeem_auth_code reads an empty used_at as a code that
// hasn't been spent.
void sqlite_auth_store::save_auth_code(const auth_code_record& code) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO auth_codes (code_hash, client_id, redirect_uri, code_challenge, scope, user_id, "
            "expires_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, code.code_hash)
            .bind(2, code.client_id)
            .bind(3, code.redirect_uri)
            .bind(4, code.code_challenge);
        s.bind(5, code.scope).bind(6, code.user_id).bind(7, code.expires_at).run();
    });
}

// An unknown code returns the untouched default result. A known one ends as already_used, refused
// or redeemed, and only the last creates a family and a token.
code_redemption sqlite_auth_store::redeem_auth_code(const std::string& code_hash, int64_t now,
                                                    const sign_in_decision& decide) {
    return m_db.write([&](connection& c) {
        code_redemption out;
        std::optional<std::string> family;
        {
            // The inner block ends the life of this statement before the writes below begin; what
            // they need has been copied into out and family.
            auto s = c.prepare(
                "SELECT code_hash, client_id, redirect_uri, code_challenge, scope, user_id, expires_at, "
                "used_at, "
                "family_id FROM auth_codes WHERE code_hash = ?");
            s.bind(1, code_hash);
            if (!s.step()) return out;
            out.code = {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.integer(6)};
            if (!s.is_null(7)) out.result = code_redemption::kind::already_used;
            family = s.optional_text(8);
        }
        // A code presented a second time also revokes the family that its first use created, which
        // stops the refresh tokens issued from it. If the first use was refused, no family was
        // recorded and there is nothing to revoke.
        if (out.result == code_redemption::kind::already_used) {
            if (family) revoke_family(c, *family, now);
            return out;
        }
        // Expiry, client and redirect address are not compared here. They are handed to the
        // callback in out.code, and an empty return means refusal.
        auto sign_in = decide(out.code);
        // The code is marked as used before the refusal is handled, so it gets a single attempt
        // whatever the outcome. The family id is stored with it so that a later replay can find
        // what to revoke.
        auto mark = c.prepare("UPDATE auth_codes SET used_at = ?, family_id = ? WHERE code_hash = ?");
        mark.bind(1, now).bind(2, sign_in ? std::optional<std::string>(sign_in->family_id) : std::nullopt);
        mark.bind(3, code_hash).run();
        if (!sign_in) {
            out.result = code_redemption::kind::refused;
            return out;
        }
        // The family row comes before its first token because rotation finds the user and the
        // revoked state by joining from token to family.
        auto f =
            c.prepare("INSERT INTO token_families (id, user_id, client_id, created_at) VALUES (?, ?, ?, ?)");
        f.bind(1, sign_in->family_id)
            .bind(2, sign_in->user_id)
            .bind(3, sign_in->client_id)
            .bind(4, sign_in->now)
            .run();
        auto t = c.prepare(
            "INSERT INTO refresh_tokens (token_hash, family_id, issued_at, expires_at) VALUES (?, ?, ?, ?)");
        t.bind(1, sign_in->refresh_hash)
            .bind(2, sign_in->family_id)
            .bind(3, sign_in->now)
            .bind(4, sign_in->expires_at);
        t.run();
        out.result = code_redemption::kind::redeemed;
        return out;
    });
}

// Returns the verdict together with the family and user ids, which stay at their defaults when the
// old hash is unknown. The new hash is stored only if the verdict is rotate.
refresh_outcome sqlite_auth_store::rotate_refresh_token(const std::string& old_hash,
                                                        const std::string& new_hash,
                                                        const refresh_policy& policy, int64_t now) {
    return m_db.write([&](connection& c) {
        refresh_outcome out;
        std::optional<refresh_token_state> state;
        {
            auto s = c.prepare(
                "SELECT t.family_id, f.user_id, f.revoked_at, t.rotated_at, t.expires_at FROM refresh_tokens "
                "t "
                "JOIN token_families f ON f.id = t.family_id WHERE t.token_hash = ?");
            s.bind(1, old_hash);
            if (s.step()) {
                out.family_id = s.text(0);
                out.user_id = s.text(1);
                // The first value says whether the family is revoked and the last is the token's
                // expiry. The rotation time starts empty and is filled in on the next line only if
                // the column holds one.
                state = refresh_token_state{!s.is_null(2), std::nullopt, s.integer(4)};
                if (!s.is_null(3)) state->rotated_at = s.integer(3);
            }
        }
        // An unknown token reaches the judge as an empty state, so that case is decided there
        // along with expiry, reuse and revocation.
        out.verdict = judge_refresh(state, now, policy);
        // The family id is set whenever a row was found. The revocation has to come before the
        // early return below, since this verdict also leaves there.
        if (out.verdict == refresh_verdict::revoke_family) revoke_family(c, out.family_id, now);
        if (out.verdict != refresh_verdict::rotate) return out;
        // If the policy lets an already rotated token through again, the condition keeps its first
        // rotation time, so a repeat can't move that time forward.
        auto mark =
            c.prepare("UPDATE refresh_tokens SET rotated_at = ? WHERE token_hash = ? AND rotated_at IS NULL");
        mark.bind(1, now).bind(2, old_hash).run();
        // The lifetime counts from this rotation, not from the sign-in: with now 1000 and a
        // lifetime of 600, the new token expires at 1600.
        auto next = c.prepare(
            "INSERT INTO refresh_tokens (token_hash, family_id, issued_at, expires_at) VALUES (?, ?, ?, ?)");
        next.bind(1, new_hash)
            .bind(2, out.family_id)
            .bind(3, now)
            .bind(4, now + policy.token_lifetime_seconds)
            .run();
        return out;
    });
}

void sqlite_auth_store::revoke_refresh_token(const std::string& token_hash, int64_t now) {
    m_db.write([&](connection& c) {
        // One token is enough to end its whole family, including tokens rotated from it. An
        // unknown hash makes the subquery NULL, which equals no id, so nothing changes.
        auto s = c.prepare(
            "UPDATE token_families SET revoked_at = ? WHERE revoked_at IS NULL AND "
            "id = (SELECT family_id FROM refresh_tokens WHERE token_hash = ?)");
        s.bind(1, now).bind(2, token_hash).run();
    });
}

void sqlite_auth_store::create_browser_session(const std::string& session_hash, const std::string& user_id,
                                               int64_t expires_at) {
    m_db.write([&](connection& c) {
        auto s =
            c.prepare("INSERT INTO browser_sessions (session_hash, user_id, expires_at) VALUES (?, ?, ?)");
        s.bind(1, session_hash).bind(2, user_id).bind(3, expires_at).run();
    });
}

std::optional<std::string> sqlite_auth_store::browser_session_user(const std::string& session_hash,
                                                                   int64_t now) {
    return m_db.read([&](connection& c) -> std::optional<std::string> {
        // The expiry moment itself is already too late: a session with expires_at 500 is found at
        // 499 but not at 500. An expired session and an unknown one both give an empty result.
        auto s = c.prepare("SELECT user_id FROM browser_sessions WHERE session_hash = ? AND expires_at > ?");
        s.bind(1, session_hash).bind(2, now);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    });
}

// Deleting a session that is already gone changes no row and isn't reported, so signing out twice
// is fine.
void sqlite_auth_store::delete_browser_session(const std::string& session_hash) {
    m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM browser_sessions WHERE session_hash = ?");
        s.bind(1, session_hash).run();
    });
}

}  // namespace quelt::sqlite
