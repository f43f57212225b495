#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "http/message.h"

namespace quelt::http {

// Takes a request body piece by piece, so large uploads never sit whole in memory. Called on the
// connection's own coroutine, one call at a time.
class body_sink {
public:
    virtual ~body_sink() = default;
    // False stops the upload: the connection answers `refusal()` and closes.
    virtual bool write(std::string_view chunk) = 0;
    // The whole body has arrived.
    virtual response finish() = 0;
    virtual response refusal() = 0;
};

// What a request's head decides before any of its body is read: either streamed into `sink`, or
// refused at once, or (neither set) read whole and handled as usual.
struct stream_plan {
    std::unique_ptr<body_sink> sink;
    std::optional<response> refusal;
};

// Sees every request head (query parsed, body empty) that is not a socket upgrade.
using stream_decider = std::function<stream_plan(request& head)>;

}  // namespace quelt::http
