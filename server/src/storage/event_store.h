#pragma once

#include <cstdint>
#include <string>

namespace quelt {

// Live events of a workspace are numbered without gaps or repeats, across restarts.
class event_store {
public:
    virtual ~event_store() = default;
    virtual int64_t next_sequence(const std::string& workspace_id) = 0;
    virtual int64_t last_sequence(const std::string& workspace_id) = 0;
};

}  // namespace quelt
