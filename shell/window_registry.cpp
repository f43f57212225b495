/*
 * Keeps the windows in a map from label to entry. `with` goes through `find`, so an absent label
 * simply skips the action.
 */
#include "shell/window_registry.h"

namespace shell {

// Adding a label again replaces its entry. Only the raw pointers are stored, and no reference is
// taken.
void window_registry::add(std::string label, window_entry entry) { m_windows[std::move(label)] = entry; }

const window_entry* window_registry::find(std::string_view label) const {
    const auto found = m_windows.find(label);
    // The pointer leads into the map itself, so it shows later changes to that entry.
    return found == m_windows.end() ? nullptr : &found->second;
}

// Names come out in sorted order, not in order of creation.
std::vector<std::string> window_registry::labels() const {
    std::vector<std::string> names;
    for (const auto& [label, entry] : m_windows) names.push_back(label);
    return names;
}

void window_registry::with(std::string_view label,
                           const std::function<void(const window_entry&)>& action) const {
    if (const auto* entry = find(label)) action(*entry);
}

void window_registry::for_each(
    const std::function<void(const std::string&, const window_entry&)>& action) const {
    for (const auto& [label, entry] : m_windows) action(label, entry);
}

}  // namespace shell
