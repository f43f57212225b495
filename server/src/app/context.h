#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/identity.h"
#include "app/services.h"
#include "http/message.h"
#include "http/router.h"
#include "storage/workspace_store.h"

namespace quelt {

// What a handler receives: the request, path parameters, and what its guard resolved.
struct context {
    const http::request& req;
    const http::route_params& params;
    services& svc;
    std::optional<identity> user;               // guard::user and guard::workspace
    std::optional<workspace_record> workspace;  // guard::workspace
    std::optional<membership_record> membership;

    const std::string& param(std::string_view name) const;
    int64_t now() const { return svc.now(); }
    // An empty body reads as {}; anything but a JSON object is a 400.
    http::outcome<nlohmann::json> json_body() const;
    http::outcome<http::query_map> form_body() const;
};

}  // namespace quelt
