#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/auth_store.h"

namespace quelt {

struct mail_message {
    std::string id;
    std::string message_id;  // the same on every attempt, so a receiver can drop a repeat
    std::string recipient;
    std::string subject;
    std::string body;
    int64_t attempts = 0;
};

struct new_account {
    user_record user;
    std::string phone_number;
    std::string country_id;
};

struct code_limits {
    int64_t min_gap = 60;   // seconds between two sends of one purpose to one address
    int64_t per_hour = 10;  // sends of one purpose to one address within an hour
    bool initial = false;   // the sign-up code: not counted against the gap before a resend
};

struct profile_update {
    std::string first_name;
    std::string last_name;
    std::string username;
    std::string country_id;  // with phone_number, only when both are given
    std::string phone_number;
};

struct account_contact {
    std::string phone_number;
    std::string country_id;
};

enum class code_send { sent, too_soon, too_many };

enum class code_check { accepted, wrong, expired, exhausted, none };

// Sign-up, one-time codes, recovery and the mail queue that carries the codes.
class account_store {
public:
    virtual ~account_store() = default;

    // False when the e-mail or username is taken.
    virtual bool create_unverified(const new_account& account, int64_t now) = 0;
    virtual bool is_verified(const std::string& user_id) = 0;
    virtual void mark_verified(const std::string& user_id) = 0;
    // False when the new address belongs to another account.
    virtual bool change_email(const std::string& user_id, const std::string& email) = 0;

    // False when the username belongs to another account.
    virtual bool update_profile(const std::string& user_id, const profile_update& update) = 0;
    virtual account_contact contact_of(const std::string& user_id) = 0;
    virtual void set_avatar_url(const std::string& user_id, const std::string& url) = 0;
    // Sets a new address that must be confirmed again; false when another account has it.
    virtual bool replace_email(const std::string& user_id, const std::string& email) = 0;
    // Sets the password and ends every sign-in and browser session of the account.
    virtual void change_password(const std::string& user_id, const std::string& hash, int64_t now) = 0;

    // Names of the workspaces the account owns, which would be left without an owner.
    virtual std::vector<std::string> owned_workspace_names(const std::string& user_id) = 0;
    // Ends every sign-in and marks the account for erasure at purge_after.
    virtual void close_account(const std::string& user_id, int64_t now, int64_t purge_after) = 0;
    // A sign-in before the erasure takes the account back; true when it was closed.
    virtual bool reopen_account(const std::string& user_id) = 0;
    // Erases the personal data of the accounts whose time is up, and their memberships; what they
    // wrote stays, under the name "Deleted user". Returns how many were erased.
    virtual int purge_closed_accounts(int64_t now) = 0;

    // Codes are kept per address and purpose under `address_key`, a keyed digest of the address,
    // whether or not the address has an account. Replaces the code and queues its mail (none for an
    // address without an account) in one transaction, within the limits for that address and purpose.
    virtual code_send issue_code(const std::string& address_key, const std::string& purpose,
                                 const std::string& code_hash, int64_t expires_at,
                                 const std::optional<mail_message>& mail, const code_limits& limits,
                                 int64_t now) = 0;
    // A wrong code counts against the code; an accepted one is spent. A try where no code was sent
    // answers `none` and is counted the same way, against a placeholder lasting `ttl` seconds.
    virtual code_check use_code(const std::string& address_key, const std::string& purpose,
                                const std::string& code_hash, int64_t now, int64_t max_wrong,
                                int64_t ttl) = 0;

    virtual void start_sign_in(const new_sign_in& sign_in) = 0;
    // Sets the password and ends every sign-in and browser session of the account.
    virtual void reset_password(const std::string& user_id, const std::string& hash, int64_t now) = 0;

    virtual void enqueue_mail(const mail_message& mail, int64_t now) = 0;
    virtual std::vector<mail_message> due_mail(int64_t now, int limit) = 0;
    virtual void mark_mail_sent(const std::string& id, int64_t now) = 0;
    virtual void mark_mail_failed(const std::string& id, int64_t next_attempt_at,
                                  const std::string& error) = 0;

    virtual void save_workspace_profile(const std::string& workspace_id, const std::string& email,
                                        const std::string& phone_number, const std::string& address_json) = 0;
};

}  // namespace quelt
