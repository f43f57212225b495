#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings.h"

namespace quelt::channel {

// One answer from the Graph API. status is empty when no answer came (refused, timed out, cut off).
struct graph_answer {
    std::optional<int> status;
    std::string body;
    std::string transport_error;  // why no answer came
    bool request_sent = false;    // the request may have reached the peer
};

// The Graph API at the configured base address and version, with the configured access token. The
// token travels only in the Authorization header: never in a URL, an answer or a log line.
class graph_client {
public:
    explicit graph_client(const whatsapp_settings& config,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

    graph_answer post(const std::string& path, const std::string& json_body) const;
    graph_answer get(const std::string& path) const;
    // GET of an absolute address with the access token (Meta's media addresses), the body handed to
    // `sink` piece by piece (false stops the transfer); the answer's body stays empty.
    graph_answer fetch(const std::string& url, const std::function<bool(std::string_view)>& sink) const;
    const std::string& base() const { return m_base; }
    // Removes the access token wherever a text might carry it.
    std::string scrub(std::string text) const;

private:
    graph_answer call(const char* method, const std::string& path, const std::string* json_body) const;

    std::string m_base;  // base URL + "/" + version
    std::string m_token;
    std::chrono::milliseconds m_timeout;
};

// One HTTP exchange; `authorization` is the header's value, or empty for none.
graph_answer transfer(const char* method, const std::string& url, const std::string& authorization,
                      const std::string* json_body, std::chrono::milliseconds timeout);
graph_answer plain_get(const std::string& url, std::chrono::milliseconds timeout);

// Once per process, before any thread uses the client.
void init_http_client();

}  // namespace quelt::channel
