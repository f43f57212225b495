/*
 * Answers the HTTP calls by which a signed-in user lists, marks and deletes notifications, passing
 * the user's id to the store each time. Calls on a whole workspace take it from ctx.workspace,
 * while calls on a single notification go through own_notification first, which settles both whose
 * it is and whether the token may reach it. Bad query values return early, before the store is
 * touched. Nothing is kept between requests.
 */
#include "notifications/routes.h"

#include <algorithm>
#include <cctype>

#include "app/paging.h"
#include "tickets/wire_values.h"

namespace quelt::notifications {
namespace {

using nlohmann::json;

notification_store& store(context& ctx) { return ctx.svc.store.notifications(); }

// read_at is present even while unread, as null, whereas ticket_id is left out when there is no
// ticket, so a client has to test the two differently.
json record_json(const notification_record& n) {
    json out = {{"id", n.id},
                {"title", n.title},
                {"body", n.body},
                {"type", n.type},
                {"created_at", tickets::iso_time(n.created_at)},
                {"read_at", n.read_at ? json(tickets::iso_time(*n.read_at)) : json()}};
    if (n.ticket_id) out["ticket_id"] = *n.ticket_id;
    return out;
}

// An absent or empty value counts as false, so "?unread=" equals no flag; other spellings such as
// "1" or "TRUE" give a 400.
http::outcome<bool> flag(const context& ctx, const char* name) {
    auto v = ctx.req.query_value(name);
    if (!v || v->empty() || *v == "false") return false;
    if (*v == "true") return true;
    return http::http_error{400, std::string(name) + " must be true or false"};
}

bool same_id(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    return a == b;
}

// The routes without a workspace in the address reach one notification of the signed-in user; a
// workspace token still only reaches its own workspace's.
http::outcome<notification_record> own_notification(context& ctx) {
    auto found = store(ctx).find_notification(ctx.param("notification_id"), ctx.user->user_id);
    if (!found) return http::http_error{404, "Notification not found"};
    // A user without org_id skips this check. Letter case is ignored, so "AB-1" and "ab-1" are the
    // same organization.
    if (ctx.user->org_id && !same_id(*ctx.user->org_id, found->workspace_id)) {
        return http::http_error{403, "Token belongs to another organization"};
    }
    return std::move(*found);
}

http::response done(const char* message) {
    return http::json_response(200, {{"success", true}, {"message", message}});
}

http::response list(context& ctx) {
    auto p = read_paging(ctx.req, 50);
    if (!p) return p.to_response();
    auto unread_only = flag(ctx, "unread");
    if (!unread_only) return unread_only.to_response();
    auto page =
        store(ctx).list_notifications(ctx.workspace->id, ctx.user->user_id, *unread_only, p->page, p->limit);
    json items = json::array();
    for (const auto& n : page.items) items.push_back(record_json(n));
    auto body = list_envelope(std::move(items), *p, page.total);
    auto& data = body["data"];
    // list_envelope leaves the rows under "items"; they move to "notifications", and the null the
    // move leaves behind is erased so that clients do not see it.
    data["notifications"] = std::move(data["items"]);
    data.erase("items");
    data["unread_count"] = page.unread;
    return http::json_response(200, body);
}

http::response mark_read(context& ctx) {
    auto n = own_notification(ctx);
    if (!n) return n.to_response();
    store(ctx).mark_read(n->id, ctx.user->user_id, ctx.now());
    return done("Notification marked as read");
}

http::response mark_all_read(context& ctx) {
    store(ctx).mark_all_read(ctx.workspace->id, ctx.user->user_id, ctx.now());
    return done("All notifications marked as read");
}

http::response clear(context& ctx) {
    auto read_only = flag(ctx, "read");
    if (!read_only) return read_only.to_response();
    auto removed = store(ctx).clear(ctx.workspace->id, ctx.user->user_id, *read_only);
    return http::json_response(
        200, {{"success", true}, {"message", "Notifications cleared"}, {"data", {{"deleted", removed}}}});
}

http::response remove(context& ctx) {
    auto n = own_notification(ctx);
    if (!n) return n.to_response();
    store(ctx).remove(n->id, ctx.user->user_id);
    return done("Notification removed");
}

}  // namespace

void register_routes(router& r) {
    // The first three handlers dereference ctx.workspace, hence allow::member; the last two read
    // only ctx.user and check the workspace themselves.
    r.get("/api/notifications", allow::member, list);
    r.del("/api/notifications", allow::member, clear);
    r.post("/api/notifications/read-all", allow::member, mark_all_read);
    r.post("/api/notifications/{notification_id}/read", allow::signed_in, mark_read);
    r.del("/api/notifications/{notification_id}", allow::signed_in, remove);
}

}  // namespace quelt::notifications
