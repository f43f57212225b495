/*
 * Decides which browser origins may read the service's answers. preflight() answers permission
 * requests itself, and decorate() adds the origin headers to those and to ordinary answers; both
 * ask allows().
 */
#include "http/cors.h"

#include <algorithm>

namespace quelt::http {

cors_policy::cors_policy(std::vector<std::string> allowed_origins) : m_origins(std::move(allowed_origins)) {}

bool cors_policy::allows(const std::string& origin) const {
    return std::find(m_origins.begin(), m_origins.end(), origin) != m_origins.end();
}

std::optional<response> cors_policy::preflight(const request& req) const {
    // An OPTIONS request without this header is no preflight and is left to the caller.
    if (req.method != "OPTIONS" || !req.header("Access-Control-Request-Method")) return std::nullopt;
    auto origin = req.header("Origin");
    if (!origin || !allows(*origin)) return error_response(403, "Origin not allowed");
    response res;
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    // A fixed list, never an echo of what the page asked for: only what the interface sends.
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept, X-Requested-With");
    res.set_header("Access-Control-Max-Age", "600");
    decorate(req, res);
    return res;
}

void cors_policy::decorate(const request& req, response& res) const {
    auto origin = req.header("Origin");
    // Set for refused and missing origins too: the answer depends on Origin, so a cache must not
    // reuse it for another one.
    res.set_header("Vary", "Origin");
    if (!origin || !allows(*origin)) return;
    // Browsers reject "*" together with credentials, so the one origin is named.
    res.set_header("Access-Control-Allow-Origin", *origin);
    res.set_header("Access-Control-Allow-Credentials", "true");
}

}  // namespace quelt::http
