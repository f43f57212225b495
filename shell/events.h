#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Interface-side listeners known to the host. `handler` is the page's own id for its callback,
// chosen by the page before it asks, so an event emitted right after `listen` is not lost.
class event_listeners {
public:
    struct delivery {
        std::string window_label;
        std::uint64_t id;
        std::uint64_t handler;
    };

    std::uint64_t add(std::string window_label, std::string event, std::uint64_t handler);
    bool remove(std::string_view window_label, std::uint64_t id);
    // A page load drops what the previous document registered.
    void clear_window(std::string_view window_label);
    // Listeners of `event`, in every window or only in `window_label`.
    std::vector<delivery> targets(std::string_view event, std::optional<std::string_view> window_label) const;

private:
    struct listener {
        std::uint64_t id;
        std::string window_label;
        std::string event;
        std::uint64_t handler;
    };
    std::vector<listener> m_listeners;
    std::uint64_t m_next_id = 1;
};

// The script a web view evaluates to deliver one event to one listener.
std::string delivery_script(const event_listeners::delivery& target, std::string_view event,
                            const nlohmann::json& payload);

}  // namespace shell
