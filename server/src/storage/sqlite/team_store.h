#pragma once

#include "storage/sqlite/database.h"
#include "storage/team_store.h"

namespace quelt::sqlite {

class sqlite_team_store final : public team_store {
public:
    explicit sqlite_team_store(database& db) : m_db(db) {}
    agent_page list_agents(const std::string& workspace_id, const std::string& search, int page,
                           int limit) override;

private:
    database& m_db;
};

}  // namespace quelt::sqlite
