#include "app/paging.h"

#include <charconv>

namespace quelt {
namespace {

bool read_int(const std::optional<std::string>& text, int& out, int min, int max) {
    if (!text || text->empty()) return true;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc{} || end != text->data() + text->size() || value < min || value > max) return false;
    out = value;
    return true;
}

}  // namespace

http::outcome<paging> read_paging(const http::request& req, int default_limit) {
    paging p{1, default_limit};
    if (!read_int(req.query_value("page"), p.page, 1, 1000000))
        return http::http_error{400, "page must be a positive number"};
    if (!read_int(req.query_value("limit"), p.limit, 1, 100))
        return http::http_error{400, "limit must be between 1 and 100"};
    return p;
}

nlohmann::json list_envelope(nlohmann::json items, const paging& p, int64_t total) {
    int64_t pages = total == 0 ? 1 : (total + p.limit - 1) / p.limit;
    // Assigned, not listed: an initializer list would copy every item.
    nlohmann::json body = {{"success", true},
                           {"data",
                            {{"pagination",
                              {{"page", p.page},
                               {"limit", p.limit},
                               {"total", total},
                               {"totalPages", pages},
                               {"total_pages", pages}}}}}};
    body["data"]["items"] = std::move(items);
    return body;
}

}  // namespace quelt
