#include "shell/plugins/opener.h"

#include <gio/gio.h>
#include <gio/gdesktopappinfo.h>

#include "shell/plugins/guarded.h"
#include "shell/plugins/open_external.h"
#include "shell/plugins/url_rules.h"

namespace shell {
namespace {

result<void> check_open_args(const json& args) {
    if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
        return make_error("`url` must be text");
    if (auto with = args.find("with"); with != args.end() && !with->is_null() && !with->is_string())
        return make_error("`with` must be the desktop id of a program");
    return check_external_url(args["url"].get_ref<const std::string&>());
}

result<json> open_url(const command_call& call) {
    auto with = call.args.find("with");
    std::string program = with != call.args.end() && with->is_string() ? with->get<std::string>() : "";
    if (auto ok = open_external_url(call.args["url"].get<std::string>(), program); !ok) return ok.failure();
    return json(nullptr);
}

}  // namespace

// `with` names an installed program by its desktop entry id, never a path or a command line.
result<void> open_external_url(const std::string& url, const std::string& with) {
    if (auto ok = check_external_url(url); !ok) return ok;
    g_autoptr(GError) failure = nullptr;
    if (with.empty()) {
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &failure))
            return make_error(std::string("could not open the URL: ") + failure->message);
        return {};
    }
    if (with.find('/') != std::string::npos) return make_error("`with` must be a desktop entry id");
    std::string id = with.ends_with(".desktop") ? with : with + ".desktop";
    g_autoptr(GDesktopAppInfo) app = g_desktop_app_info_new(id.c_str());
    if (!app) return make_error("no program " + id + " is installed");
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    if (!g_app_info_launch_uris(G_APP_INFO(app), &uris, nullptr, &failure))
        return make_error(std::string("could not open the URL: ") + failure->message);
    return {};
}

plugin make_opener_plugin() {
    plugin p{"opener", {}};
    p.commands.emplace("open_url",
                       command{plugins::guarded("plugin:opener|open_url", open_url), check_open_args, thread_affinity::pool});
    return p;
}

}  // namespace shell
