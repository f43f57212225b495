/*
 * Builds a plugin with one command that passes a URL to the desktop; the argument check runs
 * before the handler, which therefore reads `url` without testing its type again.
 */
#include "shell/plugins/opener.h"

#include "shell/open_external.h"
#include "shell/plugins/guarded.h"
#include "shell/url_rules.h"

namespace shell {
namespace {

result<void> check_open_args(const json& args) {
    if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
        return make_error("`url` must be text");
    // A null `with` counts as absent: the handler turns both into an empty program name.
    if (auto with = args.find("with"); with != args.end() && !with->is_null() && !with->is_string())
        return make_error("`with` must be the desktop id of a program");
    // Reached only once `url` is known to be text, which get_ref needs.
    return check_external_url(args["url"].get_ref<const std::string&>());
}

result<json> open_url(const command_call& call) {
    auto with = call.args.find("with");
    std::string program = with != call.args.end() && with->is_string() ? with->get<std::string>() : "";
    if (auto ok = open_external_url(call.args["url"].get<std::string>(), program); !ok) return ok.failure();
    return json(nullptr);
}

}  // namespace

plugin make_opener_plugin() {
    plugin p{"opener", {}};
    p.commands.emplace("open_url", command{plugins::guarded("plugin:opener|open_url", open_url),
                                           check_open_args, thread_affinity::pool});
    return p;
}

}  // namespace shell
