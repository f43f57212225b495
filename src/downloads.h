#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <string>

#include "shell/plugin.h"

namespace quelt {

// A file name the interface offered, reduced to one safe path component: no directories, no leading
// dots, no control characters; "download" when nothing is left.
std::string safe_file_name(const std::string& offered);

// `dir/name`, else `dir/stem (1).ext`, `(2)` …: the first that did not exist, created empty and
// exclusively so that two saves never take the same name. Empty on failure.
std::filesystem::path create_unused(const std::filesystem::path& dir, const std::string& name);

// The "download" plugin: save {name, data (base64), mime?} writes the bytes into the user's download
// folder (XDG) under a name that overwrites nothing, raises a desktop notification whose "Open folder"
// action opens that folder, and answers {path, name}.
shell::plugin make_downloads_plugin(GDBusConnection* session_bus);

}  // namespace quelt
