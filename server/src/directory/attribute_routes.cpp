/*
 * Manages the labels that contact entries refer to, such as kinds of e-mail, phone or address.
 * Requests are turned into numbers or an attribute_record by small_number, number_or_name and
 * read_attribute, then handed to the field store together with the workspace id. Labels without a
 * workspace are built in; the store's refusals to change or delete become answers in
 * attribute_failure. The lookup by type is open to any signed-in user and therefore checks
 * membership itself.
 */
#include <charconv>

#include "app/paging.h"
#include "auth/crypto.h"
#include "directory/routes.h"
#include "tickets/route_helpers.h"
#include "tickets/wire_values.h"

namespace quelt::directory {
namespace {

using nlohmann::json;

// The position is the stored type number. The order must agree with the names in read_attribute,
// and the count with the limit 5 and the mask 0x3f used below.
const char* const type_names[] = {"Email", "Phone Number", "Address", "Tag", "Unit", "Payment Terms"};

field_store& fields(context& ctx) { return ctx.svc.store.fields(); }

// Accepts 0 to max inclusive, and just when the whole text is a number: "5x", an empty text, "+5"
// and values too large for int all give nullopt.
std::optional<int> small_number(std::string_view text, int max) {
    int value = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// attribute_type indexes type_names unchecked, so it must be 0 to 5; read_attribute ensures that
// for records it makes. A zero created_at is answered as null.
json attribute_json(const attribute_record& a) {
    return {{"id", a.id},
            {"name", a.name},
            {"description", a.description},
            {"attribute_type", type_names[a.attribute_type]},
            {"attribute_type_id", a.attribute_type},
            {"entry_type", a.entry_type == 0 ? "Default" : "Custom"},
            {"entry_status", a.entry_status == 0 ? "Active" : "Inactive"},
            {"is_built_in", !a.workspace_id.has_value()},
            {"created_by", a.created_by},
            {"created_at", a.created_at ? json(tickets::iso_time(a.created_at)) : json()}};
}

http::response list_attributes(context& ctx) {
    auto p = read_paging(ctx.req, 10);
    if (!p) return p.to_response();
    int64_t mask = 0;
    // The parameter may be repeated, and each value sets one bit: types=1&types=3 gives 2 | 8 =
    // 10.
    for (auto [it, end] = ctx.req.query.equal_range("types"); it != end; ++it) {
        auto t = small_number(it->second, 5);
        if (!t) return http::error_response(400, "types must be numbers from 0 to 5");
        mask |= int64_t{1} << *t;
    }
    // No types given means all six: 0x3f has bits 0 to 5 set.
    if (mask == 0) mask = 0x3f;
    auto found = fields(ctx).list_attributes(ctx.workspace->id, mask, p->page, p->limit);
    auto items = json::array();
    for (const auto& a : found.items) items.push_back(attribute_json(a));
    return http::json_response(200, list_envelope(std::move(items), *p, found.total));
}

// Also asked before the user has a workspace (its creation picks an address label): then only the
// built-in labels answer.
http::response attributes_of_type(context& ctx) {
    // A missing type becomes an empty text, which small_number refuses, so the parameter is
    // required.
    auto t = small_number(ctx.req.query_value("type").value_or(""), 5);
    if (!t) return http::error_response(400, "type must be a number from 0 to 5");
    std::string workspace;
    if (auto id = ctx.req.query_value("organization_id"); id && !id->empty()) {
        // A token tied to one organization may ask about that one alone. A token without an
        // organization goes on to the membership check, which applies to both.
        if (ctx.user->org_id && *ctx.user->org_id != *id)
            return http::error_response(403, "Token of another organization");
        if (!ctx.svc.store.workspaces().find_membership(*id, ctx.user->user_id)) {
            return http::error_response(403, "Not a member of this organization");
        }
        workspace = *id;
    }
    auto items = json::array();
    for (const auto& a : fields(ctx).attributes_of_type(workspace, *t)) items.push_back(attribute_json(a));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

// Numbers when sent; the names the lists answer with are taken as well.
std::optional<int> number_or_name(const json& v, std::initializer_list<const char*> names) {
    // Gives the position in `names`: for attribute types 3, "3" and "Tag" all mean 3. A fraction
    // such as 3.0 is not a JSON integer and is refused.
    if (v.is_number_integer()) {
        auto n = v.get<int64_t>();
        if (n >= 0 && n < static_cast<int64_t>(names.size())) return static_cast<int>(n);
        return std::nullopt;
    }
    if (!v.is_string()) return std::nullopt;
    int i = 0;
    for (const char* name : names) {
        if (v.get<std::string>() == name) return i;
        ++i;
    }
    // The highest valid position is one less than the number of names.
    return small_number(v.get<std::string>(), static_cast<int>(names.size()) - 1);
}

// Builds a complete record from the body, with defaults where optional keys are absent. Id,
// workspace and creator are not read here; the handlers set them.
http::outcome<attribute_record> read_attribute(const json& body) {
    attribute_record a;
    // Absent or null keeps the default; other text is trimmed first and measured after, in bytes.
    auto text = [&](const char* key, size_t max, std::string& out) -> std::optional<http::http_error> {
        if (!body.contains(key) || body[key].is_null()) return std::nullopt;
        if (!body[key].is_string()) return http::http_error{400, std::string(key) + " must be text"};
        out = body[key].get<std::string>();
        auto first = out.find_first_not_of(" \t\r\n");
        out =
            first == std::string::npos ? "" : out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
        if (out.size() > max) return http::http_error{400, std::string(key) + " is too long"};
        return std::nullopt;
    };
    if (auto e = text("name", 200, a.name)) return *e;
    if (a.name.empty()) return http::http_error{400, "Name is required"};
    if (auto e = text("description", 2000, a.description)) return *e;
    // An absent type is passed as null, which number_or_name refuses, so it has no default.
    auto type = number_or_name(body.value("attribute_type", json()),
                               {"Email", "Phone Number", "Address", "Tag", "Unit", "Payment Terms"});
    if (!type) return http::http_error{400, "attribute_type must be a number from 0 to 5"};
    a.attribute_type = *type;
    // Absent means 1, Custom. An explicit null counts as present and is refused; entry_status
    // below works the same way with 0, Active, as its default.
    auto entry = body.contains("entry_type") ? number_or_name(body["entry_type"], {"Default", "Custom"}) : 1;
    if (!entry) return http::http_error{400, "entry_type must be 0 (Default) or 1 (Custom)"};
    a.entry_type = *entry;
    auto status =
        body.contains("entry_status") ? number_or_name(body["entry_status"], {"Active", "Inactive"}) : 0;
    if (!status) return http::http_error{400, "entry_status must be 0 (Active) or 1 (Inactive)"};
    a.entry_status = *status;
    return a;
}

// The 409 answers mark labels that exist but may not be touched: built-in ones, and those still
// used by contacts.
http::response attribute_failure(attribute_error e) {
    switch (e) {
        case attribute_error::not_found:
            return http::error_response(404, "Attribute not found");
        case attribute_error::built_in:
            return http::error_response(409, "Built-in labels cannot be changed; add one of your own");
        case attribute_error::in_use:
            return http::error_response(409,
                                        "This attribute labels entries of contacts; it cannot be deleted");
        case attribute_error::none:
            break;
    }
    return http::json_response(200, {{"success", true}});
}

http::outcome<std::string> id_query(const context& ctx) {
    auto id = ctx.req.query_value("id").value_or("");
    if (!tickets::is_uuid(id)) return http::http_error{400, "id must be an attribute id"};
    return id;
}

http::response get_attribute(context& ctx) {
    auto id = id_query(ctx);
    if (!id) return id.to_response();
    auto a = fields(ctx).find_attribute(ctx.workspace->id, *id);
    if (!a) return http::error_response(404, "Attribute not found");
    return http::json_response(200, {{"success", true}, {"data", attribute_json(*a)}});
}

http::response create_attribute(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto a = read_attribute(*body);
    if (!a) return a.to_response();
    // Set after reading, so the sender cannot choose the id, workspace or creator.
    a->id = new_uuid();
    a->workspace_id = ctx.workspace->id;
    a->created_by = tickets::actor_name(ctx);
    fields(ctx).create_attribute(*a, ctx.now());
    // Read back so that the answer shows the stored record, not the one built here.
    auto stored = fields(ctx).find_attribute(ctx.workspace->id, a->id);
    return http::json_response(
        201, {{"success", true}, {"message", "Attribute created"}, {"data", attribute_json(*stored)}});
}

// The record is built afresh from the body, not merged with the stored one: leaving out
// description, entry_type or entry_status sends their defaults to the store.
http::response update_attribute(context& ctx) {
    auto id = id_query(ctx);
    if (!id) return id.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto a = read_attribute(*body);
    if (!a) return a.to_response();
    a->id = *id;
    a->workspace_id = ctx.workspace->id;
    if (auto e = fields(ctx).update_attribute(*a); e != attribute_error::none) return attribute_failure(e);
    return http::json_response(
        200, {{"success", true},
              {"message", "Attribute updated"},
              {"data", attribute_json(*fields(ctx).find_attribute(ctx.workspace->id, *id))}});
}

http::response delete_attribute(context& ctx) {
    auto id = id_query(ctx);
    if (!id) return id.to_response();
    if (auto e = fields(ctx).delete_attribute(ctx.workspace->id, *id); e != attribute_error::none) {
        return attribute_failure(e);
    }
    return http::json_response(200, {{"success", true}, {"message", "Attribute deleted"}});
}

}  // namespace

void register_attribute_routes(router& r) {
    // Reading goes with the contact permission, changing labels with the organization ones. The
    // type lookup asks just for a signed-in user, since it must answer before a workspace exists.
    r.get("/api/attribute/list", need("contact", "read"), list_attributes);
    r.get("/api/attribute/type", allow::signed_in, attributes_of_type);
    r.get("/api/attribute", need("contact", "read"), get_attribute);
    r.post("/api/attribute", need("organization", "create"), create_attribute);
    r.put("/api/attribute", need("organization", "update"), update_attribute);
    r.del("/api/attribute", need("organization", "delete"), delete_attribute);
}

}  // namespace quelt::directory
