#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/json_writer.h"
#include "http/message.h"

namespace quelt {

struct paging {
    int page = 1;
    int limit = 20;
};

// `page` (1-based) and `limit` (1..100) from the query; anything else is a 400.
http::outcome<paging> read_paging(const http::request& req, int default_limit);
// The same with a larger ceiling, for short reference lists that pickers load whole.
http::outcome<paging> read_paging(const http::request& req, int default_limit, int max_limit);
// {success, data: {items, pagination: {page, limit, total, totalPages, total_pages}}}
nlohmann::json list_envelope(nlohmann::json items, const paging& p, int64_t total);

// The same answer as json_response(200, list_envelope(...)), byte for byte, written as it goes:
// each item is written through items(), then finish() adds the pagination. For lists whose items
// are not worth building as a document first.
class list_writer {
public:
    // expected_item_bytes only sizes the buffer up front.
    explicit list_writer(const paging& p, size_t expected_item_bytes = 256);
    list_writer(const list_writer&) = delete;
    list_writer& operator=(const list_writer&) = delete;

    // Positioned inside the items array: write one value per item.
    json::writer& items() { return m_writer; }
    http::response finish(int64_t total);
    // Ticket lists also carry the total beside the pages, and flag a total that stopped counting.
    http::response finish(int64_t total, bool total_capped, bool total_in_data);

private:
    paging m_paging;
    std::string m_body;
    json::writer m_writer{m_body};
};

}  // namespace quelt
