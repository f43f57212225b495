#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/plugins/minisign.h"
#include "shell/result.h"

namespace shell {

struct http_get_request {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    int timeout_ms = 0;  // whole exchange, body included; 0: only the session's idle timeout
    bool allow_loopback_http = false;
    std::uint64_t max_bytes = 0;
};

using body_start = std::function<void(std::optional<std::uint64_t> content_length)>;
using body_chunk = std::function<result<void>(minisign::bytes)>;

// Blocking GET for worker threads (one session per call, so no libsoup state is shared between
// threads). Redirects are followed, but their target must pass the same URL rule.
result<void> http_get(const http_get_request& request, const body_start& on_start,
                      const body_chunk& on_chunk);
result<std::string> http_get_text(const http_get_request& request);

}  // namespace shell
