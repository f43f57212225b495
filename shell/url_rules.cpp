/*
 * Decides whether a URL may be opened outside the app or used for an update, answering with
 * success or an error that says why. External links pass plain text checks first and are parsed
 * only if their scheme ends in two slashes, since mailto: and tel: have no host to look for.
 * Update URLs are parsed at once and judged by scheme and host.
 */
#include "shell/url_rules.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <string>

namespace shell {
namespace {

constexpr std::size_t max_external_url = 16 * 1024;
constexpr std::array<std::string_view, 4> external_schemes = {"mailto:", "tel:", "http://", "https://"};

struct parsed_uri {
    std::string scheme;
    std::string host;
};

// A string_view need not end in a null byte, so it is copied for GLib. The parts are copied out as
// well, because the GUri is freed on return.
result<parsed_uri> parse_uri(std::string_view url) {
    g_autoptr(GError) error = nullptr;
    std::string text(url);
    g_autoptr(GUri) uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error);
    if (!uri) return make_error(std::string("malformed URL: ") + error->message);
    const char* host = g_uri_get_host(uri);
    // A URI without an authority gives a null host, from which a std::string must not be built.
    return parsed_uri{g_uri_get_scheme(uri), host ? host : ""};
}

bool is_loopback(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    g_autoptr(GInetAddress) address = g_inet_address_new_from_string(host.c_str());
    return address && g_inet_address_get_is_loopback(address);
}

}  // namespace

result<void> check_external_url(std::string_view url) {
    if (url.empty()) return make_error("open_url needs a URL");
    if (url.size() > max_external_url) return make_error("URL is too long to open");
    bool unsafe = std::any_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative without the cast and
        // count as control characters.
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (unsafe) return make_error("URL contains blanks or control characters");
    auto scheme = std::find_if(external_schemes.begin(), external_schemes.end(),
                               [&](std::string_view s) { return url.starts_with(s); });
    if (scheme == external_schemes.end())
        return make_error("only mailto:, tel:, http:// and https:// URLs can be opened");
    if (url.size() == scheme->size()) return make_error("URL has nothing after its scheme");
    if (scheme->ends_with("//")) {
        auto parsed = parse_uri(url);
        if (!parsed) return parsed.failure();
        if (parsed->host.empty()) return make_error("URL has no host");
    }
    return {};
}

result<void> check_update_url(std::string_view url, bool allow_loopback_http) {
    auto parsed = parse_uri(url);
    if (!parsed) return make_error("update URL " + std::string(url) + ": " + parsed.error_message());
    if (parsed->host.empty()) return make_error("update URL " + std::string(url) + " has no host");
    if (parsed->scheme == "https") return {};
    if (parsed->scheme == "http" && allow_loopback_http && is_loopback(parsed->host)) return {};
    return make_error("update URL must use https: " + std::string(url));
}

}  // namespace shell
