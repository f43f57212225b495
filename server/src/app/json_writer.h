#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelt::json {

// Appends `text` as a JSON string literal, byte for byte as http::json_response would write it:
// control characters, quotes and backslashes escaped, other UTF-8 kept as is, and each maximal
// invalid UTF-8 subpart replaced by one U+FFFD.
void append_string(std::string& out, std::string_view text);

// Writes JSON straight into a string, for answers too hot to build as a document first. Commas are
// placed automatically; keys are written in the order given, so a caller matching json_response's
// bytes writes them sorted, as a document would.
class writer {
public:
    explicit writer(std::string& out) : m_out(out) {}

    writer& begin_object() { return open('{'); }
    writer& end_object() { return close('}'); }
    writer& begin_array() { return open('['); }
    writer& end_array() { return close(']'); }
    writer& key(std::string_view name);

    writer& value(std::string_view text);
    writer& value(const char* text) { return value(std::string_view(text)); }
    writer& value(const std::string& text) { return value(std::string_view(text)); }
    writer& value(int64_t number);
    writer& value(int number) { return value(static_cast<int64_t>(number)); }
    writer& value(bool flag);
    writer& value(std::nullptr_t);
    writer& value(const std::optional<std::string_view>& text) {
        return text ? value(*text) : value(nullptr);
    }

private:
    static constexpr int max_depth = 64;

    writer& open(char bracket);
    writer& close(char bracket);
    void before_value();

    std::string& m_out;
    uint64_t m_has_member = 0;  // one bit per open level: something was written there already
    int m_depth = 0;
    bool m_after_key = false;
};

}  // namespace quelt::json
