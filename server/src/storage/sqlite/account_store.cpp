/*
 * Keeps user accounts, their sign-ins, the codes sent to addresses, the outgoing mail queue and
 * workspace contact details in SQL tables. Public methods run their statements as one read or
 * write unit of m_db, so a check and the change it guards belong together, and a method called
 * within another's unit joins it. The helpers at the top take the open connection for the same
 * reason. Times are seconds handed in by the caller; no clock is read here. An account is closed
 * first, can be reopened until it is purged, and then keeps its row without its personal data.
 */
#include "storage/sqlite/account_store.h"

namespace quelt::sqlite {
namespace {

// Emails and usernames share one space: a value used in either column by another user is taken.
// The user's own row is left out, so saving an unchanged username is not refused.
bool login_taken(connection& c, const std::string& value, const std::string& except_id) {
    auto s = c.prepare("SELECT 1 FROM users WHERE (email = ?1 OR username = ?1) AND id <> ?2");
    s.bind(1, value).bind(2, except_id);
    return s.step();
}

// Runs on the caller's connection, so issue_code stores a code and its mail together or not at
// all. A message that collides with a unique key of the queue is skipped without an error. The
// first attempt is due at once.
void insert_mail(connection& c, const mail_message& m, int64_t now) {
    auto s = c.prepare(
        "INSERT INTO mail_queue (id, message_id, recipient, subject, body, created_at, "
        "next_attempt_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    s.bind(1, m.id).bind(2, m.message_id).bind(3, m.recipient).bind(4, m.subject).bind(5, m.body);
    s.bind(6, now).bind(7, now).run();
}

// Token families are marked and kept, and one revoked earlier keeps its first time; browser
// sessions are deleted outright. Call it inside the write that changes the account, so that both
// take effect together.
void end_sign_ins(connection& c, const std::string& user_id, int64_t now) {
    auto f = c.prepare("UPDATE token_families SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL");
    f.bind(1, now).bind(2, user_id).run();
    auto s = c.prepare("DELETE FROM browser_sessions WHERE user_id = ?");
    s.bind(1, user_id).run();
}

}  // namespace

// Returns false with nothing changed when the username is taken.
bool sqlite_account_store::update_profile(const std::string& user_id, const profile_update& p) {
    return m_db.write([&](connection& c) {
        if (login_taken(c, p.username, user_id)) return false;
        auto s = c.prepare("UPDATE users SET first_name = ?, last_name = ?, username = ? WHERE id = ?");
        s.bind(1, p.first_name).bind(2, p.last_name).bind(3, p.username).bind(4, user_id).run();
        // Country and number are stored as a pair. If either is empty both old values stay, so
        // this method cannot clear them.
        if (!p.country_id.empty() && !p.phone_number.empty()) {
            auto ph = c.prepare("UPDATE users SET country_id = ?, phone_number = ? WHERE id = ?");
            ph.bind(1, p.country_id).bind(2, p.phone_number).bind(3, user_id).run();
        }
        return true;
    });
}

// An unknown user gives an empty contact, not an error.
account_contact sqlite_account_store::contact_of(const std::string& user_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare("SELECT phone_number, country_id FROM users WHERE id = ?");
        s.bind(1, user_id);
        return s.step() ? account_contact{s.text(0), s.text(1)} : account_contact{};
    });
}

void sqlite_account_store::set_avatar_url(const std::string& user_id, const std::string& url) {
    m_db.write([&](connection& c) {
        c.prepare("UPDATE users SET avatar_url = ? WHERE id = ?").bind(1, url).bind(2, user_id).run();
    });
}

std::vector<std::string> sqlite_account_store::owned_workspace_names(const std::string& user_id) {
    return m_db.read([&](connection& c) {
        std::vector<std::string> names;
        auto s = c.prepare("SELECT name FROM workspaces WHERE owner_user_id = ? ORDER BY name");
        s.bind(1, user_id);
        while (s.step()) names.push_back(s.text(0));
        return names;
    });
}

// purge_after is the time from which purge_closed_accounts may empty the row; until that has
// happened reopen_account can undo the closing. The sign-ins ended here stay ended after a
// reopening.
void sqlite_account_store::close_account(const std::string& user_id, int64_t now, int64_t purge_after) {
    m_db.write([&](connection& c) {
        auto s = c.prepare("UPDATE users SET closed_at = ?, purge_after = ? WHERE id = ?");
        s.bind(1, now).bind(2, purge_after).bind(3, user_id).run();
        end_sign_ins(c, user_id, now);
    });
}

// An open account has no purge_after, and a purged one has lost it, so both match no row and give
// false.
bool sqlite_account_store::reopen_account(const std::string& user_id) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE users SET closed_at = NULL, purge_after = NULL WHERE id = ? AND purge_after IS NOT NULL");
        s.bind(1, user_id).run();
        return s.changes() > 0;
    });
}

// Returns how many accounts were emptied. An account is due from the very second of purge_after:
// 1000 is picked up when now is 1000.
int sqlite_account_store::purge_closed_accounts(int64_t now) {
    return m_db.write([&](connection& c) {
        std::vector<std::string> due;
        auto q = c.prepare("SELECT id FROM users WHERE purge_after IS NOT NULL AND purge_after <= ?");
        // The ids are gathered before the first update, so the table is not changed while it is
        // being read.
        q.bind(1, now);
        while (q.step()) due.push_back(q.text(0));
        // The id in the replacement email and username keeps purged rows distinct, and the old
        // values become free for a new account. Clearing purge_after keeps the next run from
        // picking the row again, while closed_at stays set.
        for (const auto& id : due) {
            // The row stays so that tickets and messages keep their author; nothing personal is left
            // in it, and no password can match the emptied hash.
            auto u = c.prepare(
                "UPDATE users SET email = 'deleted-' || id || '@deleted.invalid', username = 'deleted-' || "
                "id, "
                "first_name = 'Deleted', last_name = 'user', avatar_url = '', password_hash = '', "
                "phone_number = '', country_id = '', purge_after = NULL WHERE id = ?");
            u.bind(1, id).run();
            // Memberships go here and not at closing, so a reopened account still has them.
            for (const char* sql : {"DELETE FROM memberships WHERE user_id = ?",
                                    "DELETE FROM browser_sessions WHERE user_id = ?"}) {
                c.prepare(sql).bind(1, id).run();
            }
        }
        return static_cast<int>(due.size());
    });
}

// change_email opens its own write, which joins this one, so the new address and the cleared flag
// are committed together. Without clearing it, the old address's verification would pass to the
// new one.
bool sqlite_account_store::replace_email(const std::string& user_id, const std::string& email) {
    return m_db.write([&](connection& c) {
        if (!change_email(user_id, email)) return false;
        c.prepare("UPDATE users SET email_verified = 0 WHERE id = ?").bind(1, user_id).run();
        return true;
    });
}

// No sign-in is spared, not even the one the change was made from.
void sqlite_account_store::change_password(const std::string& user_id, const std::string& hash, int64_t now) {
    m_db.write([&](connection& c) {
        c.prepare("UPDATE users SET password_hash = ? WHERE id = ?").bind(1, hash).bind(2, user_id).run();
        end_sign_ins(c, user_id, now);
    });
}

// Both values are checked against both columns, and false means nothing was inserted.
bool sqlite_account_store::create_unverified(const new_account& a, int64_t now) {
    return m_db.write([&](connection& c) {
        if (login_taken(c, a.user.email, "") || login_taken(c, a.user.username, "")) return false;
        auto s = c.prepare(
            "INSERT INTO users (id, email, username, first_name, last_name, avatar_url, password_hash, "
            "created_at, email_verified, phone_number, country_id) VALUES (?, ?, ?, ?, ?, '', ?, ?, 0, ?, "
            "?)");
        // Eleven columns take nine binds: avatar_url and email_verified are literals in the SQL,
        // so the hash is number 6 and the phone number 8.
        s.bind(1, a.user.id).bind(2, a.user.email).bind(3, a.user.username).bind(4, a.user.first_name);
        s.bind(5, a.user.last_name).bind(6, a.user.password_hash).bind(7, now).bind(8, a.phone_number);
        s.bind(9, a.country_id).run();
        return true;
    });
}

// An unknown user counts as not verified.
bool sqlite_account_store::is_verified(const std::string& user_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare("SELECT email_verified FROM users WHERE id = ?");
        s.bind(1, user_id);
        return s.step() && s.integer(0) != 0;
    });
}

void sqlite_account_store::mark_verified(const std::string& user_id) {
    m_db.write([&](connection& c) {
        auto s = c.prepare("UPDATE users SET email_verified = 1 WHERE id = ?");
        s.bind(1, user_id).run();
    });
}

// Leaves email_verified as it was; replace_email is the variant that clears it. False means the
// address is another user's email or username.
bool sqlite_account_store::change_email(const std::string& user_id, const std::string& email) {
    return m_db.write([&](connection& c) {
        if (login_taken(c, email, user_id)) return false;
        auto s = c.prepare("UPDATE users SET email = ? WHERE id = ?");
        s.bind(1, email).bind(2, user_id).run();
        return true;
    });
}

// The limits are checked before anything is logged, stored or queued, so a refused request does
// not count as a send and the earlier code stays usable.
code_send sqlite_account_store::issue_code(const std::string& address_key, const std::string& purpose,
                                           const std::string& code_hash, int64_t expires_at,
                                           const std::optional<mail_message>& mail, const code_limits& limits,
                                           int64_t now) {
    return m_db.write([&](connection& c) {
        // Sends older than the hour and codes long expired no longer count for anything.
        c.prepare("DELETE FROM address_code_sends WHERE sent_at <= ?").bind(1, now - 3600).run();
        // A code stays for an hour past its expiry, so that use_code can answer expired in that
        // time.
        c.prepare("DELETE FROM address_codes WHERE expires_at <= ?").bind(1, now - 3600).run();
        // The sweep above leaves one hour of sends, so COUNT needs no time condition. Sends at
        // sign-up count towards the hourly limit but not towards the gap, so a first resend need
        // not wait for them.
        auto q = c.prepare(
            "SELECT MAX(CASE WHEN at_sign_up = 0 THEN sent_at END), COUNT(*) FROM address_code_sends "
            "WHERE address_key = ? AND purpose = ?");
        q.bind(1, address_key).bind(2, purpose);
        q.step();
        // MAX is NULL when no send qualifies, and then there is no gap to keep. With min_gap 60
        // and a send at 1000, 1059 is too soon and 1060 passes. With per_hour 5, the sixth send
        // within the hour is refused.
        if (!q.is_null(0) && now - q.integer(0) < limits.min_gap) return code_send::too_soon;
        if (q.integer(1) >= limits.per_hour) return code_send::too_many;
        auto log = c.prepare(
            "INSERT INTO address_code_sends (address_key, purpose, sent_at, at_sign_up) VALUES (?, ?, ?, ?)");
        log.bind(1, address_key).bind(2, purpose).bind(3, now).bind(4, limits.initial ? 1 : 0).run();
        // One row exists per address and purpose: a new code replaces the old one, which stops
        // working, and the wrong tries start again from zero. It also takes over a row that
        // use_code made without a code.
        auto s = c.prepare(
            "INSERT INTO address_codes (address_key, purpose, code_hash, expires_at, wrong_tries) "
            "VALUES (?, ?, ?, ?, 0) ON CONFLICT (address_key, purpose) DO UPDATE SET "
            "code_hash = excluded.code_hash, expires_at = excluded.expires_at, wrong_tries = 0");
        s.bind(1, address_key).bind(2, purpose).bind(3, code_hash).bind(4, expires_at).run();
        if (mail) insert_mail(c, *mail, now);
        return code_send::sent;
    });
}

// The checks run in a fixed order: no row, too many wrong tries, expired, then the comparison.
// With max_wrong 5, the sixth try after five wrong ones is exhausted even if its code is right.
code_check sqlite_account_store::use_code(const std::string& address_key, const std::string& purpose,
                                          const std::string& code_hash, int64_t now, int64_t max_wrong,
                                          int64_t ttl) {
    return m_db.write([&](connection& c) {
        auto q = c.prepare(
            "SELECT code_hash, expires_at, wrong_tries FROM address_codes WHERE address_key = ? AND purpose "
            "= ?");
        q.bind(1, address_key).bind(2, purpose);
        if (!q.step()) {
            // Tries where no code was sent count too, as they would against a code: after the
            // same number of them the answer changes the same way for any address.
            auto d = c.prepare(
                "INSERT INTO address_codes (address_key, purpose, code_hash, expires_at, wrong_tries) "
                "VALUES (?, ?, '', ?, 1)");
            // The row starts at one wrong try. With max_wrong 3, three tries answer none and the
            // fourth exhausted, just where a real code would change its answer.
            d.bind(1, address_key).bind(2, purpose).bind(3, now + ttl).run();
            return code_check::none;
        }
        std::string stored = q.text(0);
        int64_t expires_at = q.integer(1), wrong = q.integer(2);
        if (wrong >= max_wrong) return code_check::exhausted;
        if (now >= expires_at) return code_check::expired;
        // An empty stored hash marks a row without a code, so it is tested first and cannot match
        // even an empty code_hash.
        if (stored.empty() || stored != code_hash) {
            auto u = c.prepare(
                "UPDATE address_codes SET wrong_tries = wrong_tries + 1 WHERE address_key = ? AND purpose = "
                "?");
            // The failure is reported by returning, not by throwing, because an exception would
            // roll the count back.
            u.bind(1, address_key).bind(2, purpose).run();
            return stored.empty() ? code_check::none : code_check::wrong;
        }
        // Deleting the row in the unit that checked it makes the code good for one use.
        auto d = c.prepare("DELETE FROM address_codes WHERE address_key = ? AND purpose = ?");
        d.bind(1, address_key).bind(2, purpose).run();
        return code_check::accepted;
    });
}

// The refresh token names its family and the family names the user, which is how end_sign_ins can
// revoke by user. Both rows are written together, so neither is left without the other.
void sqlite_account_store::start_sign_in(const new_sign_in& n) {
    m_db.write([&](connection& c) {
        auto f =
            c.prepare("INSERT INTO token_families (id, user_id, client_id, created_at) VALUES (?, ?, ?, ?)");
        f.bind(1, n.family_id).bind(2, n.user_id).bind(3, n.client_id).bind(4, n.now).run();
        auto t = c.prepare(
            "INSERT INTO refresh_tokens (token_hash, family_id, issued_at, expires_at) VALUES (?, ?, ?, ?)");
        t.bind(1, n.refresh_hash).bind(2, n.family_id).bind(3, n.now).bind(4, n.expires_at).run();
    });
}

// Unlike change_password this also marks the email as verified, so call it only when the user has
// shown control of that address.
void sqlite_account_store::reset_password(const std::string& user_id, const std::string& hash, int64_t now) {
    m_db.write([&](connection& c) {
        auto p = c.prepare("UPDATE users SET password_hash = ?, email_verified = 1 WHERE id = ?");
        p.bind(1, hash).bind(2, user_id).run();
        end_sign_ins(c, user_id, now);
    });
}

void sqlite_account_store::enqueue_mail(const mail_message& mail, int64_t now) {
    m_db.write([&](connection& c) { insert_mail(c, mail, now); });
}

// Longest due first. Reading claims nothing: a message comes back on the next call until it is
// marked sent or failed. The columns are selected in the order of mail_message's fields, which are
// filled by position.
std::vector<mail_message> sqlite_account_store::due_mail(int64_t now, int limit) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT id, message_id, recipient, subject, body, attempts FROM mail_queue "
            "WHERE sent_at IS NULL AND next_attempt_at <= ? ORDER BY next_attempt_at LIMIT ?");
        s.bind(1, now).bind(2, limit);
        std::vector<mail_message> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5)});
        return out;
    });
}

// Setting sent_at takes the message out of due_mail, and its body is emptied while the row stays.
// The successful attempt is counted too.
void sqlite_account_store::mark_mail_sent(const std::string& id, int64_t now) {
    m_db.write([&](connection& c) {
        auto s =
            c.prepare("UPDATE mail_queue SET sent_at = ?, body = '', attempts = attempts + 1 WHERE id = ?");
        s.bind(1, now).bind(2, id).run();
    });
}

// sent_at stays NULL, so due_mail returns the message again from next_attempt_at on. No number of
// attempts ends this here; the caller sets the pace.
void sqlite_account_store::mark_mail_failed(const std::string& id, int64_t next_attempt_at,
                                            const std::string& error) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE mail_queue SET attempts = attempts + 1, next_attempt_at = ?, last_error = ? WHERE id = "
            "?");
        s.bind(1, next_attempt_at).bind(2, error).bind(3, id).run();
    });
}

// A second save replaces all three values, empty ones included, so pass the whole profile. The
// address is stored as given, without being parsed.
void sqlite_account_store::save_workspace_profile(const std::string& workspace_id, const std::string& email,
                                                  const std::string& phone_number,
                                                  const std::string& address_json) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO workspace_profiles (workspace_id, email, phone_number, address) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (workspace_id) DO UPDATE SET email = excluded.email, phone_number = "
            "excluded.phone_number, address = excluded.address");
        s.bind(1, workspace_id).bind(2, email).bind(3, phone_number).bind(4, address_json).run();
    });
}

}  // namespace quelt::sqlite
