/*
 * Converts between URL text and its decoded parts: percent escapes, form fields, cookies and path
 * segments. The parsers split on their separators first and decode each piece afterwards, so an
 * escaped separator stays data. Malformed escapes surface as nullopt from percent_decode, and each
 * caller decides whether that fails the whole input or only one piece.
 */
#include "http/url.h"

#include <cctype>

namespace quelt::http {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Negative marks a non-digit, since 0 is a valid digit value.
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Decodes in a single pass, so "%2541" becomes "%41" and not "A". A plus turns into a space only
// where the caller asks for form rules.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and fails here, while "%41"
            // has size 3 and passes.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // For "%2F" this is 2 * 16 + 15 = 47, the slash.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string percent_encode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum is undefined for negative values and the shift below must give an
    // index from 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// One malformed escape rejects the whole text. Empty pairs, as in "a=1&&b=2", are skipped, and a
// key without "=" gets an empty value.
std::optional<query_map> parse_form(std::string_view text) {
    query_map fields;
    while (!text.empty()) {
        auto amp = text.find('&');
        auto pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (pair.empty()) continue;
        // Only the first "=" separates, so "a=b=c" gives the key "a" and the value "b=c".
        auto eq = pair.find('=');
        auto key = percent_decode(pair.substr(0, eq), true);
        auto value =
            percent_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
        if (!key || !value) return std::nullopt;
        fields.emplace(std::move(*key), std::move(*value));
    }
    return fields;
}

std::string encode_form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // Even an empty key and value leave "=" in the output, so non-empty output reliably means
        // a pair came before.
        if (!out.empty()) out.push_back('&');
        out += percent_encode(key);
        out.push_back('=');
        out += percent_encode(value);
    }
    return out;
}

std::string ascii_lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Returns the first cookie of that exact name whose value decodes; one with a broken escape is
// passed over and the search goes on. A plus stays a plus here.
std::optional<std::string> find_cookie(std::string_view cookie_header, std::string_view name) {
    while (!cookie_header.empty()) {
        auto semi = cookie_header.find(';');
        auto pair = trim(cookie_header.substr(0, semi));
        cookie_header = semi == std::string_view::npos ? std::string_view{} : cookie_header.substr(semi + 1);
        auto eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        if (trim(pair.substr(0, eq)) == name) {
            auto value = percent_decode(trim(pair.substr(eq + 1)), false);
            if (value) return value;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> split_path(std::string_view path) {
    std::vector<std::string> segments;
    if (path.empty() || path.front() != '/') return std::nullopt;
    path.remove_prefix(1);
    while (true) {
        auto slash = path.find('/');
        auto raw = path.substr(0, slash);
        // Decoding after the split keeps "a%2Fb" one segment holding "a/b".
        auto decoded = percent_decode(raw, false);
        if (!decoded) return std::nullopt;
        segments.push_back(std::move(*decoded));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // "/api/x/" and "/api/x" are the same resource.
    if (segments.size() > 1 && segments.back().empty()) segments.pop_back();
    return segments;
}

}  // namespace quelt::http
