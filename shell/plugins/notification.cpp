#include "shell/plugins/notification.h"

#include "shell/plugins/unsupported.h"

namespace shell {

plugin make_notification_plugin(notification_settings) {
    plugin p{"notification", {}};
    plugins::add_unsupported(p, {"notify", "is_permission_granted", "request_permission"});
    return p;
}

}  // namespace shell
