/*
 * Serves the contact endpoints: lists, the next code, single records, their changes and a summary.
 * Handlers check their input first, and the first failed check becomes the response, so nothing is
 * written from input that did not pass. Records named in the path come through contact_param,
 * bodies through read_contact, and refused writes leave through contact_failure. Lists bypass
 * contact_answer and are written row by row while the store visits them.
 */
#include "app/paging.h"
#include "auth/crypto.h"
#include "directory/contact_body.h"
#include "directory/contact_list.h"
#include "directory/directory_helpers.h"
#include "directory/routes.h"
#include "tickets/route_helpers.h"
#include "tickets/wire_values.h"

namespace quelt::directory {

// Rows go to the writer from inside the store's visit, so no list of records is built here. The
// visit returns the total that finish needs, so finish has to come last.
http::response contact_list_response(contact_store& store, const std::string& workspace_id,
                                     const std::vector<int>& types, const paging& p, std::string_view search,
                                     const logo_addresser& logo) {
    list_writer list(p, 420);
    auto total =
        store.visit_contacts(workspace_id, types, search, p.page, p.limit, [&](const contact_view& c) {
            // Sorted keys, as the document answers elsewhere have them.
            auto& w = list.items().begin_object();
            w.key("code").value(c.code).key("company_name").value(c.company_name);
            w.key("created_at").value(tickets::iso_time(c.created_at)).key("created_by").value(c.created_by);
            w.key("display_name").value(c.display_name).key("email").value(c.email);
            w.key("entry_status").value(c.entry_status).key("first_name").value(c.first_name);
            w.key("id").value(c.id).key("last_name").value(c.last_name);
            // Calling an empty std::function throws, and `logo` is empty by default, so it is
            // tested before the call. Without a key or an addresser the row still has logo_url, as
            // an empty string.
            w.key("logo_url").value(c.logo_key && logo ? logo(*c.logo_key) : std::string());
            w.key("name").value(c.name).key("parent_id").value(c.parent_id);
            w.key("phone").value(c.phone).key("type").value(c.type).end_object();
        });
    return list.finish(total);
}

namespace {

contact_store& store(context& ctx) { return ctx.svc.store.contacts(); }
// Reads ctx.workspace without a test, so a handler may call this only when the request has its
// workspace set.
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

// Collects a repeated parameter: types=0&types=2 gives {0, 2}, while types=0,2 is one value that
// equals none of the three and is refused. Without the parameter the result is an empty list, not
// an error.
http::outcome<std::vector<int>> read_types(const http::request& req) {
    std::vector<int> types;
    for (auto [it, end] = req.query.equal_range("types"); it != end; ++it) {
        if (it->second != "0" && it->second != "1" && it->second != "2") {
            return http::http_error{400, "types must be 0, 1 or 2"};
        }
        types.push_back(it->second[0] - '0');
    }
    return types;
}

http::response list_contacts(context& ctx) {
    auto paging = read_paging(ctx.req, 20);
    if (!paging) return paging.to_response();
    auto types = read_types(ctx.req);
    if (!types) return types.to_response();
    auto q = ctx.req.query_value("q").value_or("");
    // Counts bytes, not letters: 200 bytes of UTF-8 hold only 100 letters of two bytes each.
    if (q.size() > 200) return http::error_response(400, "q must be at most 200 bytes");
    return contact_list_response(store(ctx), ws(ctx), *types, *paging, q, logo_addresser_for(ctx));
}

http::response next_code(context& ctx) {
    auto t = ctx.req.query_value("type").value_or("0");
    if (t != "0" && t != "1" && t != "2") return http::error_response(400, "type must be 0, 1 or 2");
    auto code = store(ctx).next_code(ws(ctx), t[0] - '0');
    return http::json_response(200, {{"success", true}, {"data", {{"code", code}}}});
}

http::response answer(context& ctx, int status, const char* message, const contact_record& r) {
    return http::json_response(status,
                               {{"success", true}, {"message", message}, {"data", contact_answer(ctx, r)}});
}

http::response get_contact(context& ctx) {
    auto found = contact_param(ctx, "contact_id");
    if (!found) return found.to_response();
    return http::json_response(200, {{"success", true}, {"data", contact_answer(ctx, *found)}});
}

http::response create_contact(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto r = read_contact(*body, nullptr);
    if (!r) return r.to_response();
    // These are set after the body is read, so nothing in the body can choose the id, workspace,
    // author or parent of a new record.
    r->id = new_uuid();
    r->workspace_id = ws(ctx);
    r->created_by = tickets::actor_name(ctx);
    r->parent_id.reset();
    auto made = store(ctx).add_contact(std::move(*r), ctx.now());
    // The record was moved into the store call, so from here on only made.record may be read.
    if (!made.record) return contact_failure(made);
    return answer(ctx, 201, made.record->type == 1 ? "Organization created" : "Contact created",
                  *made.record);
}

http::response update_contact(context& ctx) {
    auto before = contact_param(ctx, "contact_id");
    if (!before) return before.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto r = read_contact(*body, &*before);
    if (!r) return r.to_response();
    // Types 0 and 2 may change into each other, as both sides are then false. A change from 0 to 1
    // compares true with false and is refused, and so is 1 to 2.
    if ((r->type == 1) != (before->type == 1)) {
        return http::error_response(400, "A contact cannot become a customer organization or stop being one");
    }
    auto saved = store(ctx).update_contact(*r, ctx.now());
    if (!saved.record) return contact_failure(saved);
    return answer(ctx, 200, saved.record->type == 1 ? "Organization updated" : "Contact updated",
                  *saved.record);
}

// Reads the record before deleting it because the logo key is needed afterwards. The logo is
// dropped only once the delete has succeeded, so a refused delete leaves it in place.
http::response delete_contact(context& ctx) {
    auto before = contact_param(ctx, "contact_id");
    if (!before) return before.to_response();
    auto e = store(ctx).delete_contact(ws(ctx), before->id);
    if (e != contact_error::none) return contact_failure({std::nullopt, e, {}});
    forget_logo(ctx, before->logo_key);
    return http::json_response(200, {{"success", true}, {"message", "Deleted"}});
}

http::response overview(context& ctx) {
    auto found = contact_param(ctx, "contact_id");
    if (!found) return found.to_response();
    auto o = store(ctx).overview(ws(ctx), *found, 5);
    auto recent = nlohmann::json::array();
    // Indexed with priority & 3, which keeps the index within the four names: 2 gives High, and 5
    // would wrap to Medium.
    static const char* const priorities[] = {"Low", "Medium", "High", "Urgent"};
    for (const auto& t : o.recent) {
        recent.push_back({{"id", t.id},
                          {"ticket_number", t.ticket_number},
                          {"title", t.title},
                          {"description", t.description},
                          {"status", t.status},
                          {"priority", priorities[t.priority & 3]},
                          {"created_at", tickets::iso_time(t.created_at)}});
    }
    // The subscript refers into a temporary document that ends with this statement, so `auto` has
    // to copy here and must not become a reference.
    auto logo = contact_answer(ctx, *found)["logo_url"];
    nlohmann::json data{{"id", found->id},
                        {"type", found->type},
                        {"display_name", found->display_name},
                        {"entry_status", found->entry_status},
                        {"primary_email", found->email},
                        {"primary_phone", found->phone},
                        {"company_name", found->company_name},
                        {"logo_url", logo},
                        {"stats",
                         {{"total_tickets", o.total_tickets},
                          {"open_tickets", o.open_tickets},
                          {"bugs_raised", o.bugs_raised},
                          {"last_activity", o.last_activity ? tickets::iso_time(*o.last_activity) : "-"}}}};
    data["recent_tickets"] = std::move(recent);
    return http::json_response(200, {{"success", true}, {"data", std::move(data)}});
}

}  // namespace

// The {contact_id} pattern would also fit the words search, filter and code, and get_contact would
// refuse them as invalid ids, so those fixed paths are registered ahead of it.
void register_contact_routes(router& r) {
    r.get("/api/contacts", need("contact", "read"), list_contacts);
    r.get("/api/contacts/search", need("contact", "read"), list_contacts);
    r.get("/api/contacts/filter", need("contact", "read"), list_contacts);
    r.get("/api/contacts/code", need("contact", "read"), next_code);
    r.post("/api/contacts", need("contact", "create"), create_contact);
    r.get("/api/contacts/overview/{contact_id}", need("contact", "read"), overview);
    r.get("/api/contacts/{contact_id}", need("contact", "read"), get_contact);
    r.put("/api/contacts/{contact_id}", need("contact", "update"), update_contact);
    r.del("/api/contacts/{contact_id}", need("contact", "delete"), delete_contact);
}

}  // namespace quelt::directory
