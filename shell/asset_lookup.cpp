/*
 * Turns a request path into a stored file and picks a media type from a key's extension. The path
 * loses one trailing slash, is decoded once and is then tried as a series of keys, the first hit
 * winning. The file pointer in a result comes from the source and is not owned by the caller. Take
 * the media type from the key that was found: "/about" has no extension, while "/about.html" gives
 * text/html.
 */
#include "shell/asset_lookup.h"

#include <glib.h>

#include <array>
#include <utility>

namespace shell {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// This is a plain text comparison: "/assets" also covers "/assets-old/a.js", and an empty prefix
// covers every path.
bool starts_with_any(std::string_view key, const std::vector<std::string>& prefixes) {
    for (const auto& prefix : prefixes)
        if (key.starts_with(prefix)) return true;
    return false;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end is copied as it is. Decoded
        // output is not scanned again: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

lookup_result lookup_asset(const asset_source& source, std::string_view request_path,
                           const asset_lookup_options& options) {
    // The slash goes before decoding, so an escaped one at the end (%2F) is kept. "/docs/" becomes
    // "/docs", and "/" becomes empty and selects the entry document.
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    // A NUL can only come from an escape; no stored key has one, and C-string consumers would cut at it.
    if (path.find('\0') != std::string::npos) return {lookup_status::bad_request, nullptr};
    if (path.empty())
        path = options.entry_key;
    else if (path.front() != '/')
        path.insert(path.begin(), '/');

    if (const auto* file = source.find(path)) return {lookup_status::found, file};
    // The exact key was tried first, so stored files under these prefixes are still served.
    if (starts_with_any(path, options.no_fallback_prefixes)) {
        g_debug("asset %s not stored; hashed build output has no fallback", path.c_str());
        return {lookup_status::not_found, nullptr};
    }
    for (const char* suffix : {".html", "/index.html"}) {
        const std::string candidate = path + suffix;
        g_debug("asset %s not stored, trying %s", path.c_str(), candidate.c_str());
        if (const auto* file = source.find(candidate)) return {lookup_status::found, file};
    }
    g_debug("asset %s not stored, serving the entry document", path.c_str());
    if (const auto* file = source.find(options.entry_key)) return {lookup_status::found, file};
    return {lookup_status::not_found, nullptr};
}

std::string_view media_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".wasm", "application/wasm"},
        {".mp3", "audio/mpeg"},
    }};
    // Only the last path segment is searched for a dot; otherwise "/v1.2/readme" would get the
    // extension ".2/readme".
    const auto slash = key.rfind('/');
    const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const auto extension = name.substr(dot);
    // The sizes are compared first because the comparison reads just ext.size() characters: ".js"
    // would otherwise match ".json".
    for (const auto& [ext, type] : types)
        if (ext.size() == extension.size() &&
            g_ascii_strncasecmp(ext.data(), extension.data(), ext.size()) == 0)
            return type;
    return "application/octet-stream";
}

}  // namespace shell
