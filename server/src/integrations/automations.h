#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/services.h"

namespace quelt::integrations {

// The actions this service offers to run on other apps' events, as the automations page lists them.
const nlohmann::json& automation_actions();

// A rule's configuration checked against its action's fields: the stored form, or field → message.
struct checked_config {
    nlohmann::json config;
    std::map<std::string, std::string> errors;
};
checked_config check_config(services& svc, const std::string& workspace_id, const nlohmann::json& action,
                            const nlohmann::json& config);
const nlohmann::json* find_action(std::string_view key);

// An event another app published: `quelt.connect.<workspace>.<source app>.<event type>` with a JSON body
// carrying at least `id` (the source's reference) and `data`.
struct incoming_event {
    std::string workspace_id;
    std::string source_app;
    std::string event_type;
    std::string source_ref;
    nlohmann::json data;
};
std::optional<incoming_event> read_incoming(std::string_view subject, std::string_view body,
                                            std::string& error);

// Runs the workspace's enabled rule for the event once, recording the delivery with its outcome; a
// repeat of an already recorded event does nothing. False when it was a repeat.
bool process_incoming(services& svc, const incoming_event& event);

}  // namespace quelt::integrations
