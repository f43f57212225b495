// Request bytes as the transport reads them: fed to the parser in pieces, with the framing checks
// and the conversions every request then goes through (path segments, query, cookies).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/framing.h"
#include "http/url.h"

namespace bhttp = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelt::http;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Several requests on one connection, read in uneven pieces as a socket delivers them.
    size_t step = size > 0 ? 1 + data[0] % 61 : 1;
    for (int request = 0; request < 4 && !input.empty(); ++request) {
        request_parser parser;
        parser.header_limit(header_limit);
        parser.body_limit(1 << 20);
        parser.eager(true);
        std::string pending;
        size_t offered = 0;
        bool checked = false;
        while (!parser.is_done()) {
            boost::system::error_code ec;
            size_t used = pending.empty() ? 0 : feed_parser(parser, boost::asio::buffer(pending), ec);
            pending.erase(0, used);
            if (ec && ec != bhttp::error::need_more) return 0;
            if (parser.is_header_done() && !checked) {
                checked = true;
                if (framing_refusal(parser.get())) return 0;
            }
            if (parser.is_done()) break;
            if (used == 0 || ec == bhttp::error::need_more) {
                if (offered == input.size()) return 0;  // the connection ends mid-request
                size_t take = std::min(step, input.size() - offered);
                pending.append(input.substr(offered, take));
                offered += take;
            }
        }
        auto& message = parser.get();
        std::string_view target = message.target();
        auto q = target.find('?');
        (void)split_path(target.substr(0, q));
        if (q != std::string_view::npos) (void)parse_form(target.substr(q + 1));
        if (auto cookie = message.find(bhttp::field::cookie); cookie != message.end()) {
            (void)find_cookie(cookie->value(), "quelt_session");
        }
        (void)parse_form(message.body());
        input.remove_prefix(offered - pending.size());
    }
    return 0;
}
