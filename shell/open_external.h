#pragma once

#include <string>

#include "shell/result.h"

namespace shell {

// Opens a mailto:, tel:, http:// or https:// URL with the desktop's default application, or with
// the program whose desktop entry id is `with`. Anything else is refused before a program runs.
result<void> open_external_url(const std::string& url, const std::string& with = {});

}  // namespace shell
