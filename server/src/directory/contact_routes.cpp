#include "app/paging.h"
#include "directory/contact_list.h"
#include "directory/routes.h"

namespace quelt::directory {

http::response contact_list_response(contact_store& store, const std::string& workspace_id,
                                     const std::vector<int>& types, const paging& p) {
    list_writer list(p, 320);
    auto total = store.visit_contacts(workspace_id, types, p.page, p.limit, [&](const contact_view& c) {
        // Sorted keys, as the document answers elsewhere have them.
        auto& w = list.items().begin_object();
        w.key("code").value(c.code).key("display_name").value(c.display_name).key("email").value(c.email);
        w.key("id").value(c.id).key("name").value(c.name).key("parent_id").value(c.parent_id);
        w.key("phone").value(c.phone).key("type").value(c.type).end_object();
    });
    return list.finish(total);
}

namespace {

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
    return contact_list_response(ctx.svc.store.contacts(), ctx.workspace->id, types, *paging);
}

}  // namespace

void register_routes(router& r) { r.get("/api/contacts", guard::workspace, list_contacts); }

}  // namespace quelt::directory
