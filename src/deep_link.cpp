/*
 * Recognizes a link passed on the command line, remembers the latest one and announces it as an
 * event. The plugin's `get_current` serves a page that started listening after the event had gone
 * out.
 */
#include "deep_link.h"

#include <glib.h>

#include <algorithm>

namespace quelt {

std::optional<std::string> deep_link_from_args(const std::vector<std::string>& args,
                                               const std::vector<std::string>& schemes) {
    // The program path plus one argument. A launch with further options is not taken as a link.
    if (args.size() != 2) return std::nullopt;
    const std::string& candidate = args[1];
    if (!g_uri_is_valid(candidate.c_str(), G_URI_FLAGS_NONE, nullptr)) return std::nullopt;
    g_autofree char* scheme = g_uri_parse_scheme(candidate.c_str());  // lower-cased
    if (!scheme) return std::nullopt;
    const bool known = std::any_of(schemes.begin(), schemes.end(), [&](const std::string& s) {
        // URL schemes ignore case, so "IO.QUELT.QUELTDESK:" matches too.
        return g_ascii_strcasecmp(s.c_str(), scheme) == 0;
    });
    return known ? std::optional<std::string>(candidate) : std::nullopt;
}

bool deep_links::apply(shell::app_handle& app, const std::vector<std::string>& args) {
    auto link = deep_link_from_args(args, m_schemes);
    if (!link) return false;
    {
        // The lock ends before `emit`, so a listener that calls `current` cannot deadlock on it.
        std::lock_guard lock(m_mutex);
        m_current = *link;
    }
    app.emit("deep-link://new-url", shell::json::array({*link}));
    return true;
}

std::optional<std::string> deep_links::current() const {
    std::lock_guard lock(m_mutex);
    return m_current;
}

shell::plugin deep_links::make_plugin() {
    shell::plugin plugin{"deep-link", {}};
    plugin.commands.emplace(
        "get_current", shell::command{[this](const shell::command_call&) -> shell::result<shell::json> {
                                          auto link = current();
                                          // Same shape as the event: an array holding one link, or
                                          // null when there is none.
                                          return link ? shell::json::array({*link}) : shell::json(nullptr);
                                      },
                                      {}});
    return plugin;
}

}  // namespace quelt
