/*
 * Stores, removes and serves one picture per account. upload and remove act on the signed-in
 * user's own id, while picture takes the id from the path; all three reach the object through
 * avatar_key, so a new upload takes the place of the old one under the same key. The account
 * record holds the address to show, and it is set after the object has been dealt with.
 */
#include "accounts/routes.h"
#include "auth/crypto.h"
#include "auth/routes.h"
#include "http/multipart.h"
#include "http/url.h"
#include "storage/object_store.h"

namespace quelt::accounts {
namespace {

// The interface reduces pictures before sending; anything larger was not reduced.
constexpr size_t max_avatar = 5 * 1024 * 1024;

std::string avatar_key(const std::string& user_id) { return "avatars/" + user_id + "/current"; }

http::response upload(context& ctx) {
    if (!ctx.svc.objects) return http::error_response(503, "File storage is not available");
    auto part = http::find_form_part(ctx.req.header("Content-Type").value_or(""), ctx.req.body, "avatar");
    if (!part) return refusal(400, "Send the picture as the multipart part \"avatar\"");
    if (part->bytes.empty()) return refusal(400, "The picture is empty");
    if (part->bytes.size() > max_avatar) return refusal(413, "The picture is larger than 5 MB");
    // The type is judged from the bytes, not from what the sender declares. An empty result
    // differs from both names as well, so *type has a value further down.
    auto type = auth::picture_type(part->bytes);
    if (type != "image/jpeg" && type != "image/png")
        return refusal(415, "The avatar must be a JPEG or PNG picture");
    const auto& id = ctx.user->user_id;
    // Stored before the address is set: a failed put leaves the account's address as it was.
    if (!ctx.svc.objects->put(avatar_key(id), *type, part->bytes))
        return http::error_response(500, "The picture could not be stored");
    // A new address each time, so no cache keeps showing the old picture.
    std::string url = ctx.svc.config.public_url + "/api/auth/avatar/" + id + "?v=" + random_token(6);
    ctx.svc.store.accounts().set_avatar_url(id, url);
    return http::json_response(
        200, {{"success", true}, {"message", "Avatar updated"}, {"data", {{"avatar_url", url}}}});
}

http::response remove(context& ctx) {
    // Without file storage the address is still cleared, so the profile stops pointing at a
    // picture.
    if (ctx.svc.objects) ctx.svc.objects->remove(avatar_key(ctx.user->user_id));
    ctx.svc.store.accounts().set_avatar_url(ctx.user->user_id, "");
    return http::json_response(200, {{"success", true}, {"message", "Avatar removed"}});
}

// Shown beside the person's name wherever colleagues see it, like workspace logos: no token.
http::response picture(context& ctx) {
    auto id = http::ascii_lower(ctx.param("user_id"));
    // With no "/" or "." let through, the id stays a single path segment and the key cannot leave
    // "avatars/".
    bool plain =
        !id.empty() && id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
    if (!plain || !ctx.svc.objects) return http::error_response(404, "No avatar");
    auto info = ctx.svc.objects->stat(avatar_key(id));
    auto bytes = ctx.svc.objects->get(avatar_key(id), max_avatar);
    if (!info || !bytes) return http::error_response(404, "No avatar");
    http::response r;
    r.body = std::move(*bytes);
    r.set_header("Content-Type", info->content_type);
    // Caches may keep the picture for a day, 86400 seconds, because an upload changes the ?v= part
    // of the address.
    r.set_header("Cache-Control", "public, max-age=86400");
    return r;
}

}  // namespace

void register_avatar_routes(router& r) {
    r.post("/api/auth/profile/avatar", allow::signed_in, upload);
    r.del("/api/auth/profile/avatar", allow::signed_in, remove);
    r.get("/api/auth/avatar/{user_id}", allow::anyone, picture);
}

}  // namespace quelt::accounts
