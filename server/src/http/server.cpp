#include "http/server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "async/fiber.h"
#include "http/framing.h"
#include "http/url.h"
#include "http/websocket_session.h"

namespace quelt::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr auto idle_timeout = 60s;
constexpr auto drain_deadline = 10s;

template <class Body>
request to_request(bhttp::request<Body>& in) {
    request out;
    out.method = std::string(in.method_string());
    std::string_view target = in.target();
    auto q = target.find('?');
    out.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) out.query_string = std::string(target.substr(q + 1));
    for (const auto& field : in) {
        auto [it, inserted] =
            out.headers.emplace(std::string(field.name_string()), std::string(field.value()));
        if (!inserted) it->second += ", " + std::string(field.value());
    }
    if constexpr (std::is_same_v<Body, bhttp::string_body>) out.body = std::move(in.body());
    return out;
}

bhttp::response<bhttp::string_body> to_beast(response&& in, unsigned version, bool keep_alive) {
    add_security_headers(in);
    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(in.status), version};
    out.set(bhttp::field::server, "quelt-server");
    for (auto& [name, value] : in.headers) out.insert(name, value);
    out.body() = std::move(in.body);
    out.keep_alive(keep_alive);
    out.prepare_payload();
    return out;
}

response plain_error(int status, std::string_view message) { return error_response(status, message); }

// Reads until the header (or the whole request) is parsed. The parser is fed here rather than by
// Beast's read operations because it throws on an oversized trailer field (std::length_error), and
// thrown inside a composed operation that would escape into the io_context and end the process.
asio::awaitable<boost::system::error_code> read_part(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                                     request_parser& parser, bool header_only) {
    boost::system::error_code ec;
    auto finished = [&] { return header_only ? parser.is_header_done() : parser.is_done(); };
    bool need_more = buffer.size() == 0;
    while (!finished()) {
        if (need_more) {
            if (buffer.size() >= buffer.max_size()) co_return bhttp::error::buffer_overflow;
            auto space = buffer.prepare(std::min<size_t>(16384, buffer.max_size() - buffer.size()));
            size_t n = co_await stream.async_read_some(space, asio::redirect_error(asio::use_awaitable, ec));
            if (ec == asio::error::eof) {
                if (!parser.got_some()) co_return bhttp::error::end_of_stream;
                parser.put_eof(ec);
                if (ec) co_return ec;
                continue;
            }
            if (ec) co_return ec;
            buffer.commit(n);
        }
        buffer.consume(feed_parser(parser, buffer.data(), ec));
        if (ec == bhttp::error::need_more) {
            ec = {};
            need_more = true;
            continue;
        }
        if (ec) co_return ec;
        need_more = buffer.size() == 0;
    }
    co_return ec;
}

}  // namespace

struct server::impl {
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    server_options options;
    request_handler handler;
    upgrade_handler upgrade;
    stream_decider streams;
    std::atomic<bool> draining{false};

    // Every open connection; state is only touched on the connection's own strand, so a drain can
    // tell, on that strand, whether the connection is between requests.
    struct connection {
        beast::tcp_stream* stream;
        bool busy = false;
        bool open = true;
        std::shared_ptr<websocket_session> socket;  // set once the connection became a socket
    };
    std::mutex connections_mutex;
    std::list<std::shared_ptr<connection>> connections;

    asio::awaitable<void> accept_loop();
    asio::awaitable<void> session(tcp::socket socket);
    // True when the connection was handed over to a socket, which then owns it.
    asio::awaitable<bool> serve_requests(beast::tcp_stream& stream, connection& self);
    // Runs a handler (or an upload's finish) in a fiber, see respond's definition.
    asio::awaitable<response> respond(std::function<response()> work);
    asio::awaitable<void> write_and_linger(beast::tcp_stream& stream, response res, unsigned version);
    asio::awaitable<bool> write_response(beast::tcp_stream& stream, response res, unsigned version,
                                         bool keep_alive);
    // Feeds `length` body bytes to the sink and answers; false when the connection cannot be reused.
    asio::awaitable<bool> stream_body(beast::tcp_stream& stream, beast::flat_buffer& buffer, uint64_t length,
                                      body_sink& sink, unsigned version, bool keep_alive);
    upgrade_answer decide_upgrade(bhttp::request<bhttp::string_body>& raw);
    void start_drain();
    void close_idle_connections();
};

asio::awaitable<void> server::impl::accept_loop() {
    while (!draining) {
        boost::system::error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::make_strand(ioc),
                                                            asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            if (draining || ec == asio::error::operation_aborted) break;
            continue;
        }
        auto executor = socket.get_executor();
        asio::co_spawn(executor, session(std::move(socket)), asio::detached);
    }
}

namespace {

// Completes once the fiber has finished. A plain function, so that the coroutine awaiting it holds
// no capturing temporary in its co_await expression.
asio::awaitable<void> fiber_finished(std::shared_ptr<async::fiber_task> task) {
    auto initiation = [task = std::move(task)](auto done) {
        auto shared = std::make_shared<decltype(done)>(std::move(done));
        task->on_finish([shared] { std::move (*shared)(); });
    };
    return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(std::move(initiation),
                                                                        asio::use_awaitable);
}

}  // namespace

asio::awaitable<async::work_tally> in_fiber(std::function<void()> work) {
    auto executor = co_await asio::this_coro::executor;
    auto task = std::make_shared<async::fiber_task>(
        std::move(work), [executor](std::function<void()> f) { asio::post(executor, std::move(f)); });
    if (!task->start()) {
        auto finished = fiber_finished(task);
        co_await std::move(finished);
    }
    co_return task->work();
}

// The handler runs in a fiber on this connection's strand: a handler that waits for the database
// or the password hasher suspends there instead of holding the network thread.
asio::awaitable<response> server::impl::respond(std::function<response()> work) {
    response res;
    std::function<void()> run = [&] { res = work(); };
    [[maybe_unused]] auto tally = co_await in_fiber(std::move(run));
#ifdef QUELT_COUNT_WORK
    res.set_header("X-Quelt-Work", tally.text());
#endif
    co_return res;
}

asio::awaitable<void> server::impl::write_and_linger(beast::tcp_stream& stream, response res,
                                                     unsigned version) {
    // The client may still be sending the refused body; reading it off before closing keeps the
    // kernel from resetting the connection before the client has read the answer.
    boost::system::error_code ec;
    auto out = to_beast(std::move(res), version, false);
    co_await bhttp::async_write(stream, out, asio::redirect_error(asio::use_awaitable, ec));
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    std::array<char, 16384> sink;
    size_t drained = 0;
    stream.expires_after(2s);
    while (!ec && drained < 64 * 1024 * 1024) {
        drained += co_await stream.async_read_some(asio::buffer(sink),
                                                   asio::redirect_error(asio::use_awaitable, ec));
    }
}

asio::awaitable<bool> server::impl::write_response(beast::tcp_stream& stream, response res, unsigned version,
                                                   bool keep_alive) {
    boost::system::error_code ec;
    keep_alive = keep_alive && !draining;
    if (!res.stream) {
        auto out = to_beast(std::move(res), version, keep_alive);
        co_await bhttp::async_write(stream, out, asio::redirect_error(asio::use_awaitable, ec));
        co_return !ec && out.keep_alive();
    }
    add_security_headers(res);
    auto source = std::move(res.stream);
    bhttp::response<bhttp::buffer_body> out{static_cast<bhttp::status>(res.status), version};
    out.set(bhttp::field::server, "quelt-server");
    for (auto& [name, value] : res.headers) out.insert(name, value);
    out.content_length(source->size());
    out.keep_alive(keep_alive);
    out.body().data = nullptr;
    out.body().more = true;
    bhttp::response_serializer<bhttp::buffer_body> sr{out};
    co_await bhttp::async_write_header(stream, sr, asio::redirect_error(asio::use_awaitable, ec));
    std::vector<char> chunk(256 * 1024);
    uint64_t left = source->size();
    while (!ec && left > 0) {
        size_t n = source->read(chunk.data(), static_cast<size_t>(std::min<uint64_t>(chunk.size(), left)));
        if (n == 0) co_return false;  // the file shrank or failed: the client sees a short body
        left -= n;
        out.body().data = chunk.data();
        out.body().size = n;
        out.body().more = left > 0;
        stream.expires_after(idle_timeout);
        co_await bhttp::async_write(stream, sr, asio::redirect_error(asio::use_awaitable, ec));
        if (ec == bhttp::error::need_buffer) ec = {};
    }
    if (!ec && !sr.is_done()) {
        out.body().data = nullptr;
        out.body().more = false;
        co_await bhttp::async_write(stream, sr, asio::redirect_error(asio::use_awaitable, ec));
    }
    co_return !ec && keep_alive;
}

asio::awaitable<bool> server::impl::stream_body(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                                uint64_t length, body_sink& sink, unsigned version,
                                                bool keep_alive) {
    // The head's parser is left behind: the body is counted off the connection here, so no piece of
    // it is ever held beyond one read.
    // Pieces of 1 MiB: the sink (a file, mostly) sees few large writes rather than one per socket read.
    std::vector<char> chunk(1024 * 1024);
    uint64_t left = length;
    while (left > 0) {
        std::string_view piece;
        size_t from_buffer = static_cast<size_t>(std::min<uint64_t>(buffer.size(), left));
        if (from_buffer > 0) {
            piece = std::string_view(static_cast<const char*>(buffer.data().data()), from_buffer);
        } else {
            size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), left));
            size_t got = 0;
            while (got < want) {
                boost::system::error_code ec;
                stream.expires_after(idle_timeout);
                got += co_await stream.async_read_some(asio::buffer(chunk.data() + got, want - got),
                                                       asio::redirect_error(asio::use_awaitable, ec));
                if (ec) co_return false;  // the client went away: the sink discards what it has
            }
            piece = std::string_view(chunk.data(), got);
        }
        bool taken = sink.write(piece);
        if (from_buffer > 0) buffer.consume(from_buffer);
        left -= piece.size();
        if (!taken) {
            co_await write_and_linger(stream, sink.refusal(), version);
            co_return false;
        }
    }
    // Named, not a temporary in the co_await expression (g++ 12 destroys those twice).
    std::function<response()> finish = [&] { return sink.finish(); };
    auto finished = co_await respond(std::move(finish));
    co_return co_await write_response(stream, std::move(finished), version, keep_alive);
}

upgrade_answer server::impl::decide_upgrade(bhttp::request<bhttp::string_body>& raw) {
    request req = to_request(raw);  // an upgrade has no body, so nothing the handshake needs is moved away
    auto parsed = parse_form(req.query_string);
    upgrade_answer answer;
    if (!parsed) {
        answer.refusal = plain_error(400, "Malformed query string");
    } else {
        req.query = std::move(*parsed);
        try {
            answer = upgrade(req);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "internal error on upgrade %s: %s\n", req.path.c_str(), e.what());
            answer = {nullptr, plain_error(500, "Internal server error")};
        }
    }
    // Only the path: the query carries the socket token.
    std::fprintf(stderr, "%s %s %d (socket)\n", req.method.c_str(), req.path.c_str(),
                 answer.handler ? 101 : answer.refusal.status);
    return answer;
}

asio::awaitable<void> server::impl::session(tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    auto self = std::make_shared<connection>(connection{&stream, false, true, nullptr});
    {
        std::lock_guard lock(connections_mutex);
        connections.push_back(self);
    }
    bool handed_over = false;
    try {
        handed_over = co_await serve_requests(stream, *self);
    } catch (const std::exception& e) {
        // Containment: one connection's fault never reaches the io_context.
        std::fprintf(stderr, "connection error: %s\n", e.what());
    }
    if (!handed_over) {
        boost::system::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.socket().close(ignored);
        self->open = false;
    }
    std::lock_guard lock(connections_mutex);
    connections.remove(self);
}

asio::awaitable<bool> server::impl::serve_requests(beast::tcp_stream& stream, connection& self) {
    beast::flat_buffer buffer(buffer_limit);
    while (!draining) {
        request_parser parser;
        // The body limit is the route's, known once the head is: checked below. (An empty limit would
        // compare below every length in this Beast version.)
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        parser.header_limit(header_limit);
        stream.expires_after(idle_timeout);
        auto ec = co_await read_part(stream, buffer, parser, true);
        if (!ec) {
            // From here the request is accepted: a drain waits for its answer.
            self.busy = true;
            if (auto refusal = framing_refusal(parser.get())) {
                co_await write_and_linger(stream, plain_error(400, *refusal), 11);
                co_return false;
            }
            if (streams && !beast::websocket::is_upgrade(parser.get())) {
                request head = to_request(parser.get());
                auto plan = streams(head);
                if (plan.sink && parser.chunked()) {
                    plan = {nullptr, plain_error(411, "This upload needs a Content-Length")};
                }
                if (plan.refusal) {
                    co_await write_and_linger(stream, std::move(*plan.refusal), parser.get().version());
                    co_return false;
                }
                if (plan.sink) {
                    bool reusable =
                        co_await stream_body(stream, buffer, parser.content_length().value_or(0), *plan.sink,
                                             parser.get().version(), parser.get().keep_alive());
                    self.busy = false;
                    if (!reusable) co_return false;
                    continue;
                }
            }
            if (parser.content_length() && *parser.content_length() > options.max_body) {
                ec = bhttp::error::body_limit;
            } else {
                parser.body_limit(options.max_body);
                parser.eager(true);
                ec = co_await read_part(stream, buffer, parser, false);
            }
        }
        if (ec == bhttp::error::body_limit) {
            co_await write_and_linger(stream, plain_error(413, "Request body too large"), 11);
            co_return false;
        }
        if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof) {
            co_return false;
        }
        if (ec) {
            if (parser.is_header_done() || buffer.size() > 0) {
                co_await write_and_linger(stream, plain_error(400, "Malformed HTTP request"), 11);
            }
            co_return false;
        }
        auto& raw = parser.get();
        unsigned version = raw.version();
        bool keep_alive = raw.keep_alive();
        response res;
        if (upgrade && beast::websocket::is_upgrade(raw)) {
            // Deciding reads the store (the socket's token and membership): in a fiber too.
            upgrade_answer answer;
            std::function<void()> decide = [&] { answer = decide_upgrade(raw); };
            co_await in_fiber(std::move(decide));
            if (answer.handler) {
                auto socket =
                    make_websocket_session(std::move(stream), options.sockets, std::move(answer.handler));
                {
                    std::lock_guard lock(connections_mutex);
                    self.socket = socket;
                    self.busy = false;
                }
                if (!draining) co_await run_websocket(socket, parser.release());
                co_return true;
            }
            res = std::move(answer.refusal);
        } else {
            request req = to_request(raw);
            boost::system::error_code peer_error;
            auto peer = stream.socket().remote_endpoint(peer_error);
            if (!peer_error) req.remote_address = peer.address().to_string();
            std::function<response()> work = [&] { return handler(req); };
            res = co_await respond(std::move(work));
        }
        bool reusable = co_await write_response(stream, std::move(res), version, keep_alive);
        self.busy = false;
        if (!reusable) co_return false;
    }
    co_return false;
}

void server::impl::close_idle_connections() {
    std::lock_guard lock(connections_mutex);
    for (const auto& c : connections) {
        if (c->socket) {
            stop_websocket(c->socket);
            continue;
        }
        // Decided on the connection's strand, where busy and open cannot change underneath. A
        // request that has already arrived is served: the client has sent it and waits for it.
        asio::post(c->stream->get_executor(), [c] {
            boost::system::error_code ec;
            if (c->open && !c->busy && c->stream->socket().available(ec) == 0) c->stream->cancel();
        });
    }
}

void server::impl::start_drain() {
    draining = true;
    asio::post(acceptor.get_executor(), [this] {
        boost::system::error_code ignored;
        acceptor.close(ignored);
    });
    close_idle_connections();
}

server::server(std::unique_ptr<impl> state) : m_impl(std::move(state)) {}
server::~server() = default;

std::unique_ptr<server> server::bind(const server_options& options, std::string& error) {
    auto state = std::make_unique<impl>();
    state->options = options;
    boost::system::error_code ec;
    auto address = asio::ip::make_address(options.host, ec);
    if (ec) {
        error = "invalid listen address " + options.host;
        return nullptr;
    }
    tcp::endpoint endpoint{address, options.port};
    state->acceptor.open(endpoint.protocol(), ec);
    if (!ec) state->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) state->acceptor.bind(endpoint, ec);
    if (!ec) state->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + ec.message();
        return nullptr;
    }
    return std::unique_ptr<server>(new server(std::move(state)));
}

uint16_t server::port() const { return m_impl->acceptor.local_endpoint().port(); }

void server::run(request_handler handler, upgrade_handler upgrade, stream_decider streams) {
    auto& s = *m_impl;
    s.handler = std::move(handler);
    s.upgrade = std::move(upgrade);
    s.streams = std::move(streams);
    asio::signal_set signals(s.ioc, SIGINT, SIGTERM);
    asio::steady_timer deadline(s.ioc);
    asio::steady_timer poll(s.ioc);
    std::function<void()> wait_for_idle = [&] {
        bool empty;
        {
            std::lock_guard lock(s.connections_mutex);
            empty = s.connections.empty();
        }
        if (empty) {
            s.ioc.stop();
            return;
        }
        s.close_idle_connections();
        poll.expires_after(20ms);
        poll.async_wait([&](boost::system::error_code) { wait_for_idle(); });
    };
    signals.async_wait([&](boost::system::error_code ec, int) {
        if (ec) return;
        s.start_drain();
        deadline.expires_after(drain_deadline);
        deadline.async_wait([&](boost::system::error_code e) {
            if (!e) s.ioc.stop();
        });
        wait_for_idle();
    });
    asio::co_spawn(s.ioc, s.accept_loop(), asio::detached);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < std::max(1u, s.options.threads); ++i) pool.emplace_back([&] { s.ioc.run(); });
    s.ioc.run();
    for (auto& t : pool) t.join();
}

}  // namespace quelt::http
