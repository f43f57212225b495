#pragma once

#include <string>
#include <string_view>

namespace quelt {

enum class guard {
    none,
    // A valid access or workspace token.
    user,
    // Also a workspace the user belongs to: the {wid} path parameter, else the organization_id
    // query, else the workspace token's org_id. A token of another workspace is refused (403).
    workspace,
    // Also a member of the workspace that holds the {ticket_id} path parameter's ticket.
    ticket,
};

// What a route needs, stated where it is registered. There is no default and no conversion from a
// bare guard, so a registration without one does not compile; `quelt-server routes` lists them all.
struct access {
    guard g;
    std::string_view resource;  // empty: nothing beyond the guard
    std::string_view action;

    bool needs_permission() const { return !resource.empty(); }
    std::string permission() const { return std::string(resource) + ":" + std::string(action); }
};

// A member whose role holds the permission; the workspace's owner holds every one.
constexpr access need(std::string_view resource, std::string_view action) {
    return {guard::workspace, resource, action};
}
// The same, in the workspace of the {ticket_id} path parameter's ticket.
constexpr access need_on_ticket(std::string_view resource, std::string_view action) {
    return {guard::ticket, resource, action};
}

namespace allow {
// No token: sign-in and sign-up, public pictures, webhooks that check their own signature.
inline constexpr access anyone{guard::none, {}, {}};
// A signed-in user acting on their own records, or on a workspace the handler checks itself.
inline constexpr access signed_in{guard::user, {}, {}};
// Any member, for what is the member's own (their notifications, their permissions).
inline constexpr access member{guard::workspace, {}, {}};
}  // namespace allow

}  // namespace quelt
