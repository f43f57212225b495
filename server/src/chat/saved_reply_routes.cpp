/*
 * Serves a workspace's saved replies through four routes that list, create, change and delete
 * them. A create or update first passes the body through read_reply, then sets the id, saves the
 * reply and looks it up again with find to build the answer. The handlers keep no state of their
 * own and take the workspace from the request context.
 */
#include "auth/crypto.h"
#include "chat/routes.h"
#include "http/url.h"
#include "tickets/wire_values.h"

namespace quelt::chat {
namespace {

using nlohmann::json;

json reply_json(const saved_reply& r) {
    return {{"id", r.id},
            {"title", r.title},
            {"content", r.content},
            {"created_at", tickets::iso_time(r.created_at)},
            {"updated_at", tickets::iso_time(r.updated_at)}};
}

// Returns a reply bound to the caller's workspace, or a 400 error. The id stays empty for create
// or update to fill in before saving.
http::outcome<saved_reply> read_reply(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.error();
    const auto& title = (*body)["title"];
    const auto& content = (*body)["content"];
    // A missing key reads as null and fails is_string, so an absent title and a mistyped one get
    // the same answer. Accepted text is stored as sent, without trimming.
    if (!title.is_string() || title.get<std::string>().find_first_not_of(" \t") == std::string::npos ||
        title.get<std::string>().size() > 200)
        return http::http_error{400, "title must be text of 1 to 200 characters"};
    if (!content.is_string() ||
        content.get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos ||
        content.get<std::string>().size() > 16 * 1024)
        return http::http_error{400, "content must be text of at most 16 KiB"};
    return saved_reply{"", ctx.workspace->id, title.get<std::string>(), content.get<std::string>()};
}

// Searches only the workspace's own replies, so an id from another workspace gives nullopt just as
// an unknown one does.
std::optional<saved_reply> find(context& ctx, const std::string& id) {
    for (auto& r : ctx.svc.store.chat().saved_replies(ctx.workspace->id)) {
        if (r.id == id) return r;
    }
    return std::nullopt;
}

http::response list(context& ctx) {
    auto items = json::array();
    for (const auto& r : ctx.svc.store.chat().saved_replies(ctx.workspace->id))
        items.push_back(reply_json(r));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

http::response create(context& ctx) {
    auto reply = read_reply(ctx);
    if (!reply) return reply.to_response();
    reply->id = new_uuid();
    ctx.svc.store.chat().save_reply(*reply, ctx.now());
    // The reply built from the body carries no timestamps, so the answer is made from the stored
    // row.
    return http::json_response(
        201,
        {{"success", true}, {"message", "Saved reply created"}, {"data", reply_json(*find(ctx, reply->id))}});
}

http::response update(context& ctx) {
    // find compares ids as exact text, so upper-case letters in the path are lowered first.
    auto id = http::ascii_lower(ctx.param("reply_id"));
    // Existence is settled before the body is read: an unknown id gets 404 even when the body is
    // invalid, and the save below is not reached.
    if (!tickets::is_uuid(id) || !find(ctx, id)) return http::error_response(404, "Saved reply not found");
    auto reply = read_reply(ctx);
    if (!reply) return reply.to_response();
    reply->id = id;
    ctx.svc.store.chat().save_reply(*reply, ctx.now());
    return http::json_response(
        200, {{"success", true}, {"message", "Saved reply updated"}, {"data", reply_json(*find(ctx, id))}});
}

http::response remove(context& ctx) {
    auto id = http::ascii_lower(ctx.param("reply_id"));
    // The store reports whether a reply was deleted, so no lookup is needed beforehand.
    if (!ctx.svc.store.chat().delete_reply(ctx.workspace->id, id))
        return http::error_response(404, "Saved reply not found");
    return http::json_response(200, {{"success", true}, {"message", "Saved reply deleted"}});
}

}  // namespace

void register_saved_reply_routes(router& r) {
    r.get("/api/saved-replies", need("chat", "read"), list);
    r.post("/api/saved-replies", need("chat", "create"), create);
    r.put("/api/saved-replies/{reply_id}", need("chat", "update"), update);
    // Deleting asks for the update permission, not a separate one.
    r.del("/api/saved-replies/{reply_id}", need("chat", "update"), remove);
}

}  // namespace quelt::chat
