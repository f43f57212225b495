#pragma once

#include <optional>
#include <string>

namespace quelt {

// The signed-in user as the bearer token names them.
struct identity {
    std::string user_id;
    std::string first_name;
    std::string last_name;
    std::string username;
    std::string email;
    std::optional<std::string> org_id;  // set on workspace tokens
};

}  // namespace quelt
