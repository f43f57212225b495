#pragma once

#include "shell/plugin.h"

namespace quelt::web_auth {

// `authenticate`: the request's shape is checked, then the desktop refuses: it has no native sheet.
shell::result<shell::plugin> make_plugin();

}  // namespace quelt::web_auth
