#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "auth/refresh_rules.h"

namespace quelt {

struct user_record {
    std::string id;
    std::string email;
    std::string username;
    std::string first_name;
    std::string last_name;
    std::string avatar_url;
    std::string password_hash;
};

struct auth_code_record {
    std::string code_hash;
    std::string client_id;
    std::string redirect_uri;
    std::string code_challenge;
    std::string scope;
    std::string user_id;
    int64_t expires_at = 0;
};

// What happened to a code presented at the token endpoint.
struct code_redemption {
    enum class kind { redeemed, refused, unknown, already_used } result = kind::unknown;
    auth_code_record code;
};

struct new_sign_in {
    std::string family_id;
    std::string user_id;
    std::string client_id;
    std::string refresh_hash;
    int64_t now = 0;
    int64_t expires_at = 0;
};

// Accounts, authorization codes, refresh-token families and browser sessions.
class auth_store {
public:
    virtual ~auth_store() = default;

    virtual std::optional<user_record> find_user(const std::string& id) = 0;
    // By e-mail address or username, ignoring letter case.
    virtual std::optional<user_record> find_user_by_login(const std::string& login) = 0;
    virtual void create_user(const user_record& user, int64_t now) = 0;
    virtual void set_password_hash(const std::string& user_id, const std::string& hash) = 0;

    virtual void save_auth_code(const auth_code_record& code) = 0;
    // Marks the code used and, in the same transaction, starts the sign-in `decide` returns for it
    // (none when it returns nullopt: the code is spent all the same). Two redemptions of one code
    // never both win, and a replay revokes the sign-in the code produced, since the code may have leaked.
    using sign_in_decision = std::function<std::optional<new_sign_in>(const auth_code_record&)>;
    virtual code_redemption redeem_auth_code(const std::string& code_hash, int64_t now,
                                             const sign_in_decision& decide) = 0;

    virtual refresh_outcome rotate_refresh_token(const std::string& old_hash, const std::string& new_hash,
                                                 const refresh_policy& policy, int64_t now) = 0;
    // Revokes the whole sign-in the token belongs to; unknown tokens are ignored.
    virtual void revoke_refresh_token(const std::string& token_hash, int64_t now) = 0;

    virtual void create_browser_session(const std::string& session_hash, const std::string& user_id,
                                        int64_t expires_at) = 0;
    virtual std::optional<std::string> browser_session_user(const std::string& session_hash, int64_t now) = 0;
    virtual void delete_browser_session(const std::string& session_hash) = 0;
};

}  // namespace quelt
