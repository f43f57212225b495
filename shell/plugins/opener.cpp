#include "shell/plugins/opener.h"

#include "shell/plugins/unsupported.h"

namespace shell {

plugin make_opener_plugin() {
    plugin p{"opener", {}};
    plugins::add_unsupported(p, {"open_url"});
    return p;
}

}  // namespace shell
