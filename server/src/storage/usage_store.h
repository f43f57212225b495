#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelt {

struct stored_file {
    std::string id;
    std::string file_name;
    std::string mime_type;
    int64_t created_at = 0;
    int64_t size_bytes = 0;
    std::string ticket_id;
};

struct storage_usage {
    int64_t used_bytes = 0;
    int64_t file_count = 0;
    int64_t unsized_files = 0;  // attachments whose size was never recorded (size_bytes < 0)
    std::vector<stored_file> largest;
};

// How much attachment storage a workspace uses.
class usage_store {
public:
    virtual ~usage_store() = default;
    virtual storage_usage workspace_usage(const std::string& workspace_id, int top) = 0;
    // Records sizes that were never recorded: `size_of` gives an object's size, or -1 when it is gone.
    // Returns how many attachments got their size.
    virtual int64_t backfill_sizes(const std::function<int64_t(const std::string& object_key)>& size_of) = 0;
};

}  // namespace quelt
