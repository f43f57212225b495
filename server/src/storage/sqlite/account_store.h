/*
 * Declares the SQLite version of the account_store interface, covering sign-up and verification,
 * email and password changes, one-time codes, sign-ins, account closing and a queue of outgoing
 * mail. All methods work through one shared database reference, so the object itself holds no
 * account state. Methods that depend on the current time receive it as now from the caller.
 */
#pragma once

#include "storage/account_store.h"
#include "storage/sqlite/database.h"

namespace quelt::sqlite {

class sqlite_account_store final : public account_store {
public:
    // The database is borrowed, so it has to outlive this store.
    explicit sqlite_account_store(database& db) : m_db(db) {}
    bool create_unverified(const new_account& account, int64_t now) override;
    bool is_verified(const std::string& user_id) override;
    void mark_verified(const std::string& user_id) override;
    bool change_email(const std::string& user_id, const std::string& email) override;
    bool update_profile(const std::string& user_id, const profile_update& update) override;
    account_contact contact_of(const std::string& user_id) override;
    void set_avatar_url(const std::string& user_id, const std::string& url) override;
    std::vector<std::string> owned_workspace_names(const std::string& user_id) override;
    // The purge moment is passed in per account here, while purge_closed_accounts gets only now
    // and no retention period.
    void close_account(const std::string& user_id, int64_t now, int64_t purge_after) override;
    bool reopen_account(const std::string& user_id) override;
    int purge_closed_accounts(int64_t now) override;
    bool replace_email(const std::string& user_id, const std::string& email) override;
    void change_password(const std::string& user_id, const std::string& hash, int64_t now) override;
    code_send issue_code(const std::string& address_key, const std::string& purpose,
                         const std::string& code_hash, int64_t expires_at,
                         const std::optional<mail_message>& mail, const code_limits& limits,
                         int64_t now) override;
    code_check use_code(const std::string& address_key, const std::string& purpose,
                        const std::string& code_hash, int64_t now, int64_t max_wrong, int64_t ttl) override;
    void start_sign_in(const new_sign_in& sign_in) override;
    void reset_password(const std::string& user_id, const std::string& hash, int64_t now) override;
    void enqueue_mail(const mail_message& mail, int64_t now) override;
    std::vector<mail_message> due_mail(int64_t now, int limit) override;
    void mark_mail_sent(const std::string& id, int64_t now) override;
    // The caller works out the retry delay and passes the next attempt as an absolute time.
    void mark_mail_failed(const std::string& id, int64_t next_attempt_at, const std::string& error) override;
    void save_workspace_profile(const std::string& workspace_id, const std::string& email,
                                const std::string& phone_number, const std::string& address_json) override;

private:
    // A reference member also rules out assignment: one store stays with one database for life.
    database& m_db;
};

}  // namespace quelt::sqlite
