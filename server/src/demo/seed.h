#pragma once

#include <string>

#include "app/services.h"

namespace quelt {

// The business phone number id routed to the demo workspace.
inline constexpr const char* demo_phone_number_id = "105550000000001";

// Ids of the seeded records, for the areas that add their own demo data on top.
struct demo_ids {
    std::string demo_workspace;
    std::string northwind_workspace;
    std::string admin_user;
    std::string agent_users[2];
    std::string northwind_owner;
};

// Seeds the demo workspaces once; on every start, sets the demo users' password to `password`.
void seed_demo(services& svc, const std::string& password);

// Areas' demo seeders, run once right after the core records exist (see demo/seed.cpp).
void seed_demo_contacts(services& svc, const demo_ids& ids);
// Statuses in both workspaces; SLA policies and tickets with conversations in the demo one.
void seed_demo_tickets(services& svc, const demo_ids& ids);
// Products and a few articles, public and internal, English and Arabic, in the demo workspace.
void seed_demo_knowledge(services& svc, const demo_ids& ids);

}  // namespace quelt
