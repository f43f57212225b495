/*
 * Shows workspaces the catalogue of apps they can connect with, and lets platform operators
 * maintain that catalogue. Both sides work on the same bridge_store rows: operators write entries
 * through read_app and save_catalogue_app, and list_apps joins those entries with the workspace's
 * own connections. The routes admit any member or any signed-in user, so the narrower owner and
 * operator checks sit at the top of the handlers and must stay ahead of any store access there.
 */
#include <algorithm>
#include <regex>

#include "auth/crypto.h"
#include "integrations/api_tokens.h"
#include "integrations/routes.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

bridge_store& store(context& ctx) { return ctx.svc.store.bridge(); }

// Event types shown for this helpdesk's own entry, which is built in code and has no catalogue row
// to read them from.
const std::vector<std::string> desk_events{"NEW_TICKET", "NEW_MESSAGE", "TICKET_STATUS", "TICKET_ASSIGNED"};

// Exact, case-sensitive match by linear search, meant for short lists.
bool listed(const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The fields that both the member view and the operator view share; each caller adds its own. A
// missing logo is sent as null, whereas data_center is left out altogether when there is no
// region.
json app_json(const catalogue_app& a) {
    json out{{"app_id", a.id},
             {"name", a.name},
             {"slug", a.slug},
             {"logo_url", a.logo_url ? json(*a.logo_url) : json()},
             {"description", a.description}};
    if (a.region) out["data_center"] = {{"region", *a.region}};
    return out;
}

// The workspace's view: this helpdesk first (never switched), then each catalogue app with whether
// this workspace is connected with it.
http::response list_apps(context& ctx) {
    auto connected = store(ctx).connected_apps(ctx.workspace->id);
    auto catalogue = store(ctx).app_catalogue();
    const auto& self = ctx.svc.config.app_id;
    // Built by walking the catalogue, not the connections, so a connected id without a catalogue
    // entry is not shown, and the order follows the catalogue.
    json self_links = json::array();
    for (const auto& a : catalogue)
        if (listed(connected, a.id)) self_links.push_back(a.id);
    json apps = json::array();
    apps.push_back({{"app_id", self},
                    {"name", "QueltDesk"},
                    {"slug", "quelt-desk"},
                    {"logo_url", nullptr},
                    {"description", "This helpdesk."},
                    {"connect",
                     {{"connected_app_ids", self_links},
                      {"available", true},
                      {"connected", false},
                      {"connectable", false},
                      {"event_types", desk_events},
                      {"scopes", scope_catalogue()},
                      {"granted_scopes", scope_catalogue()}}}});
    for (const auto& a : catalogue) {
        // Each link appears from both ends. With this helpdesk as S and a connected app A, the
        // first entry lists A and A's entry lists S. Scopes count as granted in full once
        // connected and not at all otherwise.
        bool on = listed(connected, a.id);
        auto entry = app_json(a);
        entry["connect"] = {{"connected_app_ids", on ? json::array({self}) : json::array()},
                            {"available", true},
                            {"connected", on},
                            {"connectable", a.connectable},
                            {"event_types", a.event_types},
                            {"scopes", a.scopes},
                            {"granted_scopes", on ? json(a.scopes) : json::array()}};
        apps.push_back(std::move(entry));
    }
    return http::json_response(200, {{"success", true}, {"data", {{"apps", std::move(apps)}}}});
}

// Shared by connect and disconnect. Ownership is checked first, so a member who is not an owner
// gets 403 whether or not the app exists.
http::response switch_app(context& ctx, bool connect) {
    if (!ctx.membership->is_owner)
        return http::error_response(403, "Only a workspace owner can connect apps.");
    const auto& id = ctx.param("app_id");
    auto catalogue = store(ctx).app_catalogue();
    auto app = std::find_if(catalogue.begin(), catalogue.end(), [&](const auto& a) { return a.id == id; });
    if (app == catalogue.end()) return http::error_response(404, "App not found");
    // Tested for connecting only: a workspace can still disconnect from an app that has since
    // stopped being connectable.
    if (connect && !app->connectable)
        return http::error_response(409, "This app is not available for Connect yet.");
    store(ctx).set_connected(ctx.workspace->id, id, connect, ctx.now());
    return http::json_response(200, {{"success", true}, {"message", connect ? "Connected" : "Disconnected"}});
}

// An empty result means the caller may go on; a filled one is the refusal to send back. Operator
// handlers call this first, because their routes ask for no more than a signed-in user.
std::optional<http::response> refuse_non_operator(context& ctx) {
    if (ctx.svc.store.channel().is_platform_operator(ctx.user->user_id)) return std::nullopt;
    return http::error_response(403, "Only platform operators can change the app catalogue on this server");
}

http::response operator_list(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    json out = json::array();
    for (const auto& a : store(ctx).app_catalogue()) {
        // Operators also get the raw position and connectable values, which they need to send back
        // when saving, but no connection state, since that belongs to a workspace.
        auto entry = app_json(a);
        entry["event_types"] = a.event_types;
        entry["scopes"] = a.scopes;
        entry["connectable"] = a.connectable;
        entry["position"] = a.position;
        out.push_back(std::move(entry));
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(out)}});
}

// Reads a list of short names; an error names the field.
std::optional<std::string> read_names(const json& body, const char* field, const std::regex& shape,
                                      std::vector<std::string>& out) {
    // A missing field is no error and leaves the list as the caller passed it.
    if (!body.contains(field)) return std::nullopt;
    const auto& v = body[field];
    // The limit counts the items as sent, before duplicates are dropped.
    if (!v.is_array() || v.size() > 50) return "A list of at most 50 names";
    for (const auto& item : v) {
        if (!item.is_string() || !std::regex_match(item.get<std::string>(), shape)) return "Not a valid name";
        // Repeats collapse to their first place: ["a", "b", "a"] gives a, b. Names read before a
        // bad one stay in the list, which is harmless because operator_save drops the whole entry
        // on any error.
        if (!listed(out, item.get<std::string>())) out.push_back(item.get<std::string>());
    }
    return std::nullopt;
}

// Missing, null and "" all mean that there is no text, so the result is either unset or not empty.
// The limit is in bytes, not characters, which matters for non-ASCII text.
std::optional<std::string> optional_text(const json& body, const char* field, size_t limit,
                                         std::optional<std::string>& out) {
    if (!body.contains(field) || body[field].is_null()) return std::nullopt;
    if (!body[field].is_string() || body[field].get<std::string>().size() > limit) return "Text too long";
    out = body[field].get<std::string>();
    if (out->empty()) out.reset();
    return std::nullopt;
}

// Fills the catalogue entry from a request; the answer names each field that is wrong (empty: none).
json read_app(const json& body, catalogue_app& a) {
    static const std::regex slug_shape("[a-z0-9][a-z0-9-]{1,39}");
    static const std::regex event_shape("[A-Za-z0-9_.-]{1,64}");
    json errors = json::object();
    // Returns the text even when it records an error, so later checks can look at it. A missing or
    // non-string field yields "" and is an error only when required.
    auto text = [&](const char* field, size_t limit, bool required) {
        if (!body.contains(field) || !body[field].is_string()) {
            if (required) errors[field] = "Required";
            return std::string();
        }
        auto v = body[field].get<std::string>();
        if ((required && v.empty()) || v.size() > limit)
            errors[field] = required ? "1 to " + std::to_string(limit) + " characters" : "Too long";
        return v;
    };
    a.slug = text("slug", 40, true);
    // An empty slug already has its message from text(), so the pattern is skipped to keep it. The
    // pattern wants one letter or digit and then 1 to 39 more characters: "a" and "-ab" fail, "a1"
    // passes.
    if (!a.slug.empty() && !std::regex_match(a.slug, slug_shape))
        errors["slug"] = "2 to 40 of a-z, 0-9 and -";
    a.name = text("name", 80, true);
    a.description = text("description", 500, false);
    if (auto e = optional_text(body, "logo_url", 2000, a.logo_url)) errors["logo_url"] = *e;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (a.logo_url && a.logo_url->rfind("https://", 0) != 0) errors["logo_url"] = "An https address";
    if (auto e = optional_text(body, "region", 40, a.region)) errors["region"] = *e;
    if (auto e = read_names(body, "event_types", event_shape, a.event_types)) errors["event_types"] = *e;
    if (body.contains("scopes")) {
        const auto& v = body["scopes"];
        bool ok = v.is_array();
        // A non-array is replaced by an empty array, so the loop body never sees it. Once ok is
        // false the && chain stops before get(), which would throw on a non-string item.
        for (const auto& s : ok ? v : json::array())
            ok = ok && s.is_string() && listed(scope_catalogue(), s.get<std::string>());
        if (!ok)
            errors["scopes"] = "Scopes of this service's catalogue";
        else
            for (const auto& s : v)
                if (!listed(a.scopes, s.get<std::string>())) a.scopes.push_back(s.get<std::string>());
    }
    if (body.contains("connectable")) {
        if (!body["connectable"].is_boolean())
            errors["connectable"] = "true or false";
        else
            a.connectable = body["connectable"].get<bool>();
    }
    if (body.contains("position")) {
        if (!body["position"].is_number_integer())
            errors["position"] = "A whole number";
        else
            a.position = std::clamp<int64_t>(body["position"].get<int64_t>(), -1000000, 1000000);
    }
    return errors;
}

// Creates or replaces the entry under the id in the path. The entry starts out fresh, so a field
// left out of the request goes to the store with catalogue_app's default, not with its earlier
// value; clients must send the complete entry.
http::response operator_save(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    const auto& id = ctx.param("app_id");
    if (!tickets::is_uuid(id)) return http::error_response(400, "app_id must be an application id");
    // list_apps adds this helpdesk itself, so a catalogue row with the same id would show it
    // twice.
    if (id == ctx.svc.config.app_id)
        return http::error_response(409, "This helpdesk is not a catalogue entry");
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    catalogue_app app;
    app.id = id;
    if (auto errors = read_app(*body, app); !errors.empty())
        return http::json_response(422, {{"success", false},
                                         {"message", "Check the highlighted fields."},
                                         {"errors", {{"fields", std::move(errors)}}}});
    // A false answer is reported as a slug already in use, in the same errors.fields shape as the
    // 422 above, so a form can mark the slug field either way.
    if (!store(ctx).save_catalogue_app(app, ctx.now()))
        return http::json_response(409, {{"success", false},
                                         {"message", "Another app has this slug"},
                                         {"errors", {{"fields", {{"slug", "Another app has this slug"}}}}}});
    return http::json_response(200, {{"success", true}, {"message", "App saved"}, {"data", app_json(app)}});
}

// A false answer from the store means there was nothing to remove and becomes a 404.
http::response operator_remove(context& ctx) {
    if (auto refused = refuse_non_operator(ctx)) return *refused;
    if (!store(ctx).remove_catalogue_app(ctx.param("app_id")))
        return http::error_response(404, "App not found");
    return http::json_response(200, {{"success", true}, {"message", "App withdrawn"}});
}

}  // namespace

void register_catalogue_routes(router& r) {
    // Switching is for owners only, checked in the handler; any member sees the catalogue.
    r.get("/api/organization/{wid}/connect/apps", allow::member, list_apps);
    // POST and DELETE share one path and one handler; the lambdas only fix the direction.
    r.post("/api/organization/{wid}/connect/apps/{app_id}/connections", allow::member,
           [](context& ctx) { return switch_app(ctx, true); });
    r.del("/api/organization/{wid}/connect/apps/{app_id}/connections", allow::member,
          [](context& ctx) { return switch_app(ctx, false); });
    // The catalogue is the server's, shared by every workspace: platform operators only, checked inside.
    r.get("/api/admin/apps", allow::signed_in, operator_list);
    r.put("/api/admin/apps/{app_id}", allow::signed_in, operator_save);
    r.del("/api/admin/apps/{app_id}", allow::signed_in, operator_remove);
}

}  // namespace quelt::integrations
