/*
 * Sends queued webhook deliveries as signed HTTP POSTs and decides when a failed one is tried
 * again. Each sender thread takes one due delivery from the store, provided this instance leads
 * the "webhooks" job, sends it and records the outcome. Before each attempt the target is resolved
 * and checked again, and the transfer is pinned to an address from that check. The threads share
 * no delivery state in memory; the mutex and condition variable serve just for waking and stopping
 * them.
 */
#include "integrations/webhooks.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>

#include <algorithm>
#include <memory>

#include "auth/crypto.h"
#include "storage/bridge_store.h"

namespace quelt::integrations {
namespace {

constexpr int64_t timeout_ms = 10000;
// Kept above the 10 s transfer limit, so that a claim normally outlasts the attempt made under it.
constexpr int64_t lease_s = 30;
// Bytes of the receiver's answer kept for the delivery record.
constexpr size_t kept_answer = 1024;

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

struct url_parts {
    std::string scheme, host, port;
};

// Takes the address apart with libcurl's own parser, the library that later sends the request, so
// the host that is checked and the host that is contacted are read the same way.
std::optional<url_parts> split_url(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    url_parts out;
    auto get = [&](CURLUPart part, std::string& into, unsigned flags) {
        char* value = nullptr;
        if (curl_url_get(u.get(), part, &value, flags) != CURLUE_OK) return false;
        into = value;
        curl_free(value);
        return true;
    };
    // CURLU_DEFAULT_PORT fills in the scheme's port when the address names none, so an https
    // address without a port yields "443".
    if (!get(CURLUPART_SCHEME, out.scheme, 0) || !get(CURLUPART_HOST, out.host, 0) ||
        !get(CURLUPART_PORT, out.port, CURLU_DEFAULT_PORT))
        return std::nullopt;
    // getaddrinfo wants an IPv6 literal without brackets: "[::1]" becomes "::1".
    if (!out.host.empty() && out.host.front() == '[') out.host = out.host.substr(1, out.host.size() - 2);
    return out;
}

// libcurl's write callback. It reports the full chunk as taken even when it stores part or none of
// it, because a smaller count would make libcurl abort the transfer, and a long answer would then
// count as a failure.
size_t collect(char* data, size_t size, size_t count, void* out) {
    auto* s = static_cast<std::string*>(out);
    size_t n = size * count;
    if (s->size() < kept_answer) s->append(data, std::min(n, kept_answer - s->size()));
    return n;
}

}  // namespace

// Text that is not a numeric address counts as private, so callers must resolve host names first.
bool is_private_address(const std::string& a) {
    in_addr v4{};
    if (inet_pton(AF_INET, a.c_str(), &v4) == 1) {
        uint32_t ip = ntohl(v4.s_addr);
        auto in = [&](uint32_t net, int bits) { return (ip >> (32 - bits)) == (net >> (32 - bits)); };
        return in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0x7F000000, 8) ||
               in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0000000, 24) || in(0xC0A80000, 16) ||
               in(0xC6120000, 15) || ip >= 0xE0000000;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, a.c_str(), &v6) != 1) return true;  // not an address: never trusted
    const auto* b = v6.s6_addr;
    static const unsigned char zero[16] = {};
    bool unspecified_or_loopback = std::equal(b, b + 15, zero) && (b[15] == 0 || b[15] == 1);
    bool mapped_v4 = std::equal(b, b + 10, zero) && b[10] == 0xff && b[11] == 0xff;
    if (mapped_v4) {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, b + 12, text, sizeof text);
        return is_private_address(text);
    }
    return unspecified_or_loopback || (b[0] & 0xfe) == 0xfc /* unique local */ ||
           (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) || b[0] == 0xff /* multicast */;
}

// Returns an empty string when the address may be used, else a message fit for the user. pin is
// written on success alone.
std::string webhook_url_problem(const std::string& url, bool allow_private, std::string* pin) {
    if (url.size() > 2000) return "The address is too long";
    auto parts = split_url(url);
    if (!parts) return "Not a valid address";
    if (parts->scheme != "https" && !(allow_private && parts->scheme == "http"))
        return "The address must use https";
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(parts->host.c_str(), parts->port.c_str(), &hints, &found) != 0 || !found)
        return "The host name does not resolve";
    std::string first;
    bool refused = false;
    // One private address among the results refuses the whole host, even if others are public. The
    // loop runs on after a refusal so that the list is freed in one place.
    for (auto* ai = found; ai; ai = ai->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* addr =
            ai->ai_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr);
        if (!inet_ntop(ai->ai_family, addr, text, sizeof text)) continue;
        if (!allow_private && is_private_address(text)) refused = true;
        // The first usable address becomes the pin; IPv6 goes in brackets because its colons would
        // clash with the separators of "host:port:address".
        if (first.empty()) first = ai->ai_family == AF_INET6 ? "[" + std::string(text) + "]" : text;
    }
    freeaddrinfo(found);
    if (refused) return "The address is private or local; webhooks go only to public addresses";
    if (first.empty()) return "The host name does not resolve";
    if (pin) *pin = parts->host + ":" + parts->port + ":" + first;
    return "";
}

// The timestamp is part of the signed text, so a receiver can detect a changed time as well as a
// changed body.
std::string webhook_signature(const std::string& secret, int64_t timestamp, const std::string& body) {
    auto ts = std::to_string(timestamp);
    return "t=" + ts + ",v1=" + hex(hmac_sha256(secret, ts + "." + body));
}

int64_t webhook_retry_delay(int attempts, int64_t base) {
    int64_t delay = base;
    // With a base of 30, one failure gives 30 s, two give 60 and seven give 1920; eight reach
    // 3840, which is cut to 3600. Stopping at the limit also keeps a large attempt count from
    // overflowing.
    for (int i = 1; i < attempts && delay < 3600; ++i) delay *= 2;
    return std::min<int64_t>(delay, 3600);
}

webhook_sender::webhook_sender(services& svc, int threads) : m_svc(svc) {
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { run(); });
}

webhook_sender::~webhook_sender() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex although it is atomic: otherwise a thread that had just tested its
        // wait condition could miss the notification and sleep out its second.
        m_stop = true;
    }
    m_wake.notify_all();
    // A thread busy with a delivery finishes it first, so destruction can take as long as a
    // running attempt.
    for (auto& t : m_threads) t.join();
}

void webhook_sender::poke() {
    {
        std::lock_guard lock(m_mutex);
        // One wake-up per thread. Each pass through the wait uses up one, so the count drains to
        // zero and the threads go back to sleeping.
        m_poked = static_cast<int>(m_threads.size());
    }
    m_wake.notify_all();
}

void webhook_sender::run() {
    while (!m_stop) {
        std::vector<webhook_delivery> due;
        try {
            // Just one delivery is taken at a time, which leaves the rest for the other threads.
            // An instance that does not lead takes none and asks again after the wait.
            if (m_svc.cluster->leads("webhooks"))
                due = m_svc.store.webhooks().take_due(m_svc.now(), m_svc.now() + lease_s, 1);
        } catch (const std::exception& e) {
            // Say a backup holding the database past the busy wait: the next round asks again.
            std::fprintf(stderr, "webhooks: %s\n", e.what());
        }
        if (!due.empty()) {
            try {
                deliver(due.front());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "webhooks: %s\n", e.what());
            }
            // More may be due, so the queue is asked again at once; waiting starts when nothing
            // was taken.
            continue;
        }
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop.load() || m_poked > 0; });
        if (m_poked > 0) --m_poked;
    }
}

void webhook_sender::deliver(const webhook_delivery& d) {
    auto now = m_svc.now();
    std::string pin;
    // The host may resolve differently than when the endpoint was created, so it is checked again
    // here, and pin holds an address from this very check.
    std::string problem = webhook_url_problem(d.url, m_svc.config.webhooks_to_private, &pin);
    std::optional<int> status;
    std::string answer;
    if (problem.empty()) {
        CURL* curl = curl_easy_init();
        curl_slist* headers = nullptr;
        curl_slist* resolve = curl_slist_append(nullptr, pin.c_str());
        for (const auto& h : {std::string("Content-Type: application/json"), "X-Quelt-Event: " + d.event_type,
                              "X-Quelt-Delivery: " + d.id,
                              "X-Quelt-Signature: " + webhook_signature(d.secret, now, d.payload)})
            headers = curl_slist_append(headers, h.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, d.url.c_str());
        // Makes libcurl use the pinned address instead of looking the name up a second time, when
        // DNS could answer differently.
        curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl does not copy this buffer, so the payload must stay alive until the transfer
        // ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, d.payload.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(d.payload.size()));
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect could lead to an address that was never checked, so it is not followed, and a
        // 3xx answer counts as a failed attempt.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for timeouts, which does not work with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        auto rc = curl_easy_perform(curl);
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        curl_slist_free_all(headers);
        curl_slist_free_all(resolve);
        curl_easy_cleanup(curl);
        if (rc == CURLE_OK)
            status = static_cast<int>(code);
        else
            answer = curl_easy_strerror(rc);
    } else {
        answer = problem;
    }
    bool delivered = status && *status >= 200 && *status < 300;
    std::optional<int64_t> retry;
    if (!delivered) {
        // The stored count does not yet include this attempt, hence the + 1: a first failure waits
        // the base delay.
        int64_t at = now + webhook_retry_delay(d.attempt_count + 1, m_svc.config.webhook_retry_s);
        // No retry is set once it would fall more than a day after creation. Failing 84000 s after
        // creation with a 3600 s delay gives 87600, past the limit of 86400, so retry stays empty.
        if (at <= d.created_at + webhook_give_up_after) retry = at;
    }
    m_svc.store.webhooks().record_attempt(d.id, status, answer, delivered, retry, m_svc.now());
}

}  // namespace quelt::integrations
