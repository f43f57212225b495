#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/context.h"
#include "storage/auth_store.h"

namespace quelt {

// Claims every token carries so that the client can read the user without a stored record.
nlohmann::json user_claims(const user_record& user, int64_t now, int64_t ttl);
std::string issue_access_token(const services& svc, const user_record& user);
std::string issue_workspace_token(const services& svc, const user_record& user,
                                  const std::string& workspace_id);
std::optional<identity> identity_from_claims(const nlohmann::json& claims);

nlohmann::json user_json(const user_record& user);
nlohmann::json workspace_json(const workspace_record& workspace, const std::string& server_url);

}  // namespace quelt
