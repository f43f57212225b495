#pragma once

#include <initializer_list>
#include <string_view>

#include "shell/plugin.h"

namespace shell {

// Commands the permission table lists but this host does not implement answer
// "plugin:{name}|{command} not supported", never a made-up value.
void add_unsupported(plugin& target, std::initializer_list<std::string_view> names);

}  // namespace shell
