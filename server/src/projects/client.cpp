/*
 * Sends JSON requests to the project-tracking app and turns each outcome into a call_result. The
 * public methods only build a path and go through call, which takes a place under the in-flight
 * cap, runs one blocking libcurl transfer and sorts the result into a reason that callers can map
 * to a status. client_for makes the single client that requests share, so the cap holds for the
 * whole process. webhook_signature stands apart and serves calls coming the other way.
 */
#include "projects/client.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "async/worker_pool.h"

namespace quelt::projects {
namespace {

// 1 MiB, that is 1,048,576 bytes; an answer of exactly this size is still accepted.
constexpr size_t max_answer_bytes = 1 << 20;

struct sink {
    std::string data;
    bool too_big = false;
};

// libcurl calls this once per chunk. Returning less than it was given makes libcurl abort the
// transfer, so an oversized answer stops early instead of filling memory.
size_t collect(char* ptr, size_t size, size_t count, void* user) {
    auto* s = static_cast<sink*>(user);
    size_t n = size * count;
    if (s->data.size() + n > max_answer_bytes) {
        s->too_big = true;
        return 0;
    }
    s->data.append(ptr, n);
    return n;
}

// Percent-encodes all but the unreserved characters, so a slash in a key is sent as data and does
// not split the path: "a/b c" becomes "a%2Fb%20c". The unsigned char keeps the table index and
// isalnum valid for bytes above 127.
std::string escape_segment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out.push_back(static_cast<char>(ch));
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

call_result failure(const char* why, std::string message) {
    return {false, nullptr, why, std::move(message)};
}

// Releases a slot of the in-flight cap however the call ends.
struct slot {
    std::atomic<int>& count;
    ~slot() { --count; }
};

}  // namespace

client::client(std::string base_url, std::string token, int64_t timeout_ms, int max_in_flight)
    : m_base(std::move(base_url)),
      m_token(std::move(token)),
      m_timeout_ms(timeout_ms),
      m_max_in_flight(max_in_flight) {}

call_result client::call(const char* method, const std::string& path, const std::string& workspace_id,
                         const std::optional<nlohmann::json>& body) {
    if (!configured())
        return failure(reason::not_configured, "Project tracking is not connected on this server");
    // Counting first and comparing after keeps two threads from both taking the last place: with a
    // cap of 2, a third call sees 3, undoes its own count and leaves.
    if (++m_in_flight > m_max_in_flight) {
        --m_in_flight;
        return failure(reason::busy, "The project-tracking app is busy; try again shortly");
    }
    // Created only after the cap check, since the refused path above has already given its count
    // back.
    slot held{m_in_flight};

    CURL* curl = curl_easy_init();
    if (!curl) return failure(reason::unavailable, "Could not start a request to the project-tracking app");
    std::string url = m_base + path;
    std::string payload = body ? body->dump() : std::string();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, ("Authorization: Bearer " + m_token).c_str());
    headers = curl_slist_append(headers, ("X-Desk-Workspace: " + workspace_id).c_str());
    if (body) headers = curl_slist_append(headers, "Content-Type: application/json");
    sink answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 302 falls through to the status check and is reported as
    // unavailable.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with many
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeout_ms));
    // Connecting gets at most two seconds of the total: a limit of 10000 ms gives 2000, one of
    // 1500 gives 1500.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min<int64_t>(m_timeout_ms, 2000)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    if (body) {
        // libcurl keeps this pointer without copying the text, so payload has to live until the
        // transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
    }
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Must come before the cleanup, which destroys the handle. Without any response the status
    // stays 0.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (rc == CURLE_OPERATION_TIMEDOUT)
        return failure(reason::unavailable, "The project-tracking app did not answer in time");
    // The transfer result is judged before the status, because an answer cut off midway may
    // already have reported 200.
    if (rc != CURLE_OK || answer.too_big)
        return failure(reason::unavailable, "The project-tracking app could not be reached");
    if (status == 401 || status == 403)
        return failure(reason::not_granted,
                       "This workspace has not granted access to the project-tracking app");
    if (status == 404)
        return failure(reason::not_found, "The record no longer exists in the project-tracking app");
    if (status < 200 || status > 299) {
        return failure(reason::unavailable, "The project-tracking app answered " + std::to_string(status));
    }
    auto parsed = nlohmann::json::parse(answer.data, nullptr, false);
    // Callers look up fields in the body, so only an object counts as success; an empty 200 or 204
    // answer fails here too.
    if (parsed.is_discarded() || !parsed.is_object()) {
        return failure(reason::unavailable, "The project-tracking app sent an answer that does not read");
    }
    return {true, std::move(parsed), "", ""};
}

call_result client::list_projects(const std::string& workspace_id) {
    return call("GET", "/api/v1/projects", workspace_id, std::nullopt);
}

call_result client::create_issue(const std::string& workspace_id, const std::string& project_id,
                                 const nlohmann::json& issue) {
    return call("POST", "/api/v1/projects/" + escape_segment(project_id) + "/issues", workspace_id, issue);
}

call_result client::get_issue(const std::string& workspace_id, const std::string& key) {
    return call("GET", "/api/v1/issues/" + escape_segment(key), workspace_id, std::nullopt);
}

// Only the first call reads config; later calls get the same client whatever they pass. call_once
// also makes global libcurl setup finish before any request thread opens a handle.
client& client_for(const settings& config) {
    static std::once_flag once;
    static std::unique_ptr<client> made;
    std::call_once(once, [&] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Half the request threads at most (one per usable CPU, at least two), so other requests
        // keep being answered while the app is slow.
        cpu_set_t set;
        CPU_ZERO(&set);
        int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
        // With 8 usable CPUs the cap is 4; with 1, or when the query fails, it is 1.
        int cap = std::max(1, std::max(2, cpus) / 2);
        made = std::make_unique<client>(config.projects_url, config.projects_token,
                                        config.projects_timeout_ms, cap);
    });
    return *made;
}

std::string webhook_signature(const std::string& secret, const std::string& timestamp,
                              const std::string& body) {
    std::string message = timestamp + "." + body;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    crypto_auth_hmacsha256_final(&st, mac);
    // Two digits per byte plus the terminating zero that sodium_bin2hex writes.
    char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return std::string("sha256=") + hex;
}

}  // namespace quelt::projects
