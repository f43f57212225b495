/*
 * Sends blocking HTTP requests through libcurl, with a new handle and header list per request.
 * post, get and plain_get end in transfer, which gathers the answer in memory, while fetch streams
 * a file to the caller's sink. Failures come back in the graph_answer: either status is set or
 * transport_error says why not, and an HTTP error such as 500 counts as an answer.
 * init_http_client has to run before the first request.
 */
#include "channel/graph_client.h"

#include <curl/curl.h>

#include <memory>

namespace quelt::channel {
namespace {

// Holds for the answers transfer keeps in memory. fetch has no limit of its own; its sink can stop
// the transfer.
constexpr size_t answer_limit = 1024 * 1024;

// libcurl takes a return value other than n as a write error. With 1,048,000 bytes held, a piece
// of 16,384 would pass 1,048,576, so 0 is returned and the exchange ends in transport_error.
size_t collect(char* data, size_t size, size_t count, void* target) {
    auto& body = *static_cast<std::string*>(target);
    size_t n = size * count;
    if (body.size() + n > answer_limit) return 0;  // an endless answer aborts the transfer
    body.append(data, n);
    return n;
}

// Frees the whole list from its head, so the owning pointer must hold the head.
struct slist_free {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct easy_free {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

void init_http_client() { curl_global_init(CURL_GLOBAL_DEFAULT); }

graph_client::graph_client(const whatsapp_settings& config, std::chrono::milliseconds timeout)
    : m_base(config.graph_url + "/" + config.graph_version),
      m_token(config.access_token),
      m_timeout(timeout) {}

graph_answer graph_client::post(const std::string& path, const std::string& json_body) const {
    return call("POST", path, &json_body);
}

graph_answer graph_client::get(const std::string& path) const { return call("GET", path, nullptr); }

namespace {

// A false from the sink becomes 0, which libcurl treats as a failed write and ends the transfer.
size_t stream_to(char* data, size_t size, size_t count, void* target) {
    auto& sink = *static_cast<const std::function<bool(std::string_view)>*>(target);
    size_t n = size * count;
    return sink(std::string_view(data, n)) ? n : 0;
}

}  // namespace

graph_answer graph_client::fetch(const std::string& url,
                                 const std::function<bool(std::string_view)>& sink) const {
    graph_answer out;
    std::unique_ptr<CURL, easy_free> curl(curl_easy_init());
    if (!curl) return (out.transport_error = "cannot start an HTTP request", out);
    std::unique_ptr<curl_slist, slist_free> headers(
        curl_slist_append(nullptr, ("Authorization: Bearer " + m_token).c_str()));
    // The raw pointer is for the calls below; curl keeps ownership and cleans up on return.
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // A whole file may take longer than an API call, but never forever.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(m_timeout.count(), 120000)));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    // Keeps libcurl from using signals for its timeouts, which do not go well with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Other schemes, such as file, are refused, since the address is passed in from outside this
    // class.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as its 3xx status, so the token goes to the given address and not on
    // to another one.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // From status 400 up the transfer fails before the error page reaches the sink, which would
    // otherwise take it for file content.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, stream_to);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    out.request_sent = true;
    // A status alone is not enough: a 200 that was cut off or stopped by the sink must not look
    // like a whole file. The error allowed here is the one FAILONERROR raises, where the status is
    // the real result.
    if (status > 0 && (rc == CURLE_OK || rc == CURLE_HTTP_RETURNED_ERROR)) {
        out.status = static_cast<int>(status);
    } else {
        out.transport_error = curl_easy_strerror(rc);
    }
    return out;
}

std::string graph_client::scrub(std::string text) const {
    // An empty token would be found at every position, and the loop would insert stars without
    // end.
    if (m_token.empty()) return text;
    for (auto at = text.find(m_token); at != std::string::npos; at = text.find(m_token, at))
        text.replace(at, m_token.size(), "***");
    return text;
}

graph_answer graph_client::call(const char* method, const std::string& path,
                                const std::string* json_body) const {
    // The parts are simply joined, so path has to bring its own leading slash.
    return transfer(method, m_base + path, "Bearer " + m_token, json_body, m_timeout);
}

// The empty authorization leaves the header out, so the access token is not sent to this address.
graph_answer plain_get(const std::string& url, std::chrono::milliseconds timeout) {
    return transfer("GET", url, "", nullptr, timeout);
}

graph_answer transfer(const char* method, const std::string& url, const std::string& authorization,
                      const std::string* json_body, std::chrono::milliseconds timeout) {
    graph_answer out;
    std::unique_ptr<CURL, easy_free> curl(curl_easy_init());
    if (!curl) return (out.transport_error = "cannot start an HTTP request", out);
    std::unique_ptr<curl_slist, slist_free> headers;
    auto add_header = [&](const std::string& h) {
        // Appending to a list returns the same head. Ownership is released first, because reset
        // would otherwise free the list it is about to hold.
        headers.reset(curl_slist_append(headers.release(), h.c_str()));
    };
    if (!authorization.empty()) add_header("Authorization: " + authorization);
    add_header("Accept: application/json");
    if (json_body) add_header("Content-Type: application/json");
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (json_body) {
        // libcurl does not copy the body, so json_body has to live until the transfer ends. The
        // explicit size spares it from looking for a terminating zero.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, json_body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(json_body->size()));
    }
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    // Connecting gets at most 5 seconds and no more than the whole exchange: a timeout of 10 s
    // gives 5000, one of 2 s gives 2000.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min<int64_t>(timeout.count(), 5000)));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out.body);
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Refused or unresolved connections never carried the request; anything later might have.
    out.request_sent =
        !(rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
          rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT);
    // An answer cut off after its status line counts as none. Together with request_sent the
    // caller can tell a refused connection, where nothing was sent, from a timeout, where the peer
    // may have acted on the request.
    if (rc == CURLE_OK && status > 0) {
        out.status = static_cast<int>(status);
    } else {
        out.transport_error = curl_easy_strerror(rc);
    }
    return out;
}

}  // namespace quelt::channel
