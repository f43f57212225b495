/*
 * Builds the "push" plugin: its three commands share one handler that ignores the call and answers
 * with unsupported(), so the names stay registered and fail alike.
 */
#include "plugins/push/error.h"
#include "plugins/push/models.h"
#include "plugins/push/push.h"

namespace quelt::push {

shell::result<shell::plugin> make_plugin() {
    shell::plugin plugin{"push", {}};
    for (const char* name : {"request_permission", "get_token", "take_pending_link"})
        plugin.commands.emplace(
            name,
            shell::command{
                [](const shell::command_call&) -> shell::result<shell::json> { return unsupported(); }, {}});
    return plugin;
}

}  // namespace quelt::push
