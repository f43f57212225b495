#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/identity.h"

namespace quelt {

// Bearer tokens whose signature and claims were already checked, with the identity they carry: an
// inbox sends the same token with every request, and checking it again gives the same answer until
// it expires. Small and bounded; a full cache starts over.
class verified_tokens {
public:
    explicit verified_tokens(size_t max_entries = 4096) : m_max(max_entries) {}

    // The identity of a token seen before that has not expired by `now`.
    std::optional<identity> find(const std::string& token, int64_t now) {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(token);
        if (it == m_entries.end() || now >= it->second.expires) return std::nullopt;
        return it->second.who;
    }

    void keep(const std::string& token, int64_t expires, const identity& who) {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() >= m_max && !m_entries.contains(token)) m_entries.clear();
        m_entries[token] = {expires, who};
    }

private:
    struct entry {
        int64_t expires;
        identity who;
    };
    size_t m_max;
    std::mutex m_mutex;
    std::unordered_map<std::string, entry> m_entries;
};

}  // namespace quelt
