/*
 * Registers, for each name, a handler that ignores its call and returns an error text, captured by
 * copy because the handler outlives the loop variable.
 */
#include "shell/unsupported.h"

#include <string>

namespace shell {

void add_unsupported(plugin& target, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        std::string text = "plugin:" + target.name + "|" + std::string(name) + " not supported";
        target.commands.emplace(
            std::string(name),
            command{[text](const command_call&) -> result<json> { return make_error(text); }, {}});
    }
}

}  // namespace shell
