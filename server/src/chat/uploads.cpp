/*
 * Holds the rules for attachments: which file names are accepted, how MIME types are normalised
 * and classed, how object keys are built and what text stands in for an empty message. The
 * functions share no state, but key_prefix must stay the start of what attachment_key makes,
 * because upload completion checks keys against it.
 */
#include "chat/uploads.h"

#include "auth/crypto.h"

namespace quelt::chat {

// Returns the complaint, or nullopt for a good name. Bytes from 0x80 up pass, so UTF-8 names are
// accepted.
std::optional<std::string> file_name_error(std::string_view name) {
    if (name.empty()) return "A file needs a name";
    if (name.size() > 255) return "A file name may have at most 255 bytes";
    if (name == "." || name == "..") return "Invalid file name";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return "A file name may not contain control characters";
        if (c == '/' || c == '\\') return "A file name may not contain a path";
    }
    return std::nullopt;
}

// Parameters are not kept apart: "text/plain; charset=utf-8" contains characters outside the token
// set and becomes application/octet-stream. A second slash has the same effect.
std::string clean_mime_type(std::string_view type) {
    auto token = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$&^_.+-").find(static_cast<char>(c)) != std::string_view::npos;
    };
    auto slash = type.find('/');
    bool ok = type.size() <= 100 && slash != std::string_view::npos && slash > 0 && slash + 1 < type.size();
    for (size_t i = 0; ok && i < type.size(); ++i)
        ok = i == slash || token(static_cast<unsigned char>(type[i]));
    if (!ok) return "application/octet-stream";
    std::string out(type);
    // Lower case matters because file_type_of compares its prefixes exactly.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int file_type_of(std::string_view mime) {
    if (mime.rfind("image/", 0) == 0) return 3;
    if (mime.rfind("audio/", 0) == 0) return 2;
    if (mime.rfind("video/", 0) == 0) return 4;
    return 1;
}

// The closing slash keeps ticket "12" from matching keys of ticket "123".
std::string key_prefix(const ticket_access& t) { return t.workspace_id + "/chat/" + t.ticket_id + "/"; }

std::string attachment_key(const ticket_access& t, std::string_view file_name) {
    // The stored name only helps someone reading the directory; the real name is kept in the record.
    std::string safe;
    // Works byte by byte on at most 80 bytes: "my photo.png" becomes "my_photo.png", and a
    // two-byte letter becomes two underscores.
    for (char c : file_name.substr(0, 80)) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        safe += plain ? c : '_';
    }
    // An empty or dot-led name gets an "f" in front, so ".env" is stored as "f.env".
    if (safe.empty() || safe.front() == '.') safe.insert(safe.begin(), 'f');
    return key_prefix(t) + new_uuid() + "/" + safe;
}

std::string upload_content(const std::string& content, int first_file_type) {
    // Text with any visible character is returned unchanged, including its surrounding blanks.
    if (content.find_first_not_of(" \t\r\n") != std::string::npos) return content;
    switch (first_file_type) {
        case 2:
            return "Voice Message";
        case 3:
            return "Image";
        case 4:
            return "Video";
        default:
            return "File Attachment";
    }
}

}  // namespace quelt::chat
