/*
 * Reads page and limit from a query and builds the paginated list answer in two ways:
 * list_envelope wraps a finished document, while list_writer streams the same shape into a buffer.
 * Both take the page count from page_count. A list_writer opens the items array when constructed,
 * and finish closes it and hands over the body.
 */
#include "app/paging.h"

#include <charconv>

namespace quelt {
namespace {

bool read_int(const std::optional<std::string>& text, int& out, int min, int max) {
    // A missing or empty parameter leaves the default already in `out`.
    if (!text || text->empty()) return true;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number: "5x" stops early, and "+5" or an overflowing value sets an
    // error.
    if (ec != std::errc{} || end != text->data() + text->size() || value < min || value > max) return false;
    out = value;
    return true;
}

// Rounds up, and an empty list still has one page: 41 items at 20 per page give (41 + 19) / 20 =
// 3. The limit must not be 0.
int64_t page_count(int64_t total, int limit) { return total == 0 ? 1 : (total + limit - 1) / limit; }

}  // namespace

http::outcome<paging> read_paging(const http::request& req, int default_limit) {
    return read_paging(req, default_limit, 100);
}

http::outcome<paging> read_paging(const http::request& req, int default_limit, int max_limit) {
    paging p{1, default_limit};
    if (!read_int(req.query_value("page"), p.page, 1, 1000000))
        return http::http_error{400, "page must be a positive number"};
    if (!read_int(req.query_value("limit"), p.limit, 1, max_limit))
        return http::http_error{400, "limit must be between 1 and " + std::to_string(max_limit)};
    return p;
}

nlohmann::json list_envelope(nlohmann::json items, const paging& p, int64_t total) {
    int64_t pages = page_count(total, p.limit);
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

list_writer::list_writer(const paging& p, size_t expected_item_bytes) : m_paging(p) {
    m_body.reserve(static_cast<size_t>(p.limit) * expected_item_bytes + 128);
    // Keys in the order a document dumps them: "data" before "success", "items" before "pagination".
    m_writer.begin_object().key("data").begin_object().key("items").begin_array();
}

http::response list_writer::finish(int64_t total) { return finish(total, false, false); }

// Keys are written in byte order, as a sorted document dumps them: 'P' sorts before '_', so
// "totalPages" precedes "total_capped", which precedes "total_pages". The optional total inside
// data follows "pagination" for the same reason.
http::response list_writer::finish(int64_t total, bool total_capped, bool total_in_data) {
    int64_t pages = page_count(total, m_paging.limit);
    m_writer.end_array().key("pagination").begin_object();
    m_writer.key("limit").value(m_paging.limit).key("page").value(m_paging.page).key("total").value(total);
    m_writer.key("totalPages").value(pages);
    if (total_capped) m_writer.key("total_capped").value(true);
    m_writer.key("total_pages").value(pages).end_object();
    if (total_in_data) m_writer.key("total").value(total);
    m_writer.end_object().key("success").value(true).end_object();
    http::response r;
    r.status = 200;
    // Moves the buffer out, so finish can be called only once per writer.
    r.body = std::move(m_body);
    r.set_header("Content-Type", "application/json");
    return r;
}

}  // namespace quelt
