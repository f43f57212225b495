/*
 * Serves the definitions of custom fields and the values that records hold for them. Handlers
 * check the request first, call the field store within the caller's workspace, and turn a store
 * error into an HTTP answer in one shared function. Changing an existing definition first looks it
 * up in the workspace, so an unknown id ends in 404 before anything is written. Values are checked
 * against the definitions of the record's kind, and successful writes are answered from what the
 * store then holds.
 */
#include "app/paging.h"
#include "auth/crypto.h"
#include "directory/field_rules.h"
#include "directory/routes.h"
#include "tickets/wire_values.h"

namespace quelt::directory {
namespace {

using nlohmann::json;

field_store& fields(context& ctx) { return ctx.svc.store.fields(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

// Hands a known kind back unchanged and refuses the rest with 400. An empty string is refused too,
// which is how a missing query parameter is caught.
http::outcome<std::string> entity_of(const std::string& entity) {
    if (!known_entity(entity)) {
        return http::http_error{400, "entity_type must be contact, organization or ticket"};
    }
    return entity;
}

http::outcome<std::string> entity_query(const context& ctx) {
    return entity_of(ctx.req.query_value("entity_type").value_or(""));
}

// With active_only false the list also holds deactivated definitions. An unknown or missing
// entity_type is refused rather than read as "all kinds".
http::response definition_list(context& ctx, bool active_only) {
    auto entity = entity_query(ctx);
    if (!entity) return entity.to_response();
    auto items = json::array();
    for (const auto& d : fields(ctx).definitions(ws(ctx), *entity, active_only))
        items.push_back(definition_json(d));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

// Callers test for field_error::none before coming here, so they pass a real failure. A taken name
// and a field in use are both conflicts with stored data, hence 409 for each.
http::response field_failure(field_error e) {
    switch (e) {
        case field_error::not_found:
            return http::error_response(404, "Custom field not found");
        case field_error::name_taken:
            return http::error_response(409, "Another custom field of this kind of record has that name");
        case field_error::in_use:
            return http::error_response(
                409, "This custom field holds values; deactivate it instead, so the values stay readable");
        case field_error::record_not_found:
            return http::error_response(404, "Record not found");
        case field_error::none:
            break;
    }
    return http::json_response(200, {{"success", true}, {"message", "Saved"}});
}

http::response create_definition(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto d = read_definition(*body);
    if (!d) return d.to_response();
    // An entity_type in the body wins; the query parameter is used only when the body gives none.
    // Either way the result passes the same check.
    auto entity =
        entity_of(d->entity_type.empty() ? ctx.req.query_value("entity_type").value_or("") : d->entity_type);
    if (!entity) return entity.to_response();
    d->entity_type = *entity;
    // Id and workspace are set here and not read from the body, so a client can choose neither.
    d->id = new_uuid();
    d->workspace_id = ws(ctx);
    if (auto e = fields(ctx).create_definition(*d, ctx.now()); e != field_error::none)
        return field_failure(e);
    // Read back so that the answer shows the stored definition, not the request's version of it.
    auto stored = fields(ctx).find_definition(ws(ctx), d->id);
    return http::json_response(
        201, {{"success", true}, {"message", "Custom field created"}, {"data", definition_json(*stored)}});
}

// Tells a malformed id (400) from one the workspace does not have (404). Update, delete and toggle
// all start here, and the malformed id never reaches the store.
http::outcome<field_definition> existing(context& ctx) {
    const auto& id = ctx.param("field_id");
    if (!tickets::is_uuid(id)) return http::http_error{400, "Invalid custom field id"};
    auto d = fields(ctx).find_definition(ws(ctx), id);
    if (!d) return http::http_error{404, "Custom field not found"};
    return *d;
}

// The new definition is built from the body alone, with the same reader as on create. Name, label
// and field_type must therefore be sent again, and an optional text left out is handed to the
// store empty, not with its former content.
http::response update_definition(context& ctx) {
    auto before = existing(ctx);
    if (!before) return before.to_response();
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto d = read_definition(*body);
    if (!d) return d.to_response();
    // A definition stays with its kind of record: its values are stored by that kind.
    d->id = before->id;
    d->workspace_id = before->workspace_id;
    d->entity_type = before->entity_type;
    if (auto e = fields(ctx).update_definition(*d); e != field_error::none) return field_failure(e);
    return http::json_response(200,
                               {{"success", true},
                                {"message", "Custom field updated"},
                                {"data", definition_json(*fields(ctx).find_definition(ws(ctx), d->id))}});
}

// A field_error::in_use from the store becomes a 409 that points the user to deactivating the
// field.
http::response delete_definition(context& ctx) {
    auto before = existing(ctx);
    if (!before) return before.to_response();
    if (auto e = fields(ctx).delete_definition(ws(ctx), before->id); e != field_error::none)
        return field_failure(e);
    return http::json_response(200, {{"success", true}, {"message", "Custom field deleted"}});
}

// The request body is not read: the store flips the state itself. The definition is fetched again
// for the answer because the copy in `before` still has the old state.
http::response toggle_definition(context& ctx) {
    auto before = existing(ctx);
    if (!before) return before.to_response();
    if (auto e = fields(ctx).toggle_definition(ws(ctx), before->id); e != field_error::none)
        return field_failure(e);
    return http::json_response(
        200, {{"success", true},
              {"message", "Custom field updated"},
              {"data", definition_json(*fields(ctx).find_definition(ws(ctx), before->id))}});
}

// A value is answered with its field's label and shown text, so lists need not look definitions up.
json value_json(const field_value& v, const std::vector<field_definition>& definitions) {
    // Id and raw value are always present. The label, name, type and display_value are added only
    // when a definition matches the value's id.
    json out{{"field_definition_id", v.field_definition_id}, {"value", v.value}};
    for (const auto& d : definitions) {
        if (d.id != v.field_definition_id) continue;
        out["field_label"] = d.label;
        out["field_name"] = d.name;
        out["field_type"] = d.field_type;
        std::string shown = v.value;
        // Option fields store option values, joined by commas for a multiple choice.
        // "very_high,low" with the labels "Very High" and "Low" is shown as "Very High, Low".
        if (has_options(d.field_type)) {
            shown.clear();
            size_t start = 0;
            while (start <= v.value.size()) {
                auto comma = v.value.find(',', start);
                auto part =
                    v.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // A part that matches no option is shown as stored. Deactivated options are
                // matched as well, so values chosen earlier keep their label.
                std::string label = part;
                for (const auto& o : d.options) {
                    if (o.value == part) label = o.label;
                }
                shown += (shown.empty() ? "" : ", ") + label;
                // The last part has no comma after it, and the loop ends here. An empty value
                // makes one pass and shows as empty text.
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        out["display_value"] = shown;
    }
    return out;
}

// Checks only the form of the id; whether the record exists is answered later by the store.
http::outcome<std::string> record_param(const context& ctx) {
    const auto& id = ctx.param("record_id");
    if (!tickets::is_uuid(id)) return http::http_error{400, "Invalid record id"};
    return id;
}

http::response read_values_route(context& ctx) {
    auto entity = entity_of(ctx.param("entity"));
    if (!entity) return entity.to_response();
    auto id = record_param(ctx);
    if (!id) return id.to_response();
    auto values = fields(ctx).values(ws(ctx), *entity, *id);
    // No result at all means the record was not found, while a record without values gives an
    // empty list and 200.
    if (!values) return http::error_response(404, "Record not found");
    // Deactivated definitions are loaded too, so values of such fields are still answered with
    // their labels.
    auto definitions = fields(ctx).definitions(ws(ctx), *entity, false);
    auto items = json::array();
    for (const auto& v : *values) items.push_back(value_json(v, definitions));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

http::response write_values_route(context& ctx) {
    auto entity = entity_of(ctx.param("entity"));
    if (!entity) return entity.to_response();
    auto id = record_param(ctx);
    if (!id) return id.to_response();
    // Parsing runs with exceptions off: malformed JSON comes back as a discarded value, tested on
    // the next line, instead of throwing.
    auto body = json::parse(ctx.req.body, nullptr, false);
    if (body.is_discarded()) return http::error_response(400, "The body must be a JSON array of values");
    auto definitions = fields(ctx).definitions(ws(ctx), *entity, false);
    // The whole list is checked before the write, so one bad value leaves the record's stored
    // values as they were.
    auto values = read_values(body, definitions);
    if (!values) return values.to_response();
    if (auto e = fields(ctx).write_values(ws(ctx), *entity, *id, *values); e != field_error::none) {
        return field_failure(e);
    }
    auto items = json::array();
    // Answers with the values the store holds for the record after the write, which may be more
    // than the ones sent.
    auto stored = fields(ctx).values(ws(ctx), *entity, *id);
    for (const auto& v : stored.value_or(std::vector<field_value>{}))
        items.push_back(value_json(v, definitions));
    return http::json_response(
        200, {{"success", true}, {"message", "Custom field values saved"}, {"data", std::move(items)}});
}

}  // namespace

// Members may read definitions and read or write values, whereas creating, changing, toggling or
// deleting a definition takes a permission on "organization", also for fields of contacts and
// tickets.
void register_field_routes(router& r) {
    r.get("/api/custom-fields", allow::member, [](context& ctx) { return definition_list(ctx, false); });
    r.get("/api/custom-fields/active", allow::member,
          [](context& ctx) { return definition_list(ctx, true); });
    r.post("/api/custom-fields", need("organization", "create"), create_definition);
    r.put("/api/custom-fields/{field_id}", need("organization", "update"), update_definition);
    r.del("/api/custom-fields/{field_id}", need("organization", "delete"), delete_definition);
    r.put("/api/custom-fields/{field_id}/toggle-active", need("organization", "update"), toggle_definition);
    r.get("/api/custom-field-values/{entity}/{record_id}", allow::member, read_values_route);
    r.put("/api/custom-field-values/{entity}/{record_id}", allow::member, write_values_route);
}

}  // namespace quelt::directory
