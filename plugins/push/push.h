#pragma once

#include "shell/plugin.h"

namespace quelt::push {

// `request_permission`, `get_token`, `take_pending_link`: the desktop has no push service.
shell::result<shell::plugin> make_plugin();

}  // namespace quelt::push
