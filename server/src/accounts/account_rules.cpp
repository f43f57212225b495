/*
 * Decides which names, addresses and passwords an account may have, from the text alone and
 * without a store lookup. The *_problem functions return the sentence to show, or nullopt when the
 * value passes; the valid_* functions return a plain yes or no. valid_email expects the output of
 * normalise_email, since it refuses blanks rather than trimming them.
 */
#include "accounts/account_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quelt::accounts {
namespace {

// The most used passwords at or above the minimum length; lowered before the comparison.
constexpr std::array<std::string_view, 24> common_passwords = {
    "1234567890", "12345678910", "123456789a",  "0123456789",  "1111111111",   "0000000000",
    "qwertyuiop", "1q2w3e4r5t",  "password12",  "password123", "password1234", "passw0rd123",
    "iloveyou12", "qwerty1234",  "qwerty12345", "abcdefghij",  "abc1234567",   "letmein123",
    "welcome123", "admin12345",  "changeme12",  "football12",  "1qaz2wsx3edc", "princess12"};

// Names the interface and the service use at the top of a path.
constexpr std::array<std::string_view, 18> reserved_nicknames = {
    "login",     "logout",   "otp",   "signup",    "organization",    "auth",
    "api",       "oauth",    "admin", "contact",   "forgot-password", "reset-password",
    "dashboard", "settings", "help",  "downloads", "static",          "www"};

// UTF-8 continuation bytes have the form 10xxxxxx, so leaving them out counts one per character:
// "é" is two bytes, 0xC3 0xA9, and counts once.
size_t code_points(const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}  // namespace

std::string trimmed(const std::string& text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    size_t start = 0, end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    // Text of blanks alone leaves start equal to the size, where substr is still valid and gives
    // an empty string.
    return text.substr(start, end - start);
}

std::string normalise_email(const std::string& email) {
    std::string out = trimmed(email);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool valid_email(const std::string& e) {
    if (e.size() > 254) return false;
    for (char c : e) {
        // The cast keeps UTF-8 bytes, which are negative where char is signed, from passing for
        // control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == '"')
            return false;
    }
    auto at = e.find('@');
    if (at == std::string::npos || at == 0 || e.find('@', at + 1) != std::string::npos) return false;
    auto domain = e.substr(at + 1);
    auto dot = domain.find('.');
    return dot != std::string::npos && dot > 0 && domain.back() != '.';
}

std::optional<std::string> password_problem(const std::string& password) {
    if (code_points(password) < min_password_length)
        return "Password must be at least " + std::to_string(min_password_length) + " characters long.";
    // The lowering is done on a copy for the list alone: "Password123" is caught as "password123".
    std::string lowered = password;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (std::find(common_passwords.begin(), common_passwords.end(), lowered) != common_passwords.end())
        return "This password is too common; choose another.";
    return std::nullopt;
}

std::optional<std::string> nickname_problem(const std::string& nick) {
    if (nick.size() < 4 || nick.size() > 20) return "Nick name must be 4 to 20 characters.";
    for (char c : nick) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return "Nick name may hold only lower-case letters, digits and \"-\".";
    }
    // Capitals were refused above, so an exact match is enough.
    if (std::find(reserved_nicknames.begin(), reserved_nicknames.end(), nick) != reserved_nicknames.end())
        return "This nick name is reserved; choose another.";
    return std::nullopt;
}

bool valid_username(const std::string& name) {
    if (name.size() < 3 || name.size() > 30) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace quelt::accounts
