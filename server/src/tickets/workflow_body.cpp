/*
 * Reads the JSON bodies for statuses, SLA policies and ticket settings into typed records,
 * stopping at the first field that does not fit. Each reader returns either the filled record or a
 * 400 with a message for the user. Numbers go through read_whole, which tells three outcomes
 * apart: an error, a valid absence and a value. The callers decide whether an absence means a
 * default, the previous value or a refusal.
 */
#include "tickets/workflow_body.h"

#include <charconv>

#include "app/text.h"
#include "tickets/business_calendar.h"
#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

using nlohmann::json;

http::http_error bad(std::string message) { return {400, std::move(message)}; }

// Trims before testing, so a name made of spaces is refused like a missing one. The label only
// appears in the length message.
http::outcome<std::string> read_name(const json& body, const char* label) {
    if (!body.contains("name") || !body["name"].is_string()) return bad("Name is required");
    auto name = trimmed(body["name"].get<std::string>());
    if (name.empty()) return bad("Name is required");
    if (code_points(name) > max_status_name) {
        return bad(std::string(label) + " names are limited to " + std::to_string(max_status_name) +
                   " characters");
    }
    // Tested byte by byte as unsigned char; the bytes of multi-byte UTF-8 characters are 0x80 or
    // higher and pass.
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == 0x7f) return bad("Names cannot hold control characters");
    }
    return name;
}

}  // namespace

http::outcome<std::optional<int64_t>> read_whole(const json& body, const char* key, int64_t min,
                                                 int64_t max) {
    // An absent key is a success holding an empty optional. Callers therefore test the outcome
    // first for an error and then its value for presence.
    std::optional<int64_t> none;
    if (!body.contains(key) || body[key].is_null()) return none;
    const auto& v = body[key];
    int64_t value = 0;
    bool ok = false;
    if (v.is_number_integer()) {
        value = v.get<int64_t>();
        ok = true;
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // Accepts a float only when it has no fraction: 3.0 passes as 3, 3.5 is refused.
        ok = d == static_cast<double>(static_cast<int64_t>(d));
        value = static_cast<int64_t>(d);
    } else if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        // The whole string has to be consumed, so "3" passes while "3 " and "3a" do not. An empty
        // string is an error here, not an absence.
        ok = !s.empty() && ec == std::errc{} && end == s.data() + s.size();
    }
    if (!ok || value < min || value > max) {
        return bad(std::string(key) + " must be a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max));
    }
    return std::optional<int64_t>(value);
}

http::outcome<status_input> read_status_input(const json& body, const ticket_status_record* previous,
                                              int default_order) {
    status_input in;
    // Only a missing key keeps the old name. A name sent as null still goes to read_name and is
    // refused, unlike the numbers below, where null counts as absent.
    if (previous && !body.contains("name")) {
        in.name = previous->name;
    } else {
        auto name = read_name(body, "Status");
        if (!name) return name.error();
        in.name = *name;
    }
    auto order = read_whole(body, "order_number", 1, 1000000);
    // Replaces read_whole's general message with one worded for the form.
    if (!order) return bad("Order number must be 1 or higher");
    auto category = read_whole(body, "system_status", 0, 4);
    if (!category) return bad("system_status must be 0 (Open) to 4 (Closed)");
    auto entry = read_whole(body, "entry_status", 0, 1000000);
    if (!entry) return entry.error();
    // A new status must state its category; on update the previous one fills in.
    if (!*category && !previous) return bad("Status is required");
    // The body wins, then the previous record, then default_order. The bounds checked above keep
    // the number within an int.
    in.order_number = static_cast<int>(order->value_or(previous ? previous->order_number : default_order));
    in.system_status = static_cast<int>(category->value_or(previous ? previous->system_status : 0));
    if (*entry) in.entry_status = static_cast<int>(**entry);
    return in;
}

http::outcome<sla_policy_record> read_policy(const json& body) {
    sla_policy_record p;
    auto name = read_name(body, "Policy");
    if (!name) return name.error();
    p.name = *name;
    auto priority = read_whole(body, "priority", 0, 3);
    // Two tests: the first catches a bad value, the second a missing one. Priority has no default.
    if (!priority || !*priority) return bad("Please select a priority (0 to 3)");
    p.priority = static_cast<int>(**priority);
    // A year of minutes is far beyond any target; the bound keeps due times meaningful.
    constexpr int64_t max_minutes = 366 * 24 * 60;
    // Both targets share the same rule, so the loop pairs each key with the field it fills.
    // Neither may be left out, and 0 is refused.
    for (auto [key, out] :
         {std::pair{"response_time", &p.response_time}, std::pair{"resolution_time", &p.resolution_time}}) {
        auto v = read_whole(body, key, 1, max_minutes);
        if (!v || !*v) return bad(std::string(key) + " must be a whole number of minutes greater than 0");
        *out = static_cast<int>(**v);
    }
    auto warn = read_whole(body, "warn_before_minutes", 1, max_minutes);
    if (!warn) return bad("warn_before_minutes must be 1 or more");
    // Without a value the warning comes 60 minutes ahead.
    p.warn_before_minutes = static_cast<int>(warn->value_or(60));
    // Absent and null both leave the record's own default in place; any other type than a boolean
    // is refused, including "true" as text.
    if (body.contains("only_in_business_hours") && !body["only_in_business_hours"].is_null()) {
        if (!body["only_in_business_hours"].is_boolean())
            return bad("only_in_business_hours must be true or false");
        p.only_in_business_hours = body["only_in_business_hours"].get<bool>();
    }
    return p;
}

http::outcome<ticket_settings_patch> read_settings_patch(const json& body) {
    ticket_settings_patch p;
    if (body.contains("show_open_confirmation")) {
        if (!body["show_open_confirmation"].is_boolean())
            return bad("show_open_confirmation must be true or false");
        p.show_open_confirmation = body["show_open_confirmation"].get<bool>();
    }
    if (body.contains("assign_status_id")) {
        const auto& v = body["assign_status_id"];
        // Null and "" both store an empty id, which differs from a missing key: that leaves the
        // setting out of the patch.
        if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
            p.assign_status_id = std::optional<std::string>();
        } else if (v.is_string() && is_uuid(v.get_ref<const std::string&>())) {
            p.assign_status_id = v.get<std::string>();
        } else {
            return bad("assign_status_id must be a status id or null");
        }
    }
    if (body.contains("auto_participant_ids")) {
        const auto& v = body["auto_participant_ids"];
        if (!v.is_array() || v.size() > 200)
            return bad("auto_participant_ids must be a list of at most 200 agent ids");
        std::vector<std::string> ids;
        for (const auto& id : v) {
            if (!id.is_string() || !is_uuid(id.get_ref<const std::string&>()))
                return bad("auto_participant_ids must hold agent ids");
            // Repeated ids are dropped and the first position is kept. The comparison is by exact
            // text, so the same id in another letter case counts as a second one. The limit of 200
            // applies before this step.
            if (std::find(ids.begin(), ids.end(), id.get<std::string>()) == ids.end())
                ids.push_back(id.get<std::string>());
        }
        p.auto_participant_ids = std::move(ids);
    }
    if (body.contains("time_zone") || body.contains("business_hours")) {
        std::string error;
        // The type is tested first because value() with a string default throws when the key holds
        // something else. A null or a number ends up as "" and is refused below.
        std::string zone = body.value("time_zone", json("UTC")).is_string()
                               ? body.value("time_zone", std::string("UTC"))
                               : "";
        if (zone.empty() || zone.size() > 64)
            return bad("time_zone must be a time zone name such as Europe/Berlin");
        std::vector<opening> openings = default_openings();
        if (body.contains("business_hours")) {
            auto read = read_openings(body["business_hours"], error);
            if (!read) return bad(error);
            openings = std::move(*read);
        }
        // Zone and hours are checked as a pair, with UTC or the default openings standing in for
        // whichever the body left out.
        auto made = business_calendar::make(zone, openings, error);
        if (!made) return bad(error);
        if (body.contains("time_zone")) p.time_zone = zone;
        if (body.contains("business_hours")) p.business_hours = made->hours_json().dump();
    }
    // Looks at what was filled in, so a body with nothing but unknown keys is refused, while an
    // empty participant list still counts as a change.
    if (!p.show_open_confirmation && !p.assign_status_id && !p.auto_participant_ids && !p.time_zone &&
        !p.business_hours) {
        return bad("Nothing to update");
    }
    return p;
}

}  // namespace quelt::tickets
