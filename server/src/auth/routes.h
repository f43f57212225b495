#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/router.h"

namespace quelt::auth {

inline constexpr const char* client_id = "queltesk-front";

void register_oauth_routes(router& r);
void register_account_routes(router& r);
void register_logo_routes(router& r);
// A picture's type by its own first bytes (JPEG, PNG, GIF or WebP), never by what a client claims.
std::optional<std::string> picture_type(std::string_view bytes);

inline void register_routes(router& r) {
    register_oauth_routes(r);
    register_account_routes(r);
    register_logo_routes(r);
}

}  // namespace quelt::auth
