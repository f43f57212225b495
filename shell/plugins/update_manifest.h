#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/plugin.h"

namespace shell {

// latest.json: {"version", "notes"?, "date"?, "packages": {"<os>-<arch>": {"url", "signature"}}}
// where `signature` is the base64 text of the package's signature file.
struct update_manifest {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> date;
    std::string url;
    std::string signature;
};

result<update_manifest> parse_update_manifest(std::string_view body, std::string_view platform);
// The package key this build looks for, e.g. "linux-x86_64".
std::string_view host_platform();

}  // namespace shell
