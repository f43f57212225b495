#include "shell/plugins/process.h"

#include "shell/plugins/unsupported.h"

namespace shell {

plugin make_process_plugin() {
    plugin p{"process", {}};
    plugins::add_unsupported(p, {"exit", "restart"});
    return p;
}

}  // namespace shell
