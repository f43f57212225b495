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
    int64_t min_gap = 60;   // seconds between two sends to one account
    int64_t per_hour = 10;  // sends to one account within an hour
    bool initial = false;   // the sign-up code: not counted against the gap before a resend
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

    // Replaces the account's code of `purpose` and queues its mail in one transaction, within the limits.
    virtual code_send issue_code(const std::string& user_id, const std::string& purpose,
                                 const std::string& code_hash, int64_t expires_at, const mail_message& mail,
                                 const code_limits& limits, int64_t now) = 0;
    // A wrong code counts against the code; an accepted one is spent.
    virtual code_check use_code(const std::string& user_id, const std::string& purpose,
                                const std::string& code_hash, int64_t now, int64_t max_wrong) = 0;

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
