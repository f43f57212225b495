#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace quelt::channel {

struct remembered_text {
    std::optional<std::string> profile_name;
    std::optional<std::string> text;
};

// The newest customer texts and names, held in memory only (lost on restart, by design).
class recent_texts {
public:
    explicit recent_texts(size_t keep = 200) : m_keep(keep) {}
    void remember(const std::string& provider_message_id, remembered_text entry);
    std::optional<remembered_text> find(const std::string& provider_message_id) const;

private:
    size_t m_keep;
    mutable std::mutex m_mutex;
    std::deque<std::pair<std::string, remembered_text>> m_entries;
};

// The process's one memory of them, shared by the bot and the operators' list.
recent_texts& customer_texts();

}  // namespace quelt::channel
