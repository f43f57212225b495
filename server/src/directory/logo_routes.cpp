/*
 * Stores, replaces and removes the logos of contacts. An upload is cut out of the multipart body,
 * recognised by its first bytes and put into the object store under a new key; the contact is then
 * pointed at that key, and only after that is the former object removed. This order keeps the old
 * logo in place when storing fails. Addresses for stored logos are made with an expiry that stays
 * the same all day.
 */
#include <sodium.h>

#include "directory/directory_helpers.h"
#include "directory/routes.h"

namespace quelt::directory {
namespace {

// The picker sends at most 400 KiB; a little room for other clients, nothing like a photo archive.
constexpr size_t max_logo_bytes = 1 << 20;

// The named part of a multipart/form-data body.
std::optional<std::string_view> form_part(const http::request& req, std::string_view name) {
    auto type = req.header("Content-Type").value_or("");
    auto at = type.find("boundary=");
    // Both the media type and a boundary are needed; without them the body cannot be divided into
    // parts.
    if (type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return std::nullopt;
    auto boundary = type.substr(at + 9);
    if (auto semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
    // The boundary may be quoted; this drops the first and last characters.
    if (boundary.size() > 1 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    if (boundary.empty() || boundary.size() > 200) return std::nullopt;
    // The returned part is a view into req.body, not a copy, so it is valid only as long as the
    // request.
    std::string_view body = req.body;
    std::string delimiter = "--" + boundary;
    size_t pos = body.find(delimiter);
    while (pos != std::string_view::npos) {
        size_t head_start = pos + delimiter.size();
        // A delimiter followed by "--" closes the body, so the part was not there.
        if (body.substr(head_start, 2) == "--") return std::nullopt;
        head_start += 2;  // CRLF
        auto head_end = body.find("\r\n\r\n", head_start);
        if (head_end == std::string_view::npos) return std::nullopt;
        auto head = body.substr(head_start, head_end - head_start);
        // The line break before a delimiter belongs to the delimiter. Searching for both together
        // keeps those two bytes out of the part's content.
        auto next = body.find("\r\n" + delimiter, head_end + 4);
        // A part with no delimiter after it was cut short and is refused, not returned incomplete.
        if (next == std::string_view::npos) return std::nullopt;
        auto quoted = std::string("name=\"") + std::string(name) + "\"";
        if (head.find(quoted) != std::string_view::npos)
            return body.substr(head_end + 4, next - head_end - 4);
        // Skips the line break, so pos is again at the start of a delimiter as the loop expects.
        pos = next + 2;
    }
    return std::nullopt;
}

// Raster formats only, told by their first bytes: an SVG (which can carry script) or anything
// else is refused whatever it is called.
std::optional<std::pair<const char*, const char*>> image_kind(std::string_view bytes) {
    auto starts = [&](std::string_view magic, size_t at = 0) {
        return bytes.substr(at, magic.size()) == magic;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return std::pair{"image/png", "png"};
    if (starts("\xff\xd8\xff")) return std::pair{"image/jpeg", "jpg"};
    if (starts("GIF87a") || starts("GIF89a")) return std::pair{"image/gif", "gif"};
    if (starts("RIFF") && starts("WEBP", 8)) return std::pair{"image/webp", "webp"};
    return std::nullopt;
}

// Six random bytes give twelve hex digits; the byte 0xaf, for example, becomes "af".
std::string random_suffix() {
    unsigned char raw[6];
    randombytes_buf(raw, sizeof raw);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) out += {hex[b >> 4], hex[b & 15]};
    return out;
}

http::response upload_logo(context& ctx) {
    auto found = contact_param(ctx, "contact_id");
    if (!found) return found.to_response();
    if (!ctx.svc.objects) return http::error_response(503, "This server keeps no files");
    auto bytes = form_part(ctx.req, "logo");
    if (!bytes) return http::error_response(400, "Send the logo as the multipart part \"logo\"");
    if (bytes->size() > max_logo_bytes) return http::error_response(413, "The logo must be at most 1 MiB");
    auto kind = image_kind(*bytes);
    if (!kind) return http::error_response(415, "The logo must be a PNG, JPEG, WebP or GIF image");
    // Each upload gets a fresh key, so the old object can be removed without touching the new one,
    // and a changed logo gets a changed address. The extension follows the recognised format, not
    // the client's file name.
    auto key = ctx.workspace->id + "/logos/" + found->id + "-" + random_suffix() + "." + kind->second;
    if (!ctx.svc.objects->put(key, kind->first, *bytes)) {
        return http::error_response(500, "The logo could not be stored");
    }
    // The contact must name the new key before the old object goes, or it would for a moment point
    // to a removed file. found still holds the former key.
    ctx.svc.store.contacts().set_logo(ctx.workspace->id, found->id, key, ctx.now());
    forget_logo(ctx, found->logo_key);
    auto address = logo_addresser_for(ctx)(key);
    return http::json_response(
        200, {{"success", true}, {"message", "Logo saved"}, {"data", {{"logo_url", address}}}});
}

// Also succeeds when the contact has no logo or the server keeps no files, since forget_logo then
// does nothing.
http::response remove_logo(context& ctx) {
    auto found = contact_param(ctx, "contact_id");
    if (!found) return found.to_response();
    ctx.svc.store.contacts().set_logo(ctx.workspace->id, found->id, std::nullopt, ctx.now());
    forget_logo(ctx, found->logo_key);
    return http::json_response(200, {{"success", true}, {"message", "Logo removed"}});
}

}  // namespace

logo_addresser logo_addresser_for(context& ctx) {
    auto* objects = ctx.svc.objects;
    // Without an object store the result is an empty addresser. upload_logo may call its own
    // directly because it has already refused that case.
    if (!objects) return {};
    // Addresses hold for the rest of the day and the next, so lists give the same address all day
    // and the interface's image cache keeps working.
    int64_t expires = (ctx.now() / 86400 + 2) * 86400;
    // With now = 100000 the day number is 1, so expires is (1 + 2) * 86400 = 259200, a midnight in
    // UTC. An address thus lasts more than one day and at most two. The lambda keeps the bare
    // pointer and must not outlive the object store.
    return
        [objects, expires](std::string_view key) { return objects->download_url(std::string(key), expires); };
}

// Removes only the stored object; callers change the contact's key first.
void forget_logo(context& ctx, const std::optional<std::string>& logo_key) {
    if (logo_key && ctx.svc.objects) ctx.svc.objects->remove(*logo_key);
}

void register_logo_routes(router& r) {
    r.post("/api/contacts/{contact_id}/logo", need("contact", "update"), upload_logo);
    r.del("/api/contacts/{contact_id}/logo", need("contact", "update"), remove_logo);
}

}  // namespace quelt::directory
