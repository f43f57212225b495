#pragma once

#include <optional>
#include <string>

namespace quelt::web_auth {

// The command argument `payload`.
struct authenticate_request {
    std::string url;
    std::string callback_scheme;  // JSON: callbackScheme
};

struct authenticate_response {
    std::optional<std::string> url;
    std::optional<bool> canceled;
};

inline constexpr const char* request_type_name = "struct AuthenticateRequest";

}  // namespace quelt::web_auth
