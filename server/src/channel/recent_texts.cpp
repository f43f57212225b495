/*
 * Keeps a bounded, mutex-guarded list of texts by message id. The first entry for an id wins, the
 * oldest is dropped beyond the limit, and find returns a copy, so the result outlives later
 * removals.
 */
#include "channel/recent_texts.h"

namespace quelt::channel {

void recent_texts::remember(const std::string& id, remembered_text entry) {
    std::lock_guard lock(m_mutex);
    for (auto& e : m_entries) {
        if (e.first == id) return;
    }
    m_entries.emplace_back(id, std::move(entry));
    while (m_entries.size() > m_keep) m_entries.pop_front();
}

std::optional<remembered_text> recent_texts::find(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->first == id) return it->second;
    }
    return std::nullopt;
}

recent_texts& customer_texts() {
    static recent_texts texts;
    return texts;
}

}  // namespace quelt::channel
