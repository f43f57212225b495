#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelt {

struct stored_event {
    int64_t seq = 0;
    std::string type;
    std::string data;  // JSON object text, as recorded
    int64_t created_at = 0;
};

// Live events of a workspace are numbered without gaps or repeats, across restarts.
class event_store {
public:
    virtual ~event_store() = default;
    virtual int64_t next_sequence(const std::string& workspace_id) = 0;
    virtual int64_t last_sequence(const std::string& workspace_id) = 0;
    // Committed events with seq > after, oldest first.
    virtual std::vector<stored_event> events_after(const std::string& workspace_id, int64_t after,
                                                   int limit) = 0;
    // Keeps only the newest `keep` events of every workspace.
    virtual void prune(int64_t keep) = 0;
    // Called after every committed write (events or not); must be cheap and must not throw.
    virtual void set_commit_listener(std::function<void()> listener) = 0;
};

}  // namespace quelt
