/*
 * Small text helpers that work byte by byte and return new values, leaving their input untouched.
 */
#include "app/text.h"

namespace quelt {

std::string trimmed(std::string_view text) {
    constexpr std::string_view blank = " \t\r\n";
    auto first = text.find_first_not_of(blank);
    // Empty or all-blank text has no first character to cut from.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blank) - first + 1));
}

size_t code_points(std::string_view text) {
    size_t n = 0;
    // Skips continuation bytes (10xxxxxx): C3 A9 counts as one.
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

std::string markup_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // Each input character is seen once, so the ampersands written here are not escaped
            // again.
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace quelt
