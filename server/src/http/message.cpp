/*
 * Implements the request and response values that handlers work with: lookups on a request, and
 * builders for JSON, error, HTML and redirect answers. Header names are compared without regard to
 * case, through the same comparison for the request's map and the response's list.
 * add_security_headers() has to run once the Content-Type is final, because it reads it to decide
 * whether the rules for pages apply.
 */
#include "http/message.h"

#include <algorithm>
#include <cctype>

#include "http/url.h"

namespace quelt::http {

bool case_insensitive_less::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> request::header(std::string_view name) const {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> request::query_value(std::string_view name) const {
    // The map allows repeated names; one value is returned even then.
    auto it = query.find(name);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> request::cookie(std::string_view name) const {
    auto raw = header("Cookie");
    if (!raw) return std::nullopt;
    return find_cookie(*raw, name);
}

void response::set_header(std::string name, std::string value) {
    for (auto& [key, existing] : headers) {
        // If neither name sorts before the other, they differ at most in case: setting
        // "content-type" replaces the value of "Content-Type" and keeps the first spelling. A
        // second Set-Cookie would therefore replace the first.
        if (!case_insensitive_less{}(key, name) && !case_insensitive_less{}(name, key)) {
            existing = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> response::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (!case_insensitive_less{}(key, name) && !case_insensitive_less{}(name, key)) return value;
    }
    return std::nullopt;
}

response json_response(int status, const nlohmann::json& body) {
    response r;
    r.status = status;
    // By default dump() throws on invalid UTF-8; this handler puts the replacement character in
    // its place, so bad text in the data does not cost the whole answer.
    r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    r.set_header("Content-Type", "application/json");
    return r;
}

response error_response(int status, std::string_view message) {
    return json_response(status, {{"success", false}, {"message", message}});
}

response html_response(int status, std::string body, std::string_view style_hashes) {
    response r;
    r.status = status;
    r.body = std::move(body);
    r.set_header("Content-Type", "text/html; charset=utf-8");
    r.set_header("Cache-Control", "no-store");
    std::string policy = "default-src 'none'; frame-ancestors 'none'; base-uri 'none'";
    // Without hashes, default-src 'none' blocks styles as well.
    if (!style_hashes.empty()) policy += "; style-src " + std::string(style_hashes);
    r.set_header("Content-Security-Policy", policy);
    return r;
}

void add_security_headers(response& r) {
    r.set_header("X-Content-Type-Options", "nosniff");
    // Not no-referrer: browsers then send "Origin: null" with the sign-in form, which is refused.
    r.set_header("Referrer-Policy", "same-origin");
    auto type = r.header("Content-Type");
    // Compares only the start, since the type usually goes on with "; charset=utf-8".
    if (!type || type->rfind("text/html", 0) != 0) return;
    // Pages are never framed; one built without html_response still gets the strict policy.
    r.set_header("X-Frame-Options", "DENY");
    // An existing policy stays, or the style hashes set by html_response() would be lost.
    if (!r.header("Content-Security-Policy")) {
        r.set_header("Content-Security-Policy",
                     "default-src 'none'; frame-ancestors 'none'; base-uri 'none'");
    }
}

response redirect_response(const std::string& location) {
    response r;
    r.status = 302;
    r.set_header("Location", location);
    r.set_header("Cache-Control", "no-store");
    return r;
}

}  // namespace quelt::http
