/*
 * Serves the links between contacts under two sets of paths: one addresses an association by its
 * own id, the other starts from a contact. Both sets end in the same functions, list_for,
 * create_with, rename and remove, and differ in where the ids come from. Input is checked before
 * the store is called, store calls carry the workspace id, and store errors become HTTP answers in
 * association_failure.
 */
#include "directory/directory_helpers.h"
#include "directory/routes.h"
#include "tickets/wire_values.h"

namespace quelt::directory {
namespace {

using nlohmann::json;

contact_store& store(context& ctx) { return ctx.svc.store.contacts(); }
// Dereferences ctx.workspace without a test, so it is meant for handlers that run with a workspace
// chosen.
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

// The linked record is nested under "contact", with its single phone number added as phone_number
// beside what contact_answer gives.
json association_json(context& ctx, const association_row& a) {
    auto other = contact_answer(ctx, a.other);
    other["phone_number"] = a.other.phone;
    return {{"id", a.id},
            {"contact_id", a.contact_id},
            {"associated_id", a.associated_id},
            {"related_name", a.related_name},
            {"created_at", tickets::iso_time(a.created_at)},
            {"contact", std::move(other)}};
}

http::response list_for(context& ctx, const std::string& id) {
    // Starts as an array so that a contact without associations answers [] and not null.
    auto items = json::array();
    for (const auto& a : store(ctx).associations_of(ws(ctx), id)) items.push_back(association_json(ctx, a));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

http::response list_of_contact(context& ctx) {
    auto found = contact_param(ctx, "contact_id");
    if (!found) return found.to_response();
    return list_for(ctx, found->id);
}

// Absent or null leaves `out` alone. Both callers start with an empty text, so a rename without
// related_name hands the store an empty name.
std::optional<http::http_error> read_relationship(const json& body, std::string& out) {
    if (!body.contains("related_name") || body["related_name"].is_null()) return std::nullopt;
    if (!body["related_name"].is_string()) return http::http_error{400, "related_name must be text"};
    out = body["related_name"].get<std::string>();
    auto first = out.find_first_not_of(" \t\r\n");
    // Trims both ends: in "  Employee " the first kept character is at 2 and the last at 9, so 8
    // characters are taken. Text of blanks alone becomes empty.
    out = first == std::string::npos ? "" : out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
    // Measured after trimming and in bytes, so non-ASCII letters count more than once.
    if (out.size() > 200) return http::http_error{400, "related_name must be at most 200 bytes"};
    return std::nullopt;
}

// Callers come here once the store has reported a failure. The `none` case keeps the switch
// complete and falls through to a plain success answer.
http::response association_failure(association_error e) {
    switch (e) {
        case association_error::not_found:
            return http::error_response(404, "Association not found");
        case association_error::unknown_contact:
            return http::error_response(400, "Both records must be contacts of this organization");
        case association_error::same_contact:
            return http::error_response(400, "A record cannot be associated with itself");
        case association_error::exists:
            return http::error_response(409, "These records are already associated");
        case association_error::none:
            break;
    }
    return http::json_response(200, {{"success", true}});
}

http::response create_with(context& ctx, const std::string& contact_id, const json& body) {
    // A missing or non-text associated_id becomes an empty text, which leaves one id check to
    // answer for all bad forms.
    std::string other =
        body.value("associated_id", json()).is_string() ? body["associated_id"].get<std::string>() : "";
    if (!tickets::is_uuid(contact_id) || !tickets::is_uuid(other)) {
        return http::error_response(400, "contact_id and associated_id must be contact ids");
    }
    std::string relationship;
    if (auto e = read_relationship(body, relationship)) return http::error_response(e->status, e->message);
    auto made = store(ctx).add_association(ws(ctx), contact_id, other, relationship, ctx.now());
    // A missing id is the sign of failure; made.error then says which one.
    if (!made.id) return association_failure(made.error);
    // Read back because the answer needs the full row, including the linked contact, and
    // add_association gives just an id or an error.
    auto row = store(ctx).find_association(ws(ctx), *made.id);
    return http::json_response(
        201, {{"success", true}, {"message", "Association created"}, {"data", association_json(ctx, *row)}});
}

http::response create(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    // A contact_id that is not text is passed on as empty and refused in create_with.
    auto contact = body->value("contact_id", json());
    return create_with(ctx, contact.is_string() ? contact.get<std::string>() : "", *body);
}

http::response create_for_contact(context& ctx) {
    // The contact is resolved before the body is read, so an unknown contact is reported even when
    // the body is bad too.
    auto found = contact_param(ctx, "contact_id");
    if (!found) return found.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    return create_with(ctx, found->id, *body);
}

// Checks run from cheap to costly: the id's form, the body, the name, then the store.
http::response rename(context& ctx, const std::string& id) {
    if (!tickets::is_uuid(id)) return http::error_response(400, "Invalid association id");
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    std::string relationship;
    if (auto e = read_relationship(*body, relationship)) return http::error_response(e->status, e->message);
    if (auto e = store(ctx).rename_association(ws(ctx), id, relationship); e != association_error::none) {
        return association_failure(e);
    }
    return http::json_response(200,
                               {{"success", true},
                                {"message", "Association updated"},
                                {"data", association_json(ctx, *store(ctx).find_association(ws(ctx), id))}});
}

http::response remove(context& ctx, const std::string& id) {
    if (!tickets::is_uuid(id)) return http::error_response(400, "Invalid association id");
    if (auto e = store(ctx).delete_association(ws(ctx), id); e != association_error::none) {
        return association_failure(e);
    }
    return http::json_response(200, {{"success", true}, {"message", "Association deleted"}});
}

// The per-contact form names the association in the body or the query.
std::string association_in(context& ctx) {
    // The query wins over the body. Parsing runs with exceptions off, so a malformed body yields a
    // value that is no object and the result is empty; rename and remove then answer 400.
    if (auto q = ctx.req.query_value("id")) return *q;
    auto body = json::parse(ctx.req.body, nullptr, false);
    if (body.is_object() && body.contains("id") && body["id"].is_string())
        return body["id"].get<std::string>();
    return {};
}

}  // namespace

void register_association_routes(router& r) {
    r.get("/api/associated-contacts/contact/{contact_id}", need("contact", "read"), list_of_contact);
    r.post("/api/associated-contacts", need("contact", "update"), create);
    // Creating, renaming and deleting a link all count as updating a contact, hence the same
    // permission on each.
    r.put("/api/associated-contacts/{association_id}", need("contact", "update"),
          [](context& ctx) { return rename(ctx, ctx.param("association_id")); });
    r.del("/api/associated-contacts/{association_id}", need("contact", "update"),
          [](context& ctx) { return remove(ctx, ctx.param("association_id")); });
    r.get("/api/contacts/{contact_id}/associated", need("contact", "read"), list_of_contact);
    r.post("/api/contacts/{contact_id}/associated", need("contact", "update"), create_for_contact);
    r.put("/api/contacts/{contact_id}/associated", need("contact", "update"),
          [](context& ctx) { return rename(ctx, association_in(ctx)); });
    r.del("/api/contacts/{contact_id}/associated", need("contact", "update"),
          [](context& ctx) { return remove(ctx, association_in(ctx)); });
}

}  // namespace quelt::directory
