#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "http/message.h"
#include "http/streaming.h"
#include "http/websocket.h"

namespace quelt::http {

struct server_options {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    size_t max_body = 10 * 1024 * 1024;
    unsigned threads = 2;
    websocket_limits sockets;
};

// Raw request in, response out; runs on a pool thread and must not throw.
using request_handler = std::function<response(request&)>;

// The HTTP/1.1 transport: a listener, keep-alive sessions as coroutines on a thread pool, body limits,
// and a drain on SIGTERM/SIGINT (stop accepting, finish requests in progress, close idle connections).
class server {
public:
    // Binds at once so the caller learns the port before serving.
    static std::unique_ptr<server> bind(const server_options& options, std::string& error);
    ~server();

    uint16_t port() const;
    // Blocks until a termination signal has been received and open requests have finished. Upgrade
    // requests go to `upgrade` when one is given (open sockets are closed on termination), else to
    // `handler` like any request. Requests that `streams` takes are read into their sink piece by piece
    // (no body limit but the sink's own).
    void run(request_handler handler, upgrade_handler upgrade = {}, stream_decider streams = {});

private:
    struct impl;
    explicit server(std::unique_ptr<impl> state);
    std::unique_ptr<impl> m_impl;
};

}  // namespace quelt::http
