/*
 * Parses version text strictly and orders the results. The parser cuts off build metadata, then
 * the prerelease, and reads the remaining three numbers; the ordering relies on the parser having
 * refused leading zeros.
 */
#include "shell/plugins/semver.h"

#include <algorithm>
#include <charconv>

namespace shell {
namespace {

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Accepts "0" but not "01" or an empty part; a number beyond 64 bits fails in from_chars.
bool parse_number(std::string_view text, std::uint64_t& out) {
    if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(sep, start);
        // Empty parts are kept, so "1..2" gives three and the callers can refuse the middle one.
        // At the last part `end` is npos and substr clips the length.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

int compare_identifier(const std::string& a, const std::string& b) {
    bool a_num = all_digits(a), b_num = all_digits(b);
    if (a_num && b_num) {
        // Without leading zeros the longer number is the larger: "10" beats "9", at any length and
        // without overflow.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    // Numeric identifiers order before alphanumeric ones.
    if (a_num != b_num) return a_num ? -1 : 1;
    return a.compare(b);
}

}  // namespace

result<semver> parse_semver(std::string_view text) {
    auto invalid = [&] { return make_error("not a semantic version: \"" + std::string(text) + "\""); };
    std::string_view rest = text;
    // Build metadata goes first, because it may contain a dash that would pass for the start of a
    // prerelease, as in "1.0.0+a-b".
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        for (auto part : split(rest.substr(plus + 1), '.'))
            if (!identifier_chars(part)) return invalid();
        rest = rest.substr(0, plus);
    }
    semver out;
    // Only the first dash separates: "1.0.0-rc-1" has the single identifier "rc-1".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        for (auto part : split(rest.substr(dash + 1), '.')) {
            if (!identifier_chars(part) || (all_digits(part) && part.size() > 1 && part[0] == '0'))
                return invalid();
            out.prerelease.emplace_back(part);
        }
        rest = rest.substr(0, dash);
    }
    auto core = split(rest, '.');
    if (core.size() != 3 || !parse_number(core[0], out.major) || !parse_number(core[1], out.minor) ||
        !parse_number(core[2], out.patch))
        return invalid();
    return out;
}

int compare_semver(const semver& a, const semver& b) {
    auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int c = order(a.major, b.major)) return c;
    if (int c = order(a.minor, b.minor)) return c;
    if (int c = order(a.patch, b.patch)) return c;
    // A release orders after any of its prereleases.
    if (a.prerelease.empty() || b.prerelease.empty())
        return order(a.prerelease.empty(), b.prerelease.empty());
    std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < n; ++i)
        if (int c = compare_identifier(a.prerelease[i], b.prerelease[i])) return c < 0 ? -1 : 1;
    // With a common start the shorter list orders first: alpha before alpha.1.
    return order(a.prerelease.size(), b.prerelease.size());
}

}  // namespace shell
