/*
 * Fills the router with the health check and then the routes of each area, by handing the same
 * router to one registration function after another.
 */
#include "app/routes.h"

#include "accounts/routes.h"
#include "admin/routes.h"
#include "auth/routes.h"
#include "channel/routes.h"
#include "chat/routes.h"
#include "directory/routes.h"
#include "events/routes.h"
#include "files/usage_routes.h"
#include "insights/routes.h"
#include "integrations/routes.h"
#include "notifications/routes.h"
#include "projects/routes.h"
#include "team/routes.h"
#include "tickets/routes.h"
#include "updates/routes.h"

namespace quelt {

void register_all_routes(router& r) {
    // The handler ignores its context, so a 200 shows that the server answers requests, not that
    // storage or any other service works.
    r.get("/api/health", allow::anyone, [](context&) {
        return http::json_response(200, {{"status", "ok"}});
    });
    auth::register_routes(r);
    accounts::register_routes(r);
    admin::register_routes(r);
    directory::register_routes(r);
    tickets::register_routes(r);
    insights::register_routes(r);
    updates::register_routes(r);
    notifications::register_routes(r);
    events::register_routes(r);
    channel::register_routes(r);
    files::register_usage_routes(r);
    team::register_routes(r);
    projects::register_routes(r);
    chat::register_routes(r);
    integrations::register_routes(r);
}

}  // namespace quelt
