#include "shell/open_external.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "shell/url_rules.h"

namespace shell {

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

}  // namespace shell
