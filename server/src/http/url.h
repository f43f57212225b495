#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace quelt::http {

// Percent-decoding; nullopt for a malformed escape. In form bodies and queries '+' means a blank.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);
std::string percent_encode(std::string_view text);

// application/x-www-form-urlencoded (also the query string); nullopt when malformed.
std::optional<query_map> parse_form(std::string_view text);
std::string encode_form(const std::vector<std::pair<std::string, std::string>>& fields);

// Ids (UUIDs) compare ignoring letter case; they are stored in lower case.
std::string ascii_lower(std::string text);

std::optional<std::string> find_cookie(std::string_view cookie_header, std::string_view name);

// Splits a raw path into decoded segments; nullopt when a segment cannot be decoded.
std::optional<std::vector<std::string>> split_path(std::string_view path);

}  // namespace quelt::http
