#include "shell/plugins/updater.h"

#include "shell/plugins/unsupported.h"

namespace shell {

result<plugin> make_updater_plugin(updater_settings) {
    plugin p{"updater", {}};
    plugins::add_unsupported(p, {"check", "download", "install", "download_and_install"});
    return p;
}

}  // namespace shell
