/*
 * Serves the reference data that forms need: countries, currencies, the map's tile settings and
 * the check of a phone number. The handlers read from the contact store or the configuration and
 * wrap their result in a success/data object. The phone check passes its country record to
 * check_phone and turns a refusal into a 400. The last function gathers the route groups of the
 * whole directory into one call.
 */
#include "directory/phone_rules.h"
#include "directory/routes.h"

namespace quelt::directory {
namespace {

using nlohmann::json;

// Each inner pair starts with a string, which is what makes the JSON library build an object
// instead of an array. The id also goes out as iso_code, and region_label also as region_type.
json country_json(const country_record& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"iso_code", c.id},
            {"phone_number_code", c.phone_number_code},
            {"phone_digit_count", c.phone_digit_count},
            {"region_label", c.region_label},
            {"region_type", c.region_label},
            {"postal_label", c.postal_label}};
}

// Also called by validate_phone when a request names neither a country nor a number, so a change
// to this answer shows on both paths.
http::response countries(context& ctx) {
    auto items = json::array();
    for (const auto& c : ctx.svc.store.contacts().countries()) items.push_back(country_json(c));
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

http::response validate_phone(context& ctx) {
    auto country_id = ctx.req.query_value("country_id").value_or("");
    auto number = ctx.req.query_value("phone_number").value_or("");
    // Without a number to check it is the country list sign-up and the profile choose from.
    if (country_id.empty() && number.empty()) return countries(ctx);
    // Both were empty in the case above, so here exactly one can be missing.
    if (country_id.empty() || number.empty()) {
        return http::error_response(400, "country_id and phone_number are required");
    }
    // Bounds the raw text in bytes, separators included, before the store is asked for the
    // country.
    if (number.size() > 40) return http::error_response(400, "phone_number must be at most 40 bytes");
    auto country = ctx.svc.store.contacts().find_country(country_id);
    if (!country) return http::error_response(400, "Unknown country");
    // Filled by check_phone when it refuses, and then sent to the client as the error text.
    std::string why;
    auto checked = check_phone(*country, number, why);
    if (!checked) return http::error_response(400, why);
    return http::json_response(200, {{"success", true},
                                     {"message", "Valid phone number"},
                                     {"data",
                                      {{"formatted_number", checked->formatted},
                                       {"phone", checked->formatted},
                                       {"national_number", checked->national},
                                       {"country_id", country->id}}}});
}

// As with countries, the id doubles as the code.
http::response currencies(context& ctx) {
    auto items = json::array();
    for (const auto& c : ctx.svc.store.contacts().currencies()) {
        items.push_back(
            {{"id", c.id}, {"code", c.id}, {"name", c.name}, {"symbol", c.symbol}, {"decimals", c.decimals}});
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(items)}});
}

// Where the address picker's map takes its tiles from: a setting of the service, so a site can use its own.
http::response map_settings(context& ctx) {
    return http::json_response(
        200,
        {{"success", true},
         {"data",
          {{"tile_url", ctx.svc.config.map_tile_url}, {"attribution", ctx.svc.config.map_attribution}}}});
}

}  // namespace

void register_reference_routes(router& r) {
    r.get("/api/map/settings", allow::signed_in, map_settings);
    r.get("/api/country/address_phone_filter", allow::signed_in, countries);
    // Sign-up lists the countries before anyone has an account; checking a number reveals nothing.
    r.get("/api/country/validate_phone", allow::anyone, validate_phone);
    r.get("/api/currency/filter", allow::signed_in, currencies);
}

void register_routes(router& r) {
    register_contact_routes(r);
    register_association_routes(r);
    register_field_routes(r);
    register_attribute_routes(r);
    register_reference_routes(r);
    register_erp_routes(r);
    register_logo_routes(r);
}

}  // namespace quelt::directory
