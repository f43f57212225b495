#pragma once

#include <string>

#include "app/context.h"
#include "storage/ticket_store.h"

namespace quelt::tickets {

std::string actor_name(const context& ctx);
// The {param} path segment when it is an id, else a 400.
http::outcome<std::string> id_param(const context& ctx, const char* name, const char* label);
http::response ticket_answer(const ticket_row& row, int64_t now, const char* message);
http::response write_failure(ticket_write_error error);
http::response page_answer(const ticket_page& page, int page_number, int limit, int64_t now);

}  // namespace quelt::tickets
