#pragma once

#include <string>
#include <vector>

#include "shell/plugin.h"

namespace shell {

struct updater_settings {
    std::vector<std::string> endpoints;
    std::string public_key;
    std::string current_version;
    bool allow_loopback_http = false;
};

// Fails when an endpoint or the public key is malformed, so a bad build setting stops start-up.
result<plugin> make_updater_plugin(updater_settings);

}  // namespace shell
