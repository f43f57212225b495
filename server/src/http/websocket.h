#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http/message.h"

namespace quelt::http {

// One accepted socket as the application sees it; every member may be called from any thread.
class websocket_peer {
public:
    enum class send_result { queued, full, closed };

    virtual ~websocket_peer() = default;
    // Queues a text frame. A full queue refuses the frame and leaves the socket open, so the caller
    // decides whether to wait for on_drained or to drop the client.
    virtual send_result send(std::shared_ptr<const std::string> text) = 0;
    // Frames that may still be queued.
    virtual size_t room() const = 0;
    // A close frame when nothing is being written, else an abrupt close: a stuck writer never finishes.
    virtual void close(uint16_t code, std::string reason) = 0;
};

// What the application does with one socket. Called on the socket's own strand, one call at a time;
// an exception thrown here closes only this socket.
class websocket_handler {
public:
    virtual ~websocket_handler() = default;
    virtual void on_open(const std::shared_ptr<websocket_peer>& peer) = 0;
    virtual void on_text(std::string_view) {}
    // The send queue has emptied.
    virtual void on_drained() {}
    virtual void on_close() = 0;
};

struct upgrade_answer {
    std::shared_ptr<websocket_handler> handler;  // set: complete the handshake
    response refusal;                            // answered instead when there is no handler
};

// Decides an upgrade request before any handshake; the request's query is already parsed.
using upgrade_handler = std::function<upgrade_answer(request&)>;

// A client that stops reading holds at most the queue plus the kernel's send buffer.
struct websocket_limits {
    size_t queue_frames = 256;
    size_t queue_bytes = 1024 * 1024;
    int kernel_send_buffer = 256 * 1024;
    size_t max_message = 64 * 1024;
    std::chrono::seconds handshake_timeout{10};
    // Silence for this long closes the socket; a ping goes out at half of it.
    std::chrono::seconds idle_timeout{30};
};

}  // namespace quelt::http
