#pragma once

#include <string>
#include <vector>

#include "app/services.h"

namespace quelt::accounts {

struct workspace_roles {
    std::string admin;
    std::string agent;
};

// The workspace with its Administrator and Agent roles.
workspace_roles create_workspace_with_roles(services& svc, const workspace_record& workspace);
// Open, In Progress, Waiting for Customer, Resolved, Closed; returns their ids in that order.
std::vector<std::string> create_default_statuses(services& svc, const std::string& workspace_id);
// One response/resolution policy per priority.
void create_default_sla_policies(services& svc, const std::string& workspace_id);

}  // namespace quelt::accounts
