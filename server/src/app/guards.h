#pragma once

#include "app/context.h"

namespace quelt {

// Bearer token → identity: 401 when missing, malformed, badly signed or expired.
http::outcome<identity> resolve_user(const http::request& req, services& svc);
// Fills ctx.workspace and ctx.membership, or refuses (403 foreign token or non-member, 404 unknown).
http::outcome<bool> resolve_workspace(context& ctx);

}  // namespace quelt
