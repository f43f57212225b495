#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "http/message.h"

namespace quelt {

struct paging {
    int page = 1;
    int limit = 20;
};

// `page` (1-based) and `limit` (1..100) from the query; anything else is a 400.
http::outcome<paging> read_paging(const http::request& req, int default_limit);
// {success, data: {items, pagination: {page, limit, total, totalPages, total_pages}}}
nlohmann::json list_envelope(nlohmann::json items, const paging& p, int64_t total);

}  // namespace quelt
