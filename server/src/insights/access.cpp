/*
 * Decides from the request context whose figures a member sees and which days a report covers; a
 * lone `from` or `to` goes to period_of_window, which rejects it, and never falls back to `range`.
 */
#include "insights/access.h"

#include "app/guards.h"
#include "storage/storage.h"

namespace quelt::insights {

bool sees_whole_workspace(context& ctx) { return permitted(ctx, "insights", "read"); }

http::outcome<period> requested_period(context& ctx) {
    auto zone = ctx.svc.store.workflow().ticket_settings(ctx.workspace->id).time_zone;
    auto from = ctx.req.query_value("from"), to = ctx.req.query_value("to");
    if (from || to) return period_of_window(from, to, zone);
    return period_of_range(ctx.req.query_value("range"), zone, ctx.now());
}

}  // namespace quelt::insights
