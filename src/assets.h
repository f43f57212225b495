#pragma once

#include <span>

#include "shell/asset_source.h"

// Generated at build time from ui/dist and src/icons.
namespace quelt::generated {
std::span<const shell::embedded_file> ui_files();
std::span<const shell::embedded_file> icon_files();
}  // namespace quelt::generated
