#pragma once

#include <string>
#include <vector>

#include "http/message.h"

namespace quelt::http {

// Cross-origin policy: the host's app-scheme origin plus configured web origins, matched exactly.
// Allowed origins are echoed with credentials; any other origin gets no CORS headers at all.
class cors_policy {
public:
    explicit cors_policy(std::vector<std::string> allowed_origins);

    bool allows(const std::string& origin) const;
    // Answers a preflight, or nothing when the request is not one.
    std::optional<response> preflight(const request& req) const;
    void decorate(const request& req, response& res) const;

private:
    std::vector<std::string> m_origins;
};

}  // namespace quelt::http
