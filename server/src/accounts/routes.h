#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/router.h"

namespace quelt::accounts {

void register_signup_routes(router& r);
void register_recovery_routes(router& r);
void register_workspace_routes(router& r);
void register_profile_routes(router& r);
void register_avatar_routes(router& r);

inline void register_routes(router& r) {
    register_signup_routes(r);
    register_recovery_routes(r);
    register_workspace_routes(r);
    register_profile_routes(r);
    register_avatar_routes(r);
}

// Shared by the account routes: a text member or "", and a refusal that reads as both `error` and `message`.
std::string text_field(const nlohmann::json& body, const char* name);
http::response refusal(int status, const std::string& text);
// A fresh sign-in of the account: its token pair and record, answered with `message`.
http::response signed_in(context& ctx, const user_record& user, const std::string& message);

}  // namespace quelt::accounts
