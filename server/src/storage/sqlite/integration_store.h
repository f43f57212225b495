/*
 * Declares a token store that runs its SQL through one shared database reference, next to lookups
 * of contacts by phone digits and of tickets by contact or number. The store doesn't own the
 * database, which has to outlive it. Token listing, scope changes, revoking and the contact and
 * ticket lookups take a workspace id, while find_by_prefix and record_use work without one, so
 * their callers can't rely on a workspace argument to narrow the result.
 */
#pragma once

#include "storage/integration_store.h"
#include "storage/sqlite/database.h"

namespace quelt::sqlite {

class sqlite_integration_store final : public integration_store {
public:
    explicit sqlite_integration_store(database& db) : m_db(db) {}
    void create_token(const api_token_record& token) override;
    std::vector<api_token_record> list_tokens(const std::string& workspace_id) override;
    std::optional<api_token_record> find_by_prefix(const std::string& prefix) override;
    bool set_scopes(const std::string& workspace_id, const std::string& id,
                    const std::vector<std::string>& scopes) override;
    bool revoke(const std::string& workspace_id, const std::string& id, int64_t now) override;
    void record_use(const std::string& id, const std::string& scope, int64_t now) override;
    std::vector<std::string> contacts_with_phone(const std::string& workspace_id,
                                                 const std::string& digits) override;
    std::vector<std::string> pending_tickets_of(const std::string& workspace_id,
                                                const std::vector<std::string>& contact_ids,
                                                int limit) override;
    std::optional<std::string> ticket_by_number(const std::string& workspace_id,
                                                const std::string& ticket_number) override;

private:
    database& m_db;
};

}  // namespace quelt::sqlite
