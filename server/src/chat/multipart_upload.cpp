/*
 * Receives a chat message with its files as a multipart form and streams the files to the object
 * store without holding them whole in memory. upload_streams checks the caller first and returns a
 * plan with a multipart_sink: write takes the chunks, finish answers for a complete form, and
 * refusal holds the answer once write has returned false. Inside the sink a small state machine
 * walks from delimiter to part headers to part body, with unparsed bytes waiting in m_carry. Files
 * are committed and the message posted in finish.
 */
#include <memory>
#include <vector>

#include "app/guards.h"
#include "auth/crypto.h"
#include "chat/chat_socket.h"
#include "chat/routes.h"
#include "chat/uploads.h"
#include "tickets/route_helpers.h"

namespace quelt::chat {
namespace {

// Bounds what m_carry can gather while the blank line ending a part's headers has not arrived.
constexpr size_t max_part_head = 16 * 1024;

// `name="value"` from a header value; empty when absent.
std::string header_param(std::string_view header, std::string_view name) {
    std::string needle = std::string(name) + "=\"";
    size_t at = 0;
    while ((at = header.find(needle, at)) != std::string_view::npos) {
        // A match counts only at the start or after a space or semicolon. In form-data;
        // filename="a.txt"; name="content" the first name=" sits inside filename, after an e, so
        // the search moves on to the real one.
        if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') break;
        at += needle.size();
    }
    if (at == std::string_view::npos) return "";
    auto start = at + needle.size();
    auto end = header.find('"', start);
    return std::string(
        header.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string boundary_of(const std::string& content_type) {
    auto at = content_type.find("boundary=");
    if (content_type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return "";
    auto b = content_type.substr(at + 9);
    if (auto semi = b.find(';'); semi != std::string::npos) b.resize(semi);
    if (b.size() >= 2 && b.front() == '"' && b.back() == '"') b = b.substr(1, b.size() - 2);
    return b.size() > 70 ? "" : b;
}

struct form_file {
    std::string name, key, type;
    std::unique_ptr<object_upload> upload;
};

// The form's parts as they arrive: "content" is kept (at most 16 KiB), each "attachments" file goes
// straight to the object store, other parts are skipped. Nothing is kept unless the whole form
// arrived and the message was stored.
class multipart_sink final : public http::body_sink {
public:
    // A delimiter is a line break, "--" and the boundary, but the first boundary may open the body
    // with no line break before it. Starting m_carry with one lets the same search find it: a body
    // beginning --XYZ is held as CRLF--XYZ and matches at 0.
    multipart_sink(services& svc, ticket_access access, std::string user_id, std::string user_name,
                   std::string boundary)
        : m_svc(svc),
          m_access(std::move(access)),
          m_user_id(std::move(user_id)),
          m_user_name(std::move(user_name)),
          m_delimiter("\r\n--" + boundary),
          m_carry("\r\n") {}

    bool write(std::string_view chunk) override {
        m_carry.append(chunk);
        // One chunk may hold several parts or a fragment of a delimiter, so steps run until one
        // asks for more input.
        while (step()) {
        }
        return !m_failed;
    }
    http::response finish() override {
        // done is reached only through the closing boundary, so a form cut short stores no
        // message.
        if (m_state != state::done)
            return http::error_response(400, "The form ended before its last boundary");
        // Text alone is a message too: a new ticket's description becomes its first message this way.
        bool blank = m_content.find_first_not_of(" \t\r\n") == std::string::npos;
        if (m_files.empty() && blank)
            return http::error_response(400, "The form carries neither text nor attachments");
        new_chat_message m;
        for (auto& f : m_files) {
            // Files are committed before the message is posted, so a stored message does not point
            // at an unfinished object.
            if (!f.upload->commit()) return http::error_response(500, "The file could not be stored");
            m.attachments.push_back(
                {f.key, f.name, f.type, file_type_of(f.type), static_cast<int64_t>(f.upload->written())});
        }
        m.base.id = new_uuid();
        m.base.ticket_id = m_access.ticket_id;
        m.base.sender_user_id = m_user_id;
        m.base.sender_name = m_user_name;
        m.base.content =
            m_files.empty() ? m_content : upload_content(m_content, m.attachments.front().file_type);
        auto posted = m_svc.store.chat().post(m_access.workspace_id, m, m_svc.now(),
                                              conversation_events(m.base, m_svc.now()));
        if (!posted.message) {
            // These objects are already committed and no message refers to them, so they are
            // removed here.
            for (auto& f : m_files) m_svc.objects->remove(f.key);
            return http::error_response(404, "Ticket not found");
        }
        return http::json_response(
            201,
            {{"success", true}, {"message", "Message sent"}, {"data", message_json(*posted.message, m_svc)}});
    }
    http::response refusal() override { return m_refusal; }

private:
    enum class state { preamble, after_delimiter, head, body, done };
    enum class part { skipped, content, file };

    // Returns false so that step, start_part and take can end with return fail(...). step does
    // nothing more after that, so the first refusal stands.
    bool fail(int status, std::string message) {
        m_refusal = http::error_response(status, message);
        m_failed = true;
        return false;
    }

    // One step of the parse over the held bytes; false when it needs more input (or failed).
    bool step() {
        if (m_failed) return false;
        switch (m_state) {
            case state::preamble: {
                auto at = m_carry.find(m_delimiter);
                if (at == std::string::npos) return keep_tail(false);
                m_carry.erase(0, at + m_delimiter.size());
                m_state = state::after_delimiter;
                return true;
            }
            case state::after_delimiter:
                // Two bytes decide: -- closes the form, CRLF opens another part. They may come in
                // separate chunks, so one byte alone waits.
                if (m_carry.size() < 2) return false;
                if (m_carry.compare(0, 2, "--") == 0) {
                    m_state = state::done;
                    m_carry.clear();
                    return false;
                }
                if (m_carry.compare(0, 2, "\r\n") != 0) return fail(400, "Malformed form boundary");
                m_carry.erase(0, 2);
                m_state = state::head;
                return true;
            case state::head: {
                auto end = m_carry.find("\r\n\r\n");
                if (end == std::string::npos) {
                    return m_carry.size() > max_part_head ? fail(400, "A form part's headers are too long")
                                                          : false;
                }
                if (!start_part(std::string_view(m_carry).substr(0, end))) return false;
                m_carry.erase(0, end + 4);
                m_state = state::body;
                return true;
            }
            case state::body: {
                // The delimiter includes the line break before the boundary, so for hi, CRLF,
                // --XYZ the part is just hi.
                auto at = m_carry.find(m_delimiter);
                if (at == std::string::npos) return keep_tail(true);
                if (!take(std::string_view(m_carry).substr(0, at))) return false;
                m_carry.erase(0, at + m_delimiter.size());
                m_state = state::after_delimiter;
                return true;
            }
            case state::done:
                m_carry.clear();
                return false;
        }
        return false;
    }

    // Hands on (or drops) all but the bytes that could begin a delimiter.
    bool keep_tail(bool hand_on) {
        // One byte short of a full delimiter, since find has already ruled out a whole one. For
        // boundary XYZ the delimiter has 7 bytes, so 6 stay: of 100 held bytes 94 go on, and a
        // delimiter split across two chunks is still found.
        size_t keep = m_delimiter.size() - 1;
        if (m_carry.size() > keep) {
            size_t n = m_carry.size() - keep;
            if (hand_on && !take(std::string_view(m_carry).substr(0, n))) return false;
            m_carry.erase(0, n);
        }
        return false;
    }

    bool start_part(std::string_view head) {
        std::string disposition, type = "application/octet-stream";
        size_t pos = 0;
        while (pos <= head.size()) {
            auto eol = head.find("\r\n", pos);
            auto line = head.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
            auto colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string name(line.substr(0, colon));
                // Header names are matched without regard to case. The cast is needed because
                // tolower is undefined for negative char values.
                for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
                if (name == "content-disposition") disposition = value;
                if (name == "content-type") type = clean_mime_type(value);
            }
            if (eol == std::string_view::npos) break;
            pos = eol + 2;
        }
        auto field = header_param(disposition, "name");
        // Reset first, so an unknown field's body is dropped instead of going to the previous
        // part's target.
        m_part = part::skipped;
        if (field == "content") {
            m_part = part::content;
            return true;
        }
        if (field != "attachments") return true;
        auto name = header_param(disposition, "filename");
        if (auto e = file_name_error(name)) return fail(400, *e);
        if (m_files.size() >= static_cast<size_t>(max_files)) return fail(400, "At most 10 files at a time");
        form_file f{name, attachment_key(m_access, name), type, nullptr};
        f.upload = m_svc.objects->begin_put(f.key, type);
        if (!f.upload) return fail(500, "The file could not be stored");
        // take writes to m_files.back(), so the new file must be last before its body arrives.
        m_files.push_back(std::move(f));
        m_part = part::file;
        return true;
    }

    // Gets a part's body in pieces, so limits are tested against what is already held plus the new
    // bytes, before those are added. With 16000 bytes of content held, 384 more pass and 385 are
    // refused.
    bool take(std::string_view bytes) {
        if (bytes.empty()) return true;
        switch (m_part) {
            case part::skipped:
                return true;
            case part::content:
                if (m_content.size() + bytes.size() > max_content_bytes)
                    return fail(400, "The message is longer than 16 KiB");
                m_content.append(bytes);
                return true;
            case part::file: {
                auto& f = m_files.back();
                if (f.upload->written() + bytes.size() > max_file_bytes)
                    return fail(413, "\"" + f.name + "\" is larger than 500 MB");
                if (!f.upload->write(bytes)) return fail(500, "The file could not be stored");
                return true;
            }
        }
        return true;
    }

    services& m_svc;
    ticket_access m_access;
    std::string m_user_id, m_user_name;
    std::string m_delimiter;
    std::string m_carry;
    state m_state = state::preamble;
    part m_part = part::skipped;
    // Repeated content parts are joined here and share one limit.
    std::string m_content;
    std::vector<form_file> m_files;
    bool m_failed = false;
    http::response m_refusal = http::error_response(400, "Malformed form");
};

// The ticket id of `/api/chat/{ticket_id}/upload`, or empty.
std::string upload_ticket(const std::string& path) {
    constexpr std::string_view head = "/api/chat/", tail = "/upload";
    // The length must exceed 10 + 7, so the id is not empty: /api/chat/ab/upload has 19 characters
    // and gives ab.
    if (path.size() <= head.size() + tail.size() || path.rfind(head, 0) != 0 ||
        path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
        return "";
    auto id = path.substr(head.size(), path.size() - head.size() - tail.size());
    return id.find('/') == std::string::npos ? id : "";
}

}  // namespace

http::stream_decider upload_streams(services& svc) {
    // svc is captured by reference and must outlive the returned function.
    return [&svc](http::request& req) -> http::stream_plan {
        auto ticket = upload_ticket(req.path);
        if (ticket.empty() || req.method != "POST") return {};
        auto who = resolve_user(req, svc);
        if (!who) return {nullptr, who.to_response()};
        const http::route_params no_params;
        context ctx{req, no_params, svc, std::move(*who), std::nullopt, std::nullopt};
        auto access = chat_access(ctx, ticket, "create");
        if (!access) return {nullptr, access.to_response()};
        return multipart_message_plan(svc, req, std::move(*access), ctx.user->user_id,
                                      tickets::actor_name(ctx));
    };
}

http::stream_plan multipart_message_plan(services& svc, const http::request& req, ticket_access access,
                                         std::string user_id, std::string user_name) {
    // start_part uses svc.objects without a test, so no sink is made when there is no object
    // store.
    if (!svc.objects) return {nullptr, http::error_response(404, "Uploads are not available")};
    auto boundary = boundary_of(req.header("Content-Type").value_or(""));
    if (boundary.empty())
        return {nullptr, http::error_response(400, "The upload must be multipart/form-data")};
    auto length = req.header("Content-Length");
    if (length && length->size() > 12)
        return {nullptr, http::error_response(413, "The upload is larger than 500 MB")};
    // This compares the whole form with the limit for one file, plus 1 MiB for headers and text. A
    // form without Content-Length passes here and is held to the per-file limit in take.
    if (length && std::stoull(*length) > max_file_bytes + 1024 * 1024)
        return {nullptr, http::error_response(413, "The upload is larger than 500 MB")};
    return {std::make_unique<multipart_sink>(svc, std::move(access), std::move(user_id), std::move(user_name),
                                             std::move(boundary)),
            std::nullopt};
}

}  // namespace quelt::chat
