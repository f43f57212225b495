#include "shell/events.h"

#include <algorithm>

namespace shell {

std::uint64_t event_listeners::add(std::string window_label, std::string event, std::uint64_t handler) {
    const auto id = m_next_id++;
    m_listeners.push_back({id, std::move(window_label), std::move(event), handler});
    return id;
}

bool event_listeners::remove(std::string_view window_label, std::uint64_t id) {
    const auto before = m_listeners.size();
    std::erase_if(m_listeners,
                  [&](const listener& l) { return l.id == id && l.window_label == window_label; });
    return m_listeners.size() != before;
}

void event_listeners::clear_window(std::string_view window_label) {
    std::erase_if(m_listeners, [&](const listener& l) { return l.window_label == window_label; });
}

std::vector<event_listeners::delivery> event_listeners::targets(
    std::string_view event, std::optional<std::string_view> window_label) const {
    std::vector<delivery> found;
    for (const auto& l : m_listeners)
        if (l.event == event && (!window_label || l.window_label == *window_label))
            found.push_back({l.window_label, l.id, l.handler});
    return found;
}

std::string delivery_script(const event_listeners::delivery& target, std::string_view event,
                            const nlohmann::json& payload) {
    const nlohmann::json message{{"event", std::string(event)}, {"id", target.id}, {"payload", payload}};
    // JSON text is a valid script expression; replacement on invalid UTF-8 keeps the script parseable.
    return "window.__QUELT__&&window.__QUELT__.__dispatch(" + std::to_string(target.handler) + "," +
           message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

}  // namespace shell
