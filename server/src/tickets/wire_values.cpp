/*
 * Converts between whole seconds since 1970 and ISO time text, and checks the shape of ids.
 * Parsing walks the text from left to right with one index: the fixed date, an optional time, then
 * an optional zone, which must end the text. The parts are combined by calendar arithmetic, so the
 * server's own time zone plays no role.
 */
#include "tickets/wire_values.h"

#include <cctype>
#include <charconv>
#include <ctime>

namespace quelt::tickets {
namespace {

// Checks the length itself and returns false when the text is too short, so callers may ask before
// knowing the size. On failure out is left untouched.
bool read_digits(std::string_view text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    std::from_chars(text.data() + at, text.data() + at + count, out);
    return true;
}

// Counts days from 1970-01-01. The year is taken to start in March, which puts the leap day last,
// and years are grouped in eras of 400, each 146097 days. For 1970-01-01, y becomes 1969, era 4,
// yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Parses the optional zone suffix at `at`; returns the offset in seconds east of UTC.
std::optional<int64_t> zone_offset(std::string_view text, size_t at) {
    if (at == text.size()) return 0;
    if (text[at] == 'Z' && at + 1 == text.size()) return 0;
    // The length test comes before text[at + 3] is read, and it also refuses anything after the
    // minutes.
    if ((text[at] != '+' && text[at] != '-') || at + 6 != text.size() || text[at + 3] != ':')
        return std::nullopt;
    int h = 0, m = 0;
    if (!read_digits(text, at + 1, 2, h) || !read_digits(text, at + 4, 2, m) || h > 23 || m > 59)
        return std::nullopt;
    int64_t offset = h * 3600 + m * 60;
    return text[at] == '-' ? -offset : offset;
}

}  // namespace

std::string iso_time(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // Breaks the time down in UTC, which the literal Z in the format relies on.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<int64_t> parse_iso_time(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!read_digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !read_digits(text, 5, 2, mo) || !read_digits(text, 8, 2, d))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    // Index of the next unread character. For "2026-12-31T05:04:56Z" it goes from 10 to 16 after
    // the minutes and to 19 after the seconds, where zone_offset finds the Z.
    size_t at = 10;
    if (at < text.size()) {
        if ((text[at] != 'T' && text[at] != ' ') || !read_digits(text, at + 1, 2, h) ||
            text.size() < at + 6 || text[at + 3] != ':' || !read_digits(text, at + 4, 2, mi))
            return std::nullopt;
        at += 6;
        if (at < text.size() && text[at] == ':') {
            if (!read_digits(text, at + 1, 2, s)) return std::nullopt;
            at += 3;
            if (at < text.size() && text[at] == '.') {
                // Fraction digits are skipped, not rounded: 56.999 counts as 56.
                ++at;
                while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
            }
        }
        // Second 60 is let through for leap seconds and rolls over into the next minute.
        if (h > 23 || mi > 59 || s > 60) return std::nullopt;
    }
    auto offset = zone_offset(text, at);
    if (!offset) return std::nullopt;
    // The offset is east of UTC and therefore subtracted: 05:00+02:00 becomes 03:00 UTC.
    return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
           mi * 60 + s - *offset;
}

bool is_uuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace quelt::tickets
