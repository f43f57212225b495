/*
 * Lets a workspace owner upload or remove its logo and serves the picture to anyone. The bytes
 * live in the object store under one key per workspace, while the workspace record holds the
 * public URL. upload and remove pass through owned_workspace first and touch the object before the
 * URL, so a failed upload leaves the recorded URL as it was. Without an object store, upload
 * answers 503 and picture 404.
 */
#include "auth/crypto.h"
#include "auth/routes.h"
#include "http/multipart.h"
#include "http/url.h"
#include "storage/object_store.h"

namespace quelt::auth {
namespace {

// The logo picker reduces pictures to 400 KiB; this leaves room for one that could not be reduced.
constexpr size_t max_logo = 2 * 1024 * 1024;

// The key is fixed per workspace, so a new upload takes the place of the old picture.
std::string logo_key(const std::string& workspace_id) { return workspace_id + "/logo/current"; }

// Only the workspace's owner changes its logo.
http::outcome<workspace_record> owned_workspace(context& ctx) {
    auto id = http::ascii_lower(ctx.param("id"));
    auto access = ctx.svc.store.workspaces().find_access(id, ctx.user->user_id);
    if (!access) return http::http_error{404, "Organization not found"};
    // Either the workspace record or the membership's is_owner flag makes the user an owner; the
    // membership may be absent.
    bool owner = access->workspace.owner_user_id == ctx.user->user_id ||
                 (access->membership && access->membership->is_owner);
    if (!owner) return http::http_error{403, "Only an owner can change the workspace logo"};
    return access->workspace;
}

http::response upload(context& ctx) {
    auto ws = owned_workspace(ctx);
    if (!ws) return ws.to_response();
    if (!ctx.svc.objects) return http::error_response(503, "File storage is not available");
    auto part = http::find_form_part(ctx.req.header("Content-Type").value_or(""), ctx.req.body, "file");
    if (!part) return http::error_response(400, "Send the picture as the multipart part \"file\"");
    if (part->bytes.empty()) return http::error_response(400, "The picture is empty");
    // Exactly 2097152 bytes still pass. picture reads with the same constant, so what is accepted
    // here stays within its limit.
    if (part->bytes.size() > max_logo) return http::error_response(413, "The picture is larger than 2 MB");
    // The type comes from the bytes, not from what the client declares, and is stored for picture
    // to send as Content-Type.
    auto type = picture_type(part->bytes);
    if (!type) return http::error_response(415, "The logo must be a PNG, JPEG, WebP or GIF picture");
    if (!ctx.svc.objects->put(logo_key(ws->id), *type, part->bytes))
        return http::error_response(500, "The picture could not be stored");
    // A new address each time, so no cache keeps showing the old picture.
    std::string url =
        ctx.svc.config.public_url + "/api/organization/" + ws->id + "/logo?v=" + random_token(6);
    ctx.svc.store.workspaces().set_logo_url(ws->id, url);
    return http::json_response(
        200, {{"success", true}, {"message", "Logo updated"}, {"data", {{"logo_url", url}}}});
}

http::response remove(context& ctx) {
    auto ws = owned_workspace(ctx);
    if (!ws) return ws.to_response();
    // Without object storage there is nothing to delete, but the URL is still cleared.
    if (ctx.svc.objects) ctx.svc.objects->remove(logo_key(ws->id));
    ctx.svc.store.workspaces().set_logo_url(ws->id, "");
    return http::json_response(200, {{"success", true}, {"message", "Logo removed"}});
}

// Logos are shown wherever the workspace is listed, so they are served without a token.
http::response picture(context& ctx) {
    auto id = http::ascii_lower(ctx.param("id"));
    if (!ctx.svc.objects) return http::error_response(404, "No logo");
    auto info = ctx.svc.objects->stat(logo_key(id));
    auto bytes = ctx.svc.objects->get(logo_key(id), max_logo);
    if (!info || !bytes) return http::error_response(404, "No logo");
    http::response r;
    r.body = std::move(*bytes);
    r.set_header("Content-Type", info->content_type);
    // A day of caching does not hold back a new logo, because each upload changes the URL.
    r.set_header("Cache-Control", "public, max-age=86400");
    // Keeps browsers to the stated type instead of guessing one from uploaded bytes.
    r.set_header("X-Content-Type-Options", "nosniff");
    return r;
}

}  // namespace

std::optional<std::string> picture_type(std::string_view b) {
    // The size test comes first because substr throws when the offset lies beyond the end.
    auto starts = [&](std::string_view magic, size_t at = 0) {
        return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
    };
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
    if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
    // RIFF also opens other formats such as WAV, so the name at offset 8, after the 4-byte size,
    // decides.
    if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
    return std::nullopt;
}

void register_logo_routes(router& r) {
    r.post("/api/organization/{id}/logo", allow::signed_in, upload);
    r.del("/api/organization/{id}/logo", allow::signed_in, remove);
    r.get("/api/organization/{id}/logo", allow::anyone, picture);
}

}  // namespace quelt::auth
