#pragma once

// Beast side of the sockets; only the transport (server.cpp, websocket.cpp) includes this.
// <utility> must come before Asio (Boost 1.74 with g++ 12).
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <utility>

#include "async/work_tally.h"
#include "http/websocket.h"

namespace quelt::http {

class websocket_session;

// Takes over a connection whose upgrade was accepted; stop() ends it from any thread.
std::shared_ptr<websocket_session> make_websocket_session(boost::beast::tcp_stream stream,
                                                          const websocket_limits& limits,
                                                          std::shared_ptr<websocket_handler> handler);
// Runs the handshake and the socket until it closes.
boost::asio::awaitable<void> run_websocket(
    std::shared_ptr<websocket_session> session,
    boost::beast::http::request<boost::beast::http::string_body> upgrade);
void stop_websocket(const std::shared_ptr<websocket_session>& session);

// Runs work in a fiber on the awaiting coroutine's executor and completes once it has finished: work
// that waits for the database or the password hasher suspends there instead of holding the network
// thread (server.cpp).
// Answers the work it took.
boost::asio::awaitable<async::work_tally> in_fiber(std::function<void()> work);

}  // namespace quelt::http
