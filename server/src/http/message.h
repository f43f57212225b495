#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelt::http {

struct case_insensitive_less {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using header_map = std::map<std::string, std::string, case_insensitive_less>;
using query_map = std::multimap<std::string, std::string, std::less<>>;

// The service's own request type: handlers never see the transport library.
struct request {
    std::string method;
    std::string path;  // raw path, without the query
    std::string query_string;
    query_map query;
    header_map headers;
    std::string body;
    std::string remote_address;  // the peer's IP address, as text

    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> query_value(std::string_view name) const;
    std::optional<std::string> cookie(std::string_view name) const;
};

// A response body read piece by piece (a stored file), instead of `response::body`.
class body_source {
public:
    virtual ~body_source() = default;
    virtual uint64_t size() const = 0;
    // Fills up to `max` bytes; 0 only at the end or on a read failure (the connection then closes).
    virtual size_t read(char* out, size_t max) = 0;
};

struct response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<body_source> stream;  // when set, sent instead of `body`

    void set_header(std::string name, std::string value);
    std::optional<std::string> header(std::string_view name) const;
};

response json_response(int status, const nlohmann::json& body);
response error_response(int status, std::string_view message);
// HTML pages run no script and load nothing; inline styles are allowed only by their hashes
// ("'sha256-...' ...").
response html_response(int status, std::string body, std::string_view style_hashes = {});
// On every answer: no sniffing, no referrer; on HTML also no framing and a strict policy.
void add_security_headers(response& r);
response redirect_response(const std::string& location);

// A handler-level failure carried as a value up to the dispatcher.
struct http_error {
    int status;
    std::string message;
};

template <class T>
class outcome {
public:
    outcome(T value) : m_value(std::move(value)) {}
    outcome(http_error failure) : m_error(std::move(failure)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T& operator*() { return *m_value; }
    const http_error& error() const { return m_error; }
    response to_response() const { return error_response(m_error.status, m_error.message); }

private:
    std::optional<T> m_value;
    http_error m_error{500, ""};
};

}  // namespace quelt::http
