/*
 * Streams JSON text into a string the caller owns. Values, keys and opening brackets first pass
 * through before_value, which decides from the nesting depth and one bit per open level whether a
 * comma is due. Strings and keys then go through append_string, which copies plain runs in bulk
 * and stops only for bytes that need an escape or a UTF-8 check.
 */
#include "app/json_writer.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace quelt::json {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Bytes that cannot be copied as they are: controls, '"', '\\' and everything above ASCII.
constexpr std::array<bool, 256> needs_care = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return table;
}();

// The length of the well-formed UTF-8 sequence starting at s[i] (a byte >= 0x80), or, when there
// is none, minus the length of the maximal invalid subpart found there.
int sequence_length(std::string_view s, size_t i) {
    unsigned lead = static_cast<unsigned char>(s[i]);
    int continuations = 0;
    unsigned low = 0x80, high = 0xBF;  // the range allowed for the next byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        // Bytes 80..BF, C0, C1 and F5..FF can't start a sequence, so each is given up alone.
        return -1;
    }
    int taken = 1;
    // Stops at the first byte that doesn't fit and leaves it unread. For E2 82 41 the 82 fits and
    // the 41 does not, so the result is -2: two bytes become one replacement, and the 'A' is then
    // read on its own.
    for (int k = 0; k < continuations; ++k, ++taken) {
        size_t at = i + static_cast<size_t>(taken);
        if (at >= s.size()) return -taken;
        unsigned next = static_cast<unsigned char>(s[at]);
        if (next < low || next > high) return -taken;
        // The narrowed range holds for the second byte only.
        low = 0x80;
        high = 0xBF;
    }
    return taken;
}

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char code[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(code, sizeof code);
        }
    }
}

}  // namespace

void append_string(std::string& out, std::string_view s) {
    out.push_back('"');
    size_t copied = 0;  // s[copied, i) is plain and not yet appended
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (!needs_care[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            int length = sequence_length(s, i);
            if (length > 0) {
                // A valid sequence stays in the pending run and is copied with its neighbours
                // later.
                i += static_cast<size_t>(length);
                continue;
            }
            out.append(s.data() + copied, i - copied);
            out += replacement_character;
            i += static_cast<size_t>(-length);
        } else {
            out.append(s.data() + copied, i - copied);
            append_escape(out, c);
            ++i;
        }
        // Reached only after a replacement or an escape; without it the bytes just handled would
        // be copied again in raw form.
        copied = i;
    }
    out.append(s.data() + copied, s.size() - copied);
    out.push_back('"');
}

void writer::before_value() {
    // The comma, if any, was already written before the key.
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    // A top-level value has no enclosing level, and the shift below would be by -1.
    if (m_depth == 0) return;
    uint64_t level = uint64_t{1} << (m_depth - 1);
    if (m_has_member & level) m_out.push_back(',');
    m_has_member |= level;
}

writer& writer::open(char bracket) {
    // Checked before anything is written. Level 64 uses bit 63, the last one in the mask.
    if (m_depth == max_depth) throw std::length_error("JSON nested too deeply");
    before_value();
    m_out.push_back(bracket);
    ++m_depth;
    // An earlier sibling at this depth may have left the bit set; in [[1],[2]] the second inner
    // array would otherwise start with a comma.
    m_has_member &= ~(uint64_t{1} << (m_depth - 1));
    return *this;
}

writer& writer::close(char bracket) {
    if (m_depth == 0 || m_after_key) throw std::logic_error("JSON closed where nothing is open");
    --m_depth;
    m_out.push_back(bracket);
    return *this;
}

writer& writer::key(std::string_view name) {
    before_value();
    append_string(m_out, name);
    m_out.push_back(':');
    m_after_key = true;
    return *this;
}

writer& writer::value(std::string_view text) {
    before_value();
    append_string(m_out, text);
    return *this;
}

writer& writer::value(int64_t number) {
    before_value();
    // The longest int64_t takes 20 characters with its sign, so the conversion can't run out of
    // room.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_out.append(digits, end);
    return *this;
}

writer& writer::value(bool flag) {
    before_value();
    m_out += flag ? "true" : "false";
    return *this;
}

writer& writer::value(std::nullptr_t) {
    before_value();
    m_out += "null";
    return *this;
}

}  // namespace quelt::json
