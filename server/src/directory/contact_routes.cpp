#include <algorithm>
#include <charconv>

#include "app/paging.h"
#include "directory/routes.h"

namespace quelt::directory {
namespace {

nlohmann::json contact_json(const contact_record& c) {
    return {{"id", c.id},
            {"type", c.type},
            {"code", c.code},
            {"name", c.name},
            {"display_name", c.display_name},
            {"email", c.email},
            {"phone", c.phone},
            {"parent_id", c.parent_id ? nlohmann::json(*c.parent_id) : nlohmann::json()}};
}

http::response list_contacts(context& ctx) {
    auto paging = read_paging(ctx.req, 20);
    if (!paging) return paging.to_response();
    std::vector<int> types;
    for (auto [it, end] = ctx.req.query.equal_range("types"); it != end; ++it) {
        if (it->second != "0" && it->second != "1" && it->second != "2") {
            return http::error_response(400, "types must be 0, 1 or 2");
        }
        types.push_back(it->second[0] - '0');
    }
    auto found = ctx.svc.store.contacts().list_contacts(ctx.workspace->id, types, paging->page, paging->limit);
    auto items = nlohmann::json::array();
    for (const auto& c : found.items) items.push_back(contact_json(c));
    return http::json_response(200, list_envelope(std::move(items), *paging, found.total));
}

}  // namespace

void register_routes(router& r) { r.get("/api/contacts", guard::workspace, list_contacts); }

}  // namespace quelt::directory
