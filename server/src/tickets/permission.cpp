/*
 * Decides whether the caller may act: an owner passes before the store is asked, others need one
 * stored pair matching both resource and action exactly, and refuse_unless returns nothing to mean
 * go on.
 */
#include "tickets/permission.h"

namespace quelt::tickets {

bool allowed(context& ctx, const char* resource, const char* action) {
    if (ctx.membership->is_owner) return true;
    for (const auto& p :
         ctx.svc.store.workspaces().member_permissions(ctx.workspace->id, ctx.user->user_id)) {
        if (p.resource == resource && p.action == action) return true;
    }
    return false;
}

std::optional<http::response> refuse_unless(context& ctx, const char* resource, const char* action) {
    if (allowed(ctx, resource, action)) return std::nullopt;
    return http::error_response(403, "You do not have permission to do this");
}

}  // namespace quelt::tickets
