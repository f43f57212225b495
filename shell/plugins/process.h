#pragma once

#include "shell/plugin.h"

namespace shell {

// `exit` and `restart`; restart starts the program an update installed in this run, if any.
plugin make_process_plugin();

}  // namespace shell
