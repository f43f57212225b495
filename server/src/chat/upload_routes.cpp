/*
 * Lets a client send attachments straight to the object store in two steps. The grant route checks
 * the announced files and hands out an upload URL and key for each; after uploading, the client
 * calls the complete route with those keys. That route confirms that each object exists under the
 * ticket's prefix and posts one message holding all the attachments. No record of a grant is kept
 * here between the two calls: the key itself ties a file to its ticket.
 */
#include "auth/crypto.h"
#include "chat/chat_socket.h"
#include "chat/routes.h"
#include "chat/uploads.h"
#include "tickets/route_helpers.h"

namespace quelt::chat {
namespace {

using nlohmann::json;

// Added to ctx.now() once per request, so all URLs of one grant expire together.
constexpr int64_t grant_ttl = 15 * 60;

http::response grant(context& ctx) {
    auto access = chat_access(ctx, ctx.param("ticket_id"), "create");
    if (!access) return access.to_response();
    // Without an object store there is nowhere to upload to directly, so both routes answer 404.
    if (!ctx.svc.objects) return http::error_response(404, "Direct uploads are not available");
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    const auto& files = (*body)["files"];
    // At least one file is required; complete relies on the same check when it takes the first
    // attachment.
    if (!files.is_array() || files.empty() || files.size() > max_files)
        return http::error_response(400, "files must list 1 to 10 files");
    auto grants = json::array();
    int64_t until = ctx.now() + grant_ttl;
    // The first file that fails a check ends the request, and no grants are returned for the
    // others.
    for (const auto& f : files) {
        // The JSON parser stores whole numbers from zero up as unsigned, so -1 and 1.5 are refused
        // here while 0 passes.
        if (!f.is_object() || !f.contains("file_name") || !f["file_name"].is_string() ||
            !f.contains("size_bytes") || !f["size_bytes"].is_number_unsigned())
            return http::error_response(400, "Each file needs file_name and a whole size_bytes");
        auto name = f["file_name"].get<std::string>();
        if (auto e = file_name_error(name)) return http::error_response(400, *e);
        auto size = f["size_bytes"].get<uint64_t>();
        // The limit is inclusive: 524288000 bytes pass and 524288001 get a 413.
        if (size > max_file_bytes) return http::error_response(413, "\"" + name + "\" is larger than 500 MB");
        // The cleaned type goes into the upload URL and back to the client, since it may differ
        // from what was sent: "Image/PNG" becomes "image/png".
        auto type = clean_mime_type(f.value("mime_type", ""));
        auto key = attachment_key(*access, name);
        grants.push_back({{"upload_url", ctx.svc.objects->upload_url(key, type, size, until)},
                          {"key", key},
                          {"mime_type", type},
                          {"expires_at", until}});
    }
    return http::json_response(200, {{"success", true}, {"data", {{"grants", std::move(grants)}}}});
}

// Posts the message for files already uploaded. Nothing is written until every file has passed, so
// one bad entry leaves no partial message.
http::response complete(context& ctx) {
    auto access = chat_access(ctx, ctx.param("ticket_id"), "create");
    if (!access) return access.to_response();
    if (!ctx.svc.objects) return http::error_response(404, "Direct uploads are not available");
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    const auto& files = (*body)["files"];
    if (!files.is_array() || files.empty() || files.size() > max_files)
        return http::error_response(400, "files must list 1 to 10 files");
    const auto& given = (*body)["content"];
    // Text is optional: a missing or null content counts as empty, and upload_content then
    // supplies the wording.
    if (!given.is_null() && !given.is_string()) return http::error_response(400, "content must be text");
    std::string content = given.is_string() ? given.get<std::string>() : "";
    if (content.size() > max_content_bytes)
        return http::error_response(400, "The message is longer than 16 KiB");
    new_chat_message m;
    for (const auto& f : files) {
        if (!f.is_object() || !f.contains("key") || !f["key"].is_string() || !f.contains("file_name") ||
            !f["file_name"].is_string())
            return http::error_response(400, "Each file needs key and file_name");
        auto key = f["key"].get<std::string>();
        auto name = f["file_name"].get<std::string>();
        if (auto e = file_name_error(name)) return http::error_response(400, *e);
        // Only keys this ticket's grants make; anything else was never granted here.
        if (key.rfind(key_prefix(*access), 0) != 0 || !valid_object_key(key))
            return http::error_response(400, "\"" + name + "\" was not granted for this ticket");
        auto info = ctx.svc.objects->stat(key);
        if (!info) return http::error_response(400, "\"" + name + "\" was never uploaded");
        // Type and size come from the stored object, not from the request; only the display name
        // is the client's.
        m.attachments.push_back({key, name, info->content_type, file_type_of(info->content_type),
                                 static_cast<int64_t>(info->size)});
    }
    m.base.id = new_uuid();
    m.base.ticket_id = access->ticket_id;
    m.base.sender_user_id = ctx.user->user_id;
    m.base.sender_name = tickets::actor_name(ctx);
    // front() is valid because files was not empty and each pass of the loop added one attachment.
    m.base.content = upload_content(content, m.attachments.front().file_type);
    // client_id is optional: a value that is not text, or is empty, is ignored without an error,
    // and a longer one is cut to 100 bytes.
    if (auto cid = body->value("client_id", json()); cid.is_string() && !cid.get<std::string>().empty())
        m.base.client_id = cid.get<std::string>().substr(0, 100);
    auto posted =
        ctx.svc.store.chat().post(access->workspace_id, m, ctx.now(), conversation_events(m.base, ctx.now()));
    // The store gives no message back when it did not post, which is answered as a missing ticket.
    if (!posted.message) return http::error_response(404, "Ticket not found");
    return http::json_response(
        201,
        {{"success", true}, {"message", "Message sent"}, {"data", message_json(*posted.message, ctx.svc)}});
}

}  // namespace

void register_upload_routes(router& r) {
    r.post("/api/chat/{ticket_id}/upload-grant", need_on_ticket("chat", "create"), grant);
    r.post("/api/chat/{ticket_id}/upload-complete", need_on_ticket("chat", "create"), complete);
}

}  // namespace quelt::chat
