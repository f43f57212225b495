#include <algorithm>
#include <charconv>

#include "app/paging.h"
#include "directory/routes.h"

namespace quelt::directory {
namespace {

nlohmann::json contact_json(contact_record&& c) {
    nlohmann::json out = nlohmann::json::object();
    out["id"] = std::move(c.id);
    out["type"] = c.type;
    out["code"] = std::move(c.code);
    out["name"] = std::move(c.name);
    out["display_name"] = std::move(c.display_name);
    out["email"] = std::move(c.email);
    out["phone"] = std::move(c.phone);
    out["parent_id"] = c.parent_id ? nlohmann::json(std::move(*c.parent_id)) : nlohmann::json();
    return out;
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
    auto found =
        ctx.svc.store.contacts().list_contacts(ctx.workspace->id, types, paging->page, paging->limit);
    auto items = nlohmann::json::array();
    for (auto& c : found.items) items.push_back(contact_json(std::move(c)));
    return http::json_response(200, list_envelope(std::move(items), *paging, found.total));
}

}  // namespace

void register_routes(router& r) { r.get("/api/contacts", guard::workspace, list_contacts); }

}  // namespace quelt::directory
