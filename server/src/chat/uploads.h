#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chat/chat_json.h"

namespace quelt::chat {

inline constexpr uint64_t max_file_bytes = 500ull * 1024 * 1024;
inline constexpr int max_files = 10;

// A file name as the user gave it, when it is one: not empty, at most 255 bytes, no path separators,
// no control characters, not "." or "..".
std::optional<std::string> file_name_error(std::string_view name);
// "type/subtype" made of token characters, else application/octet-stream.
std::string clean_mime_type(std::string_view type);
// 3 image, 2 audio, 4 video, 1 other.
int file_type_of(std::string_view mime);
// A fresh key for one file of the ticket's conversation; keys of a ticket share key_prefix.
std::string attachment_key(const ticket_access& t, std::string_view file_name);
std::string key_prefix(const ticket_access& t);
// The message text given with files, else the word for the first file's kind.
std::string upload_content(const std::string& content, int first_file_type);

}  // namespace quelt::chat
