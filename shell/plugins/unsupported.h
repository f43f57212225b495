#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/plugin.h"

namespace shell::plugins {

// Adds commands the permission table lists but this host does not implement; they answer with a
// clear error instead of the bridge's "unknown command".
void add_unsupported(plugin& target, std::initializer_list<std::string_view> names);

}  // namespace shell::plugins
