#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

// A member of a workspace's staff as the agent directory shows it; `id` is the member's user id,
// the same id tickets are assigned to.
struct agent_record {
    std::string id;
    std::string email;
    std::string username;
    std::string name;
    std::optional<std::string> role_id;
    std::optional<std::string> role_name;
    bool is_owner = false;
};

struct agent_page {
    std::vector<agent_record> items;
    int64_t total = 0;
};

class team_store {
public:
    virtual ~team_store() = default;
    // Members whose name, username or e-mail holds `search` (all when empty), by name.
    virtual agent_page list_agents(const std::string& workspace_id, const std::string& search, int page,
                                   int limit) = 0;
};

}  // namespace quelt
