#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

struct seen_scope {
    std::string scope;
    int64_t last_seen_at = 0;
};

struct api_token_record {
    std::string id;
    std::string workspace_id;
    std::string name;
    std::string prefix;
    std::string digest;  // hex SHA-256 of the whole token text
    std::string owner_user_id;
    std::optional<std::vector<std::string>> scopes;  // none: not chosen yet
    int64_t created_at = 0;
    std::optional<int64_t> last_used_at;
    std::optional<int64_t> revoked_at;
    std::vector<seen_scope> seen;  // newest first; filled by list_tokens only
};

// API tokens of outside software, what the service has seen them use, and the look-ups only the
// public interface makes.
class integration_store {
public:
    virtual ~integration_store() = default;
    virtual void create_token(const api_token_record& token) = 0;
    virtual std::vector<api_token_record> list_tokens(const std::string& workspace_id) = 0;
    virtual std::optional<api_token_record> find_by_prefix(const std::string& prefix) = 0;
    // False when the workspace has no such token, or it is revoked.
    virtual bool set_scopes(const std::string& workspace_id, const std::string& id,
                            const std::vector<std::string>& scopes) = 0;
    virtual bool revoke(const std::string& workspace_id, const std::string& id, int64_t now) = 0;
    virtual void record_use(const std::string& id, const std::string& scope, int64_t now) = 0;

    // Contacts of any type with a phone number of these digits.
    virtual std::vector<std::string> contacts_with_phone(const std::string& workspace_id,
                                                         const std::string& digits) = 0;
    // Tickets not Resolved or Closed whose requester or customer is one of the contacts, newest first.
    virtual std::vector<std::string> pending_tickets_of(const std::string& workspace_id,
                                                        const std::vector<std::string>& contact_ids,
                                                        int limit) = 0;
    virtual std::optional<std::string> ticket_by_number(const std::string& workspace_id,
                                                        const std::string& ticket_number) = 0;
};

}  // namespace quelt
