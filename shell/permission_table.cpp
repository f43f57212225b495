#include "shell/permission_table.h"

namespace shell {

void permission_table::allow(const std::string& window_label, const std::string& command,
                             std::vector<std::string> url_patterns) {
    m_windows[window_label][command] = rule{std::move(url_patterns)};
}

result<void> permission_table::check(std::string_view window_label, std::string_view command,
                                     const nlohmann::json& args) const {
    auto refused = [&] { return make_error(std::string(command) + " not allowed"); };
    const auto window = m_windows.find(window_label);
    if (window == m_windows.end()) return refused();
    const auto entry = window->second.find(command);
    if (entry == window->second.end()) return refused();
    const auto& patterns = entry->second.url_patterns;
    if (patterns.empty()) return {};
    const auto url = args.is_object() ? args.find("url") : args.end();
    if (!args.is_object() || url == args.end() || !url->is_string()) return refused();
    for (const auto& pattern : patterns)
        if (glob_match(pattern, url->get_ref<const std::string&>())) return {};
    return refused();
}

std::vector<std::string> permission_table::commands_of(std::string_view window_label) const {
    std::vector<std::string> names;
    if (const auto window = m_windows.find(window_label); window != m_windows.end())
        for (const auto& [name, entry] : window->second) names.push_back(name);
    return names;
}

bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative wildcard match with one backtrack point: linear in practice, no recursion.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace shell
