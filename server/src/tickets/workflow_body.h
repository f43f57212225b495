#pragma once

#include <nlohmann/json.hpp>

#include "http/message.h"
#include "storage/workflow_store.h"

namespace quelt::tickets {

constexpr size_t max_status_name = 100;

// A whole number, also when a form sends it as text ("3"); none when absent or null.
http::outcome<std::optional<int64_t>> read_whole(const nlohmann::json& body, const char* key, int64_t min,
                                                 int64_t max);

// Status create/update body. On update `previous` fills what the body leaves out.
http::outcome<status_input> read_status_input(const nlohmann::json& body,
                                              const ticket_status_record* previous, int default_order);
// The whole policy, as create and update send it.
http::outcome<sla_policy_record> read_policy(const nlohmann::json& body);
http::outcome<ticket_settings_patch> read_settings_patch(const nlohmann::json& body);

}  // namespace quelt::tickets
