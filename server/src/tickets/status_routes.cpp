/*
 * Lists a workspace's ticket statuses page by page. Page and limit start from defaults, are
 * overwritten only by valid query values, and then go to the store and into the envelope.
 */
#include <charconv>

#include "app/paging.h"
#include "tickets/routes.h"
#include "tickets/ticket_json.h"

namespace quelt::tickets {
namespace {

// Status lists are short; the settings screens ask for up to a few hundred at once.
constexpr int max_status_limit = 500;

bool read_bound(const std::optional<std::string>& text, int& out, int max) {
    // Missing or empty text is accepted and leaves out as it was, so the caller must set the
    // default beforehand.
    if (!text || text->empty()) return true;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number: "12a" stops early at the a and is refused, and a number too
    // big for int is reported in ec. On refusal out is unchanged.
    if (ec != std::errc{} || end != text->data() + text->size() || value < 1 || value > max) return false;
    out = value;
    return true;
}

http::response list_statuses(context& ctx) {
    paging p{1, 50};
    if (!read_bound(ctx.req.query_value("page"), p.page, 1000000)) {
        return http::error_response(400, "page must be a positive number");
    }
    if (!read_bound(ctx.req.query_value("limit"), p.limit, max_status_limit)) {
        return http::error_response(400, "limit must be between 1 and 500");
    }
    auto found = ctx.svc.store.tickets().list_statuses(ctx.workspace->id, p.page, p.limit);
    auto items = nlohmann::json::array();
    for (const auto& s : found.items) items.push_back(status_json(s));
    auto body = list_envelope(std::move(items), p, found.total);
    // Also puts the total at the top level of the body, next to what the envelope holds.
    body["total"] = found.total;
    return http::json_response(200, body);
}

}  // namespace

void register_status_routes(router& r) {
    r.get("/api/ticket-status", need("ticket_status", "read"), list_statuses);
    r.get("/api/ticket-status/filter", need("ticket_status", "read"), list_statuses);
}

}  // namespace quelt::tickets
