#include "insights/access.h"

#include "storage/storage.h"

namespace quelt::insights {

bool sees_whole_workspace(context& ctx) {
    if (ctx.membership->is_owner) return true;
    for (const auto& p :
         ctx.svc.store.workspaces().member_permissions(ctx.workspace->id, ctx.user->user_id)) {
        if (p.resource == "insights" && p.action == "read") return true;
    }
    return false;
}

}  // namespace quelt::insights
