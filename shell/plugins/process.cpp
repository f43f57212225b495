/*
 * Offers two commands that ask the application object to exit or restart, both bound to the main
 * thread; only exit has its arguments checked before the handler runs.
 */
#include "shell/plugins/process.h"

#include "shell/plugins/guarded.h"
#include "shell/plugins/installer.h"

namespace shell {
namespace {

result<void> check_exit_args(const json& args) {
    if (!args.is_object()) return make_error("exit expects an object");
    // An absent or null code is accepted and becomes 0 in the handler; 3 passes, while 3.0 is
    // refused because it is stored as a float.
    if (auto code = args.find("code"); code != args.end() && !code->is_null() && !code->is_number_integer())
        return make_error("`code` must be a whole number");
    return {};
}

result<json> exit_process(const command_call& call) {
    auto code = call.args.find("code");
    call.app.exit(code != call.args.end() && code->is_number_integer() ? code->get<int>() : 0);
    return json(nullptr);
}

// After an update the new version's program starts; otherwise the running executable again.
result<json> restart_process(const command_call& call) {
    // Looked up at the call, not when the plugin is built, so an install earlier in this run can
    // change it.
    call.app.restart(restart_program());
    return json(nullptr);
}

}  // namespace

plugin make_process_plugin() {
    plugin p{"process", {}};
    p.commands.emplace("exit", command{plugins::guarded("plugin:process|exit", exit_process), check_exit_args,
                                       thread_affinity::main});
    p.commands.emplace(
        "restart",
        command{plugins::guarded("plugin:process|restart", restart_process), {}, thread_affinity::main});
    return p;
}

}  // namespace shell
