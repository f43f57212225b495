/*
 * Builds the "web-auth" plugin with one command made of two functions: check_request names the
 * text fields the payload must hold, and authenticate ignores its call and returns the
 * unsupported() error.
 */
#include "plugins/web-auth/error.h"
#include "plugins/web-auth/models.h"
#include "plugins/web-auth/web_auth.h"
#include "shell/arguments.h"

namespace quelt::web_auth {
namespace {

shell::result<void> check_request(const shell::json& args) {
    return shell::require_text_fields(args, "payload", request_type_name, {"url", "callbackScheme"});
}

shell::result<shell::json> authenticate(const shell::command_call&) { return unsupported(); }

}  // namespace

shell::result<shell::plugin> make_plugin() {
    shell::plugin plugin{"web-auth", {}};
    plugin.commands.emplace("authenticate", shell::command{authenticate, check_request});
    return plugin;
}

}  // namespace quelt::web_auth
