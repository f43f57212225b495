#include "shell/plugins/http_get.h"

#include <libsoup/soup.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/url_rules.h"

namespace shell {
namespace {

constexpr std::size_t chunk_size = 64 * 1024;
constexpr unsigned idle_timeout_seconds = 60;

// Cancels the exchange when the caller's time is up; joins on destruction.
class deadline {
public:
    deadline(GCancellable* cancellable, int timeout_ms) {
        if (timeout_ms <= 0) return;
        m_thread = std::thread([this, cancellable, timeout_ms] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [this] { return m_finished; })) {
                m_expired = true;
                g_cancellable_cancel(cancellable);
            }
        });
    }
    ~deadline() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    bool expired() {
        std::lock_guard lock(m_mutex);
        return m_expired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_thread;
};

error transfer_error(const http_get_request& request, deadline& timer, const GError* failure) {
    if (timer.expired())
        return make_error("request to " + request.url + " timed out after " +
                          std::to_string(request.timeout_ms) + " ms");
    return make_error("request to " + request.url +
                      " failed: " + (failure ? failure->message : "unknown error"));
}

result<void> check_response(const http_get_request& request, SoupMessage* message) {
    guint status = soup_message_get_status(message);
    if (status < 200 || status >= 300) {
        const char* reason = soup_message_get_reason_phrase(message);
        return make_error("update server answered " + std::to_string(status) +
                          (reason && *reason ? std::string(" ") + reason : "") + " for " + request.url);
    }
    return {};
}

// A redirect is checked before libsoup follows it, so a refused address is never contacted.
struct redirect_guard {
    const http_get_request& request;
    GCancellable* cancellable;
    std::optional<std::string> refused;

    static void on_restarted(SoupMessage* message, gpointer self_ptr) {
        auto* self = static_cast<redirect_guard*>(self_ptr);
        g_autofree char* target = g_uri_to_string(soup_message_get_uri(message));
        if (auto allowed = check_update_url(target, self->request.allow_loopback_http); !allowed) {
            self->refused = "redirected to a refused address: " + allowed.error_message();
            g_cancellable_cancel(self->cancellable);
        }
    }
};

std::optional<std::uint64_t> content_length(SoupMessage* message) {
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
    return static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
}

}  // namespace

result<void> http_get(const http_get_request& request, const body_start& on_start,
                      const body_chunk& on_chunk) {
    if (auto allowed = check_update_url(request.url, request.allow_loopback_http); !allowed) return allowed;
    g_autoptr(SoupSession) session = soup_session_new();
    soup_session_set_timeout(session, idle_timeout_seconds);
    g_autoptr(SoupMessage) message = soup_message_new(SOUP_METHOD_GET, request.url.c_str());
    if (!message) return make_error("malformed URL: " + request.url);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    for (const auto& [name, value] : request.headers)
        soup_message_headers_replace(headers, name.c_str(), value.c_str());

    g_autoptr(GCancellable) cancellable = g_cancellable_new();
    redirect_guard guard{request, cancellable, {}};
    g_signal_connect(message, "restarted", G_CALLBACK(&redirect_guard::on_restarted), &guard);
    deadline timer(cancellable, request.timeout_ms);
    g_autoptr(GError) failure = nullptr;
    g_autoptr(GInputStream) body = soup_session_send(session, message, cancellable, &failure);
    if (guard.refused) return make_error(*guard.refused);
    if (!body) return transfer_error(request, timer, failure);
    if (auto ok = check_response(request, message); !ok) return ok;

    auto length = content_length(message);
    if (request.max_bytes && length && *length > request.max_bytes)
        return make_error("download from " + request.url + " is larger than " +
                          std::to_string(request.max_bytes) + " bytes");
    on_start(length);

    std::vector<std::uint8_t> buffer(chunk_size);
    std::uint64_t received = 0;
    while (true) {
        gssize n = g_input_stream_read(body, buffer.data(), buffer.size(), cancellable, &failure);
        if (n < 0) return transfer_error(request, timer, failure);
        if (n == 0) break;
        received += static_cast<std::uint64_t>(n);
        if (request.max_bytes && received > request.max_bytes)
            return make_error("download from " + request.url + " is larger than " +
                              std::to_string(request.max_bytes) + " bytes");
        if (auto ok = on_chunk({buffer.data(), static_cast<std::size_t>(n)}); !ok) return ok;
    }
    if (length && received != *length)
        return make_error("download from " + request.url + " ended after " + std::to_string(received) +
                          " of " + std::to_string(*length) + " bytes");
    return {};
}

result<std::string> http_get_text(const http_get_request& request) {
    std::string text;
    auto ok = http_get(
        request, [](std::optional<std::uint64_t>) {},
        [&](minisign::bytes chunk) -> result<void> {
            text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
            return {};
        });
    if (!ok) return ok.failure();
    return text;
}

}  // namespace shell
