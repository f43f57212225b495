#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

// Installation layout: <root>/versions/<version>/ holds one unpacked package (bin/quelt-desk and
// its files) and <root>/current is a relative link to the active one. A new version is unpacked
// into a staging folder beside the others and becomes active by renaming a fresh link over
// `current`, so an interrupted or refused install never touches the running version.
std::filesystem::path default_install_root();  // <user data dir>/quelt-desk
inline constexpr std::string_view installed_program = "bin/quelt-desk";

// Unpacks a verified .tar.gz package; answers the new version's program.
result<std::filesystem::path> install_package(const std::filesystem::path& root,
                                              const std::filesystem::path& package, std::string_view version);

// The program an install in this run activated; empty when none (restart the running executable).
void set_restart_program(std::string program);
std::string restart_program();

}  // namespace shell
