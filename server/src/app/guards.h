#pragma once

#include "app/context.h"

namespace quelt {

// Bearer token → identity: 401 when missing, malformed, badly signed or expired.
http::outcome<identity> resolve_user(const http::request& req, services& svc);
// Fills ctx.workspace and ctx.membership, or refuses (403 foreign token or non-member, 404 unknown).
http::outcome<bool> resolve_workspace(context& ctx);
// The same for the workspace of a ticket (400 malformed id, 404 unknown ticket).
http::outcome<bool> resolve_ticket_workspace(context& ctx, const std::string& raw_ticket_id);
// Whether the member in ctx holds the permission; the owner holds every one.
bool permitted(const context& ctx, std::string_view resource, std::string_view action);
// The 403 every missing permission answers with.
http::http_error missing_permission(std::string_view resource, std::string_view action);

}  // namespace quelt
