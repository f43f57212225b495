/*
 * Gives handlers their path parameters and parsed bodies, turning malformed input into a 400
 * outcome rather than an exception.
 */
#include "app/context.h"

#include "http/url.h"

namespace quelt {

const std::string& context::param(std::string_view name) const {
    // Static, so the reference returned for an unknown name stays valid after the call.
    static const std::string empty;
    auto it = params.find(name);
    return it == params.end() ? empty : it->second;
}

http::outcome<nlohmann::json> context::json_body() const {
    if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) return nlohmann::json::object();
    // The false turns exceptions off: bad syntax yields a discarded value, tested next.
    auto parsed = nlohmann::json::parse(req.body, nullptr, false);
    if (parsed.is_discarded()) return http::http_error{400, "Malformed JSON body"};
    if (!parsed.is_object()) return http::http_error{400, "JSON body must be an object"};
    return parsed;
}

http::outcome<http::query_map> context::form_body() const {
    auto type = req.header("Content-Type").value_or("");
    // Searched for rather than compared, so a type followed by "; charset=utf-8" passes. An empty
    // body needs no type.
    if (!req.body.empty() && type.find("application/x-www-form-urlencoded") == std::string::npos) {
        return http::http_error{400, "Expected a form-encoded body"};
    }
    auto parsed = http::parse_form(req.body);
    if (!parsed) return http::http_error{400, "Malformed form body"};
    return std::move(*parsed);
}

}  // namespace quelt
