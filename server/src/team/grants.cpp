/*
 * Works out which permissions the caller holds and whether that covers a list they want to hand
 * out.
 */
#include "team/grants.h"

#include <algorithm>

#include "storage/storage.h"

namespace quelt::team {

std::vector<std::string> held_permission_ids(context& ctx) {
    auto& ws = ctx.svc.store.workspaces();
    auto held = ctx.membership->is_owner ? ws.permission_catalogue()
                                         : ws.member_permissions(ctx.workspace->id, ctx.user->user_id);
    std::vector<std::string> ids;
    for (auto& p : held) ids.push_back(std::move(p.id));
    return ids;
}

// One id not held refuses the whole list; an empty list passes. The owner passes without a lookup,
// even with ids outside the catalogue.
bool may_grant(context& ctx, const std::vector<std::string>& ids) {
    if (ctx.membership->is_owner) return true;
    auto held = held_permission_ids(ctx);
    return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
        return std::find(held.begin(), held.end(), id) != held.end();
    });
}

}  // namespace quelt::team
