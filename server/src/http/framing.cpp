#include "http/framing.h"

#include <cctype>
#include <iterator>

namespace quelt::http {
namespace bhttp = boost::beast::http;
namespace {

std::string trimmed_lower(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

size_t feed_parser(request_parser& parser, boost::asio::const_buffer data, boost::system::error_code& ec) {
    try {
        return parser.put(data, ec);
    } catch (const std::exception&) {
        ec = bhttp::error::bad_field;
        return 0;
    }
}

// Refused: a Transfer-Encoding the service does not implement
// (anything but exactly "chunked", which would otherwise leave the body to run as a next request),
// both Transfer-Encoding and Content-Length, and HTTP/1.1 without exactly one Host.
std::optional<std::string> framing_refusal(const bhttp::request_header<>& head) {
    auto encodings = head.equal_range(bhttp::field::transfer_encoding);
    size_t count = std::distance(encodings.first, encodings.second);
    if (count > 1 || (count == 1 && trimmed_lower(encodings.first->value()) != "chunked")) {
        return "Unsupported Transfer-Encoding";
    }
    if (count == 1 && head.count(bhttp::field::content_length) > 0) {
        return "Transfer-Encoding and Content-Length together";
    }
    auto hosts = head.count(bhttp::field::host);
    if (hosts > 1 || (head.version() >= 11 && hosts == 0)) return "Missing or repeated Host header";
    return std::nullopt;
}

}  // namespace quelt::http
