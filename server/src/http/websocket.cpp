// First: it brings <utility> in ahead of Asio.
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>

#include "http/websocket_session.h"

namespace quelt::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;

// Senders on other threads touch the queue state, which m_mutex guards; reads, writes, the timer
// and the handler belong to the stream's executor, where send and close post their work.
class websocket_session final : public websocket_peer,
                                public std::enable_shared_from_this<websocket_session> {
public:
    websocket_session(beast::tcp_stream stream, const websocket_limits& limits,
                      std::shared_ptr<websocket_handler> handler)
        : m_ws(std::move(stream)),
          m_close_timer(m_ws.get_executor()),
          m_limits(limits),
          m_handler(std::move(handler)) {}

    asio::awaitable<void> run(bhttp::request<bhttp::string_body> upgrade);
    send_result send(std::shared_ptr<const std::string> text) override;
    size_t room() const override;
    void close(uint16_t code, std::string reason) override;

private:
    template <class F>
    void guarded(const char* what, F&& call);
    void write_next();
    void close_on_strand(uint16_t code, std::string reason);
    void abort();

    websocket::stream<beast::tcp_stream> m_ws;
    asio::steady_timer m_close_timer;
    websocket_limits m_limits;
    std::shared_ptr<websocket_handler> m_handler;  // strand only

    mutable std::mutex m_mutex;
    // The front frame stays here until its write completes, so a frame in flight still counts
    // against both limits.
    std::deque<std::shared_ptr<const std::string>> m_queue;
    size_t m_bytes = 0;
    // True from the moment send posts write_next until that chain finds the queue empty or a write
    // fails. It keeps two writes from overlapping, which a Beast stream does not allow.
    bool m_writing = false;
    // Goes from false to true and never back; from then on send answers closed and room answers 0.
    bool m_closed = false;
};

template <class F>
void websocket_session::guarded(const char* what, F&& call) {
    // The handler is gone once run has finished, so a late drain does nothing.
    if (!m_handler) return;
    auto handler = m_handler;  // kept while a call suspends in its fiber
    try {
        call(*handler);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "socket handler failed in %s: %s\n", what, e.what());
        // Closing the socket fails the current or next read in run, and run then does the cleanup
        // and calls on_close.
        abort();
    } catch (...) {
        std::fprintf(stderr, "socket handler failed in %s\n", what);
        abort();
    }
}

asio::awaitable<void> websocket_session::run(bhttp::request<bhttp::string_body> upgrade) {
    auto self = shared_from_this();
    // The websocket stream keeps its own timeouts, set below; a deadline left on the TCP layer
    // could cut the connection underneath it.
    beast::get_lowest_layer(m_ws).expires_never();
    boost::system::error_code ec;
    // Failing to set the buffer size is not fatal: async_accept overwrites ec with its own result.
    beast::get_lowest_layer(m_ws).socket().set_option(
        asio::socket_base::send_buffer_size(m_limits.kernel_send_buffer), ec);
    m_ws.set_option(websocket::stream_base::timeout{m_limits.handshake_timeout, m_limits.idle_timeout, true});
    m_ws.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(bhttp::field::server, "quelt-server"); }));
    m_ws.read_message_max(m_limits.max_message);
    co_await m_ws.async_accept(upgrade, asio::redirect_error(asio::use_awaitable, ec));
    if (!ec) {
        // Handlers run in a fiber, so one that reads or writes the store suspends rather than hold
        // the network thread; the next message is read only once the last one is handled.
        std::function<void()> open = [&] { guarded("open", [&](websocket_handler& h) { h.on_open(self); }); };
        co_await in_fiber(std::move(open));
        beast::flat_buffer buffer;
        while (m_handler) {
            co_await m_ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            // Binary messages are read and dropped without telling the handler.
            if (m_ws.got_text()) {
                // The copy lives in this coroutine's frame, which stays suspended until the fiber
                // ends, so the closures may capture it by reference.
                auto text = beast::buffers_to_string(buffer.data());
                std::function<void()> handle = [&] {
                    guarded("message", [&](websocket_handler& h) { h.on_text(text); });
                };
                co_await in_fiber(std::move(handle));
            }
            // async_read appends to the buffer, so without this the next message would arrive with
            // the old one in front of it.
            buffer.consume(buffer.size());
        }
    }
    {
        // Marked closed before on_close runs, so a send made from there or from another thread is
        // refused rather than queued with no one to write it.
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_queue.clear();
        m_bytes = 0;
    }
    // Reached after a failed handshake too, so on_close can come without an on_open before it.
    guarded("close", [](websocket_handler& h) { h.on_close(); });
    // A handler that kept the peer from on_open would own this session while the session owns it;
    // letting go here breaks that cycle.
    m_handler.reset();
    m_close_timer.cancel();
    // A write still stuck on a peer that stopped reading must not keep the connection.
    boost::system::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

websocket_peer::send_result websocket_session::send(std::shared_ptr<const std::string> text) {
    std::lock_guard lock(m_mutex);
    if (m_closed) return send_result::closed;
    // With 1,000,000 bytes queued and the default limit of 1,048,576, a frame of 50,000 bytes is
    // refused. A frame larger than queue_bytes is refused even when the queue is empty.
    if (m_queue.size() >= m_limits.queue_frames || m_bytes + text->size() > m_limits.queue_bytes) {
        return send_result::full;
    }
    m_bytes += text->size();
    m_queue.push_back(std::move(text));
    if (!m_writing) {
        m_writing = true;
        asio::post(m_ws.get_executor(), [self = shared_from_this()] { self->write_next(); });
    }
    return send_result::queued;
}

size_t websocket_session::room() const {
    std::lock_guard lock(m_mutex);
    if (m_closed) return 0;
    return m_limits.queue_frames - std::min(m_limits.queue_frames, m_queue.size());
}

// Writes one frame at a time: the completion handler pops the frame and calls this again, until
// the queue is empty or the socket is closed.
void websocket_session::write_next() {
    std::shared_ptr<const std::string> next;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_queue.empty()) {
            m_writing = false;
            return;
        }
        next = m_queue.front();
    }
    m_ws.text(true);
    // The buffer does not own its bytes, and a close may clear the queue in mid-write, so the
    // completion handler holds the frame as well.
    m_ws.async_write(asio::buffer(*next),
                     [self = shared_from_this(), next](boost::system::error_code ec, size_t) {
                         bool drained = false;
                         {
                             std::lock_guard lock(self->m_mutex);
                             // A close during the write has already emptied the queue and zeroed
                             // m_bytes; subtracting again would wrap the unsigned count.
                             if (!self->m_queue.empty() && self->m_queue.front() == next) {
                                 self->m_bytes -= next->size();
                                 self->m_queue.pop_front();
                             }
                             if (ec) {
                                 self->m_closed = true;
                                 self->m_writing = false;
                                 return;
                             }
                             drained = self->m_queue.empty();
                         }
                         // Called without the lock because on_drained may call send, which takes
                         // it. m_writing is still true, so such a send just queues its frame and
                         // the write_next below picks it up.
                         if (drained) self->guarded("drain", [](websocket_handler& h) { h.on_drained(); });
                         self->write_next();
                     });
}

void websocket_session::close(uint16_t code, std::string reason) {
    asio::post(m_ws.get_executor(), [self = shared_from_this(), code, reason = std::move(reason)]() mutable {
        self->close_on_strand(code, std::move(reason));
    });
}

void websocket_session::close_on_strand(uint16_t code, std::string reason) {
    bool writing;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) return;
        m_closed = true;
        writing = m_writing;
        m_queue.clear();
        m_bytes = 0;
    }
    // Before the handshake completes the stream is not open and cannot carry a close frame; ending
    // the socket makes the accept in run fail instead.
    if (writing || !m_ws.is_open()) {
        abort();
        return;
    }
    websocket::close_reason why(static_cast<websocket::close_code>(code), reason);
    m_ws.async_close(why, [self = shared_from_this()](boost::system::error_code ec) {
        if (ec) self->abort();
    });
    // A client that does not answer the close frame (one that stopped reading) is not waited for.
    m_close_timer.expires_after(std::chrono::seconds(2));
    // When the read ends first, run cancels the timer; the wait then completes with an error and
    // skips the abort.
    m_close_timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (!ec) self->abort();
    });
}

void websocket_session::abort() {
    boost::system::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

std::shared_ptr<websocket_session> make_websocket_session(beast::tcp_stream stream,
                                                          const websocket_limits& limits,
                                                          std::shared_ptr<websocket_handler> handler) {
    return std::make_shared<websocket_session>(std::move(stream), limits, std::move(handler));
}

asio::awaitable<void> run_websocket(std::shared_ptr<websocket_session> session,
                                    bhttp::request<bhttp::string_body> upgrade) {
    co_await session->run(std::move(upgrade));
}

void stop_websocket(const std::shared_ptr<websocket_session>& session) {
    session->close(static_cast<uint16_t>(websocket::close_code::going_away), "server shutting down");
}

}  // namespace quelt::http
