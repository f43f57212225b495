#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace shell {

// The script every page gets before its own scripts: `globals` become window properties
// (e.g. {"__QUELT_CONFIG__": {...}}), then `window.__QUELT__` with invoke and listen.
std::string bridge_user_script(const std::string& handler_name, const nlohmann::json& globals);

}  // namespace shell
