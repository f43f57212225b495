/*
 * Sets up the demo accounts and workspaces, and refreshes them on later starts. seed_demo hashes
 * the password, then looks for the workspace nick "demo": if it is missing, seed_core creates
 * users, workspaces, memberships and the areas' records in that order, each step using ids from
 * the one before. Otherwise just the password hashes are replaced. The channel setup follows in
 * both cases.
 */
#include "demo/seed.h"

#include <stdexcept>

#include "accounts/workspace_setup.h"
#include "auth/crypto.h"
#include "auth/passwords.h"

namespace quelt {
namespace {

struct demo_user {
    const char* email;
    const char* username;
    const char* first_name;
    const char* last_name;
};

// These addresses are also the keys by which later starts find the accounts, so an account stored
// under a different address is skipped.
const demo_user admin{"admin@demo.test", "admin", "Ada", "Admin"};
const demo_user agents[] = {{"agent1@demo.test", "agent1", "Alan", "Archer"},
                            {"agent2@demo.test", "agent2", "Grace", "Hopper"}};
const demo_user northwind_owner{"owner@northwind.test", "northwind", "Nora", "Winters"};

// The caller hashes once and passes the same hash for each user. The id is made here and returned
// for use as owner or member.
std::string create_user(services& svc, const demo_user& u, const std::string& hash) {
    user_record record{new_uuid(), u.email, u.username, u.first_name, u.last_name, "", hash};
    svc.store.auth().create_user(record, svc.now());
    return record.id;
}

// Returns the Administrator and Agent role ids of a new workspace.
std::pair<std::string, std::string> create_workspace(services& svc, const std::string& id, const char* nick,
                                                     const char* name, const std::string& owner) {
    auto roles = accounts::create_workspace_with_roles(svc, {id, nick, name, "", svc.config.app_id, owner});
    return {roles.admin, roles.agent};
}

void seed_core(services& svc, const std::string& hash) {
    demo_ids ids;
    ids.admin_user = create_user(svc, admin, hash);
    // The bound must match both agents and demo_ids::agent_users.
    for (int i = 0; i < 2; ++i) ids.agent_users[i] = create_user(svc, agents[i], hash);
    ids.northwind_owner = create_user(svc, northwind_owner, hash);

    ids.demo_workspace = new_uuid();
    auto [demo_admin, demo_agent] =
        create_workspace(svc, ids.demo_workspace, "demo", "Demo Support", ids.admin_user);
    auto& ws = svc.store.workspaces();
    // The owner was already named when the workspace was created, and is also added here as a
    // member with the admin role.
    ws.add_member(ids.demo_workspace, ids.admin_user, demo_admin, svc.now());
    for (const auto& agent : ids.agent_users) ws.add_member(ids.demo_workspace, agent, demo_agent, svc.now());

    ids.northwind_workspace = new_uuid();
    auto northwind_roles =
        create_workspace(svc, ids.northwind_workspace, "northwind", "Northwind Traders", ids.northwind_owner);
    ws.add_member(ids.northwind_workspace, ids.northwind_owner, northwind_roles.first, svc.now());
    // One demo agent also works for Northwind, so the demo has someone who switches workspaces.
    ws.add_member(ids.northwind_workspace, ids.agent_users[1], northwind_roles.second, svc.now());

    // Areas with demo records add their seeder here.
    seed_demo_contacts(svc, ids);
    seed_demo_tickets(svc, ids);
    seed_demo_knowledge(svc, ids);
}

}  // namespace

// The demo admin runs this server, so manages its WhatsApp webhook; the demo business number (the one
// tools/customer writes from) reaches the demo workspace.
void seed_demo_channel(services& svc) {
    // Looks both records up instead of taking demo_ids, which exist just during the first seeding.
    // If either is missing, nothing is set.
    auto admin_user = svc.store.auth().find_user_by_login(admin.email);
    auto ws = svc.store.workspaces().find_workspace_by_nick("demo");
    if (!admin_user || !ws) return;
    svc.store.channel().add_platform_operator(admin_user->id, svc.now());
    svc.store.channel().set_route(demo_phone_number_id, ws->id, svc.now());
}

void seed_demo(services& svc, const std::string& password) {
    // Hashing comes first, so a failure throws before anything is written.
    auto hash = hash_password(password);
    if (!hash) throw std::runtime_error("cannot hash the demo password");
    auto& auth = svc.store.auth();
    if (!svc.store.workspaces().find_workspace_by_nick("demo")) {
        seed_core(svc, *hash);
    } else {
        for (const auto* u : {&admin, &agents[0], &agents[1], &northwind_owner}) {
            // A demo user that is no longer found is passed over, not created again.
            if (auto found = auth.find_user_by_login(u->email)) auth.set_password_hash(found->id, *hash);
        }
    }
    seed_demo_channel(svc);
}

}  // namespace quelt
