/*
 * Fills a new workspace with what it starts from: two roles, five ticket statuses and four SLA
 * policies, taken from the tables below. The functions open no transaction of their own, so a
 * caller that wants all or nothing has to wrap them. The workspace row is stored by the role step,
 * which therefore goes before the other two.
 */
#include "accounts/workspace_setup.h"

#include "auth/crypto.h"

namespace quelt::accounts {
namespace {

// Passed to create_role in the same place as the catalogue ids of the Administrator role, so an
// entry here has to be the id of a permission.
const std::vector<std::string> agent_permissions = {
    "dashboard:read",      "ticket:create",  "ticket:read",  "ticket:update",  "ticket_status:read",
    "sla_policy:read",     "contact:create", "contact:read", "contact:update", "agent:read",
    "knowledge_base:read", "chat:create",    "chat:read",    "chat:update"};

struct status_seed {
    const char* name;
    int category;
};
const status_seed statuses[] = {
    {"Open", 0}, {"In Progress", 1}, {"Waiting for Customer", 2}, {"Resolved", 3}, {"Closed", 4}};

struct policy_seed {
    const char* name;
    int priority;
    int response;
    int resolution;
};
// Both limits shrink as the priority number rises: from 480 and 4320 at 0 to 15 and 240 at 3.
const policy_seed policies[] = {{"Low priority", 0, 480, 4320},
                                {"Standard", 1, 240, 1440},
                                {"High priority", 2, 60, 480},
                                {"Urgent", 3, 15, 240}};

std::vector<std::string> all_permission_ids(workspace_store& ws) {
    std::vector<std::string> ids;
    for (const auto& p : ws.permission_catalogue()) ids.push_back(p.id);
    return ids;
}

}  // namespace

workspace_roles create_workspace_with_roles(services& svc, const workspace_record& workspace) {
    auto& ws = svc.store.workspaces();
    ws.create_workspace(workspace, svc.now());
    workspace_roles roles{new_uuid(), new_uuid()};
    ws.create_role({roles.admin, workspace.id, "Administrator", "Everything in the workspace"},
                   all_permission_ids(ws), svc.now());
    ws.create_role({roles.agent, workspace.id, "Agent", "Works tickets and contacts"}, agent_permissions,
                   svc.now());
    return roles;
}

std::vector<std::string> create_default_statuses(services& svc, const std::string& workspace_id) {
    std::vector<std::string> ids;
    int order = 0;
    for (const auto& s : statuses) {
        // Order counts from 1 while category starts at 0, so "Open" gets order 1 and category 0,
        // "Closed" order 5 and category 4. Moving a row in the table changes its order, not its
        // category.
        ticket_status_record r{new_uuid(), workspace_id, s.name, ++order, s.category, 0};
        svc.store.tickets().create_status(r, svc.now());
        ids.push_back(r.id);
    }
    return ids;
}

void create_default_sla_policies(services& svc, const std::string& workspace_id) {
    for (const auto& p : policies) {
        svc.store.tickets().create_sla_policy(
            {new_uuid(), workspace_id, p.name, p.priority, p.response, p.resolution, 60, false}, svc.now());
    }
}

}  // namespace quelt::accounts
