#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "settings.h"

namespace quelt::channel {

class graph_client;

// What keeps the webhook from working, in the operators' words; empty when ready.
std::vector<std::string> configuration_problems(const whatsapp_settings& w);

// The status the operators' page shows; asks Meta about the subscription only when nothing is missing.
nlohmann::json webhook_status(const whatsapp_settings& w, const graph_client& graph);

// Checks that the callback URL answers Meta's verification with the configured token, then asks Meta
// to deliver there. Returns an empty string on success, else why not.
std::string subscribe_webhook(const whatsapp_settings& w, const graph_client& graph);

}  // namespace quelt::channel
