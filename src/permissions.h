#pragma once

#include <span>
#include <string>
#include <vector>

#include "shell/permission_table.h"

namespace quelt {

struct permission_row {
    const char* plugin;
    std::vector<const char*> commands;
    std::vector<std::string> url_patterns;  // restricts the `url` argument; empty: any
};

// The commands the interface in the window `main` may call, as one table.
std::span<const permission_row> main_window_permissions();

shell::permission_table build_permission_table();

}  // namespace quelt
