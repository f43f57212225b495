#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "http/message.h"

namespace quelt {

// Answers kept while nothing they were computed from has moved: storage's change count is the same
// and the clock has not reached `until`. Small and bounded; a full cache starts over.
class answer_cache {
public:
    explicit answer_cache(size_t max_entries = 4096) : m_max(max_entries) {}

    std::optional<http::response> find(const std::string& key, uint64_t changes, int64_t now) {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end() || it->second.changes != changes || now >= it->second.until ||
            now < it->second.made)
            return std::nullopt;
        return it->second.answer;
    }

    void keep(const std::string& key, uint64_t changes, int64_t now, int64_t until, http::response answer) {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() >= m_max && !m_entries.contains(key)) m_entries.clear();
        m_entries[key] = {changes, now, until, std::move(answer)};
    }

private:
    struct entry {
        uint64_t changes;
        int64_t made, until;
        http::response answer;
    };
    size_t m_max;
    std::mutex m_mutex;
    std::unordered_map<std::string, entry> m_entries;
};

}  // namespace quelt
