#pragma once

#include "shell/plugin.h"

namespace shell {

// `open_url`: hands mailto:, tel:, http:// and https:// URLs to the desktop's default handler.
plugin make_opener_plugin();

}  // namespace shell
