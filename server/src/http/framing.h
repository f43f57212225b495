#pragma once

// Beast side of reading requests, shared by the transport and the request-parser fuzz target.
// <utility> must come before Asio (Boost 1.74 with g++ 12).
#include <boost/beast/http.hpp>
#include <optional>
#include <string>
#include <utility>

namespace quelt::http {

using request_parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

inline constexpr size_t header_limit = 64 * 1024;
// Unparsed input held at once: a header, or a trailer section, must fit.
inline constexpr size_t buffer_limit = 2 * header_limit;

// parser.put() without its exceptions: an oversized trailer field throws std::length_error, which
// thrown inside a composed read operation would escape into the io_context and end the process.
// Returns the bytes used; a throw becomes error::bad_field.
size_t feed_parser(request_parser& parser, boost::asio::const_buffer data, boost::system::error_code& ec);

// Framing the service refuses before reading a body, as the message to send with the 400.
std::optional<std::string> framing_refusal(const boost::beast::http::request_header<>& head);

}  // namespace quelt::http
