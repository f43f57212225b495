#pragma once

#include <string_view>

#include "shell/result.h"

namespace shell {

// Links the desktop may open: mailto:, tel:, http:// and https://, compared exactly, with no blanks
// or control characters that a handler could read as a second argument or a second line.
result<void> check_external_url(std::string_view url);

// Update manifests and packages come over https only; plain http only to this machine's loopback,
// and only when the build allows it (test and development builds).
result<void> check_update_url(std::string_view url, bool allow_loopback_http);

}  // namespace shell
