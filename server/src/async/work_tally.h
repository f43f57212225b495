#pragma once

#include <cstdint>
#include <string>

namespace quelt::async {

// The costly steps one request took: password hashes, database reads and committed writes. Test
// builds answer it in a header, so a test can tell two requests did the same work without timing them.
struct work_tally {
    int64_t hashes = 0;
    int64_t reads = 0;
    int64_t writes = 0;

    std::string text() const {
        return "hashes=" + std::to_string(hashes) + " reads=" + std::to_string(reads) +
               " writes=" + std::to_string(writes);
    }
};

// The tally of the request fiber running on this thread; null outside one (background threads,
// and work the database writer runs on behalf of a request, already counted as its write).
work_tally* current_work();

inline void count_hash() {
    if (auto* w = current_work()) ++w->hashes;
}
inline void count_read() {
    if (auto* w = current_work()) ++w->reads;
}
inline void count_write() {
    if (auto* w = current_work()) ++w->writes;
}

}  // namespace quelt::async
