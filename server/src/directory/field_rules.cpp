/*
 * Checks and normalises custom field definitions and values that arrive as JSON, and turns
 * definitions back into JSON. A definition is read member by member: the type first, then the
 * options that depend on it, and last the default value, which must pass the same check as a
 * submitted value. Submitted values are matched to their definitions by id and then checked by
 * type. No state is kept and nothing is stored here; the helpers return an error text, which the
 * two body readers wrap in a 400.
 */
#include "directory/field_rules.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

#include "app/text.h"

namespace quelt::directory {
namespace {

using nlohmann::json;

// Limits on text count bytes, not characters, so a letter that takes two bytes in UTF-8 counts
// twice.
constexpr size_t max_text = 10000;
constexpr size_t max_short = 500;
// This limit and the next are also written out as numbers in the error messages of read_options
// and read_values, which must change with them.
constexpr size_t max_options = 100;
constexpr size_t max_values = 200;

// A type added here is accepted in definitions at once, but check_value lets its values through as
// plain trimmed text until it gets a branch there, as "text" and "multi_line" do now. A type with
// options must also be named in has_options.
const char* const field_types[] = {"text",       "number",   "date",    "select", "multi_select",
                                   "radio",      "checkbox", "email",   "phone",  "url",
                                   "multi_line", "decimal",  "datetime"};

http::http_error bad(std::string message) { return {400, std::move(message)}; }

// A range that runs past the end is false rather than an error, so callers may ask about positions
// the text does not have.
bool all_digits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Call it only on a range all_digits has accepted: std::stoi throws when it finds no number. The
// ranges used here have at most four digits, so the result fits an int.
int number_at(const std::string& text, size_t from, size_t count) {
    return std::stoi(text.substr(from, count));
}

// Takes exactly ten characters. 2024-02-30 is refused because 2024 is a leap year and February
// then has 28 + 1 = 29 days; 1900-02-29 is refused because 1900 divides by 100 but not by 400.
bool calendar_date(const std::string& text) {
    // The length is tested first, which keeps the fixed positions after it within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !all_digits(text, 0, 4) ||
        !all_digits(text, 5, 2) || !all_digits(text, 8, 2))
        return false;
    int y = number_at(text, 0, 4), m = number_at(text, 5, 2), d = number_at(text, 8, 2);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be in range before it is used as an index into days.
    if (m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A local date and time as a date-time input gives it: "YYYY-MM-DDTHH:MM" with optional seconds.
bool local_datetime(const std::string& text) {
    // "2024-05-01T09:30" has 16 characters and ":00" makes it 19. Other lengths stop here, so the
    // positions read below exist.
    if (text.size() != 16 && text.size() != 19) return false;
    if (!calendar_date(text.substr(0, 10)) || text[10] != 'T' || text[13] != ':' ||
        !all_digits(text, 11, 2) || !all_digits(text, 14, 2))
        return false;
    if (number_at(text, 11, 2) > 23 || number_at(text, 14, 2) > 59) return false;
    // With 16 characters there are no seconds to check. Seconds end at 59, so a leap second
    // written as 60 is refused.
    return text.size() == 16 || (text[16] == ':' && all_digits(text, 17, 2) && number_at(text, 17, 2) <= 59);
}

// Accepts an optional sign, digits and at most one point. "-1.50", ".5" and "5." pass; ".", "1e5"
// and "1,5" do not.
bool decimal_number(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // At most 30 digits are allowed, counted on both sides of the point together. Reaching the end
    // of the text proves that nothing was left over, such as a unit or a second point.
    return digits > 0 && digits <= 30 && i == text.size();
}

bool email_address(const std::string& text) {
    auto at = text.find('@');
    if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
    auto dot = text.find('.', at);
    if (dot == std::string::npos || dot == at + 1 || dot + 1 >= text.size()) return false;
    // Read as unsigned char because std::isspace is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    for (unsigned char ch : text) {
        if (std::isspace(ch) || ch < 0x20) return false;
    }
    return true;
}

// Counts the digits and ignores the permitted punctuation, so "+1 (23)" has three digits and just
// passes. The stored text keeps its punctuation.
bool phone_number(const std::string& text) {
    int digits = 0;
    for (unsigned char ch : text) {
        if (std::isdigit(ch)) {
            ++digits;
        } else if (!std::strchr("+-(). ", ch)) {
            return false;
        }
    }
    return digits >= 3 && digits <= 20;
}

bool web_address(const std::string& text) {
    auto scheme = text.find("://");
    if (scheme == std::string::npos) return false;
    auto s = text.substr(0, scheme);
    if (s != "http" && s != "https") return false;
    if (scheme + 3 >= text.size()) return false;
    for (unsigned char ch : text) {
        if (std::isspace(ch) || ch < 0x20) return false;
    }
    return true;
}

// Deactivated options do not match, so they cannot be chosen in a new value. The pointer refers
// into d.options and lasts no longer than the definition.
const field_option* active_option(const field_definition& d, const std::string& value) {
    for (const auto& o : d.options) {
        if (o.value == value && o.is_active) return &o;
    }
    return nullptr;
}

// Returns the error, so an empty result means success. An absent or null key counts as not given
// and leaves out as it was; a required text that is blank after trimming is refused like a missing
// one.
std::optional<std::string> text_of(const json& v, const char* key, size_t max, std::string& out,
                                   bool required) {
    if (!v.contains(key) || v[key].is_null()) {
        if (required) return std::string(key) + " is required";
        return std::nullopt;
    }
    if (!v[key].is_string()) return std::string(key) + " must be text";
    out = trimmed(v[key].get<std::string>());
    if (out.size() > max) return std::string(key) + " must be at most " + std::to_string(max) + " bytes";
    if (required && out.empty()) return std::string(key) + " is required";
    return std::nullopt;
}

// Options come as objects ({label, color, is_active}) or, from older definitions, plain labels.
std::optional<std::string> read_options(const json& body, field_definition& d) {
    // For a type without options, anything sent under "options" is ignored, not refused.
    if (!has_options(d.field_type)) return std::nullopt;
    if (!body.contains("options") || body["options"].is_null())
        return "options are required for " + d.field_type;
    const auto& list = body["options"];
    if (!list.is_array() || list.size() > max_options) return "options must be a list of at most 100 entries";
    std::set<std::string> seen;
    for (const auto& o : list) {
        field_option option;
        if (o.is_string()) {
            option.label = trimmed(o.get<std::string>());
        } else if (o.is_object()) {
            if (auto e = text_of(o, "label", max_short, option.label, true)) return "options: " + *e;
            if (auto e = text_of(o, "color", 32, option.color, false)) return "options: " + *e;
            // An is_active that is missing or not a boolean is passed over, and the option keeps
            // its default.
            if (o.contains("is_active") && o["is_active"].is_boolean())
                option.is_active = o["is_active"].get<bool>();
        } else {
            return std::string("options must be labels or objects with a label");
        }
        // Catches plain labels that were blank; labels in objects were already checked by text_of.
        if (option.label.empty()) return std::string("options: label is required");
        // The value comes from the label alone, and a "value" in the body is not read. Changing a
        // label can therefore change the value that records must match.
        option.value = option_value(option.label);
        // Duplicates are found by derived value: "High" and "high " both become "high", so the
        // second is refused.
        if (!seen.insert(option.value).second) return "options: \"" + option.label + "\" is given twice";
        d.options.push_back(std::move(option));
    }
    // An empty list passes the checks above, but a choice field needs something to choose from.
    if (d.options.empty()) return "options are required for " + d.field_type;
    return std::nullopt;
}

}  // namespace

bool known_entity(const std::string& entity) {
    return entity == "contact" || entity == "organization" || entity == "ticket";
}

bool known_field_type(const std::string& type) {
    for (const char* t : field_types) {
        if (type == t) return true;
    }
    return false;
}

// Decides whether a definition must bring options and whether a stored value is shown through
// their labels.
bool has_options(const std::string& type) {
    return type == "select" || type == "multi_select" || type == "radio";
}

// A run of whitespace becomes one underscore, so "Very   High" gives "very_high" just as a single
// space would. Trimming first means that outer spaces add none.
std::string option_value(const std::string& label) {
    std::string out;
    bool in_space = false;
    for (unsigned char ch : trimmed(label)) {
        if (std::isspace(ch)) {
            if (!in_space) out.push_back('_');
            in_space = true;
            continue;
        }
        in_space = false;
        out.push_back(static_cast<char>(std::tolower(ch)));
    }
    return out;
}

// Stops at the first problem and reports that one. A body that is not an object contains no keys,
// so it fails with "name is required".
http::outcome<field_definition> read_definition(const json& body) {
    field_definition d;
    if (auto e = text_of(body, "name", 100, d.name, true)) return bad(*e);
    if (auto e = text_of(body, "label", max_short, d.label, true)) return bad(*e);
    if (auto e = text_of(body, "field_type", 32, d.field_type, true)) return bad(*e);
    if (!known_field_type(d.field_type)) return bad("field_type " + d.field_type + " is not a field type");
    if (auto e = text_of(body, "placeholder", max_short, d.placeholder, false)) return bad(*e);
    if (auto e = text_of(body, "tooltip", max_short, d.tooltip, false)) return bad(*e);
    if (auto e = text_of(body, "entity_type", 32, d.entity_type, false)) return bad(*e);
    if (body.contains("is_required") && !body["is_required"].is_null()) {
        if (!body["is_required"].is_boolean()) return bad("is_required must be true or false");
        d.is_required = body["is_required"].get<bool>();
    }
    // Needs field_type, and has to come before the default value, which for a choice field is
    // checked against these options.
    if (auto e = read_options(body, d)) return bad(*e);
    if (auto e = text_of(body, "default_value", max_text, d.default_value, false)) return bad(*e);
    if (!d.default_value.empty()) {
        std::string why;
        if (!check_value(d, d.default_value, why)) return bad("default_value: " + why);
    }
    return d;
}

// is_active is derived from entry_status, where 1 means active, and position is sent as "order".
json definition_json(const field_definition& d) {
    auto options = json::array();
    for (const auto& o : d.options) {
        options.push_back(
            {{"label", o.label}, {"value", o.value}, {"color", o.color}, {"is_active", o.is_active}});
    }
    return {{"id", d.id},
            {"name", d.name},
            {"label", d.label},
            {"field_type", d.field_type},
            {"placeholder", d.placeholder},
            {"is_required", d.is_required},
            {"entity_type", d.entity_type},
            {"options", std::move(options)},
            {"entry_status", d.entry_status},
            {"is_active", d.entry_status == 1},
            {"default_value", d.default_value},
            {"tooltip", d.tooltip},
            {"order", d.position}};
}

// An empty string in the result is a success that clears the value; a refusal is nullopt with the
// reason in why. The reason has no subject, because the callers put the field or "default_value"
// in front.
std::optional<std::string> check_value(const field_definition& d, const std::string& given,
                                       std::string& why) {
    auto value = trimmed(given);
    // Comes before the checks by type, so a field of any type can be cleared.
    if (value.empty()) return std::string();
    if (value.size() > max_text) {
        why = "must be at most " + std::to_string(max_text) + " bytes";
        return std::nullopt;
    }
    const auto& t = d.field_type;
    // Sets the reason and yields the empty result together, so each branch can refuse in one
    // statement.
    auto refuse = [&](std::string reason) -> std::optional<std::string> {
        why = std::move(reason);
        return std::nullopt;
    };
    if (t == "number" || t == "decimal") {
        if (!decimal_number(value)) return refuse("must be a number");
    } else if (t == "date") {
        if (!calendar_date(value)) return refuse("must be a date (YYYY-MM-DD)");
    } else if (t == "datetime") {
        if (!local_datetime(value)) return refuse("must be a date and time (YYYY-MM-DDTHH:MM)");
    } else if (t == "checkbox") {
        if (value != "true" && value != "false") return refuse("must be true or false");
    } else if (t == "email") {
        if (!email_address(value)) return refuse("must be an e-mail address");
    } else if (t == "phone") {
        if (!phone_number(value)) return refuse("must be a phone number");
    } else if (t == "url") {
        if (!web_address(value)) return refuse("must be an http or https address");
    } else if (t == "select" || t == "radio") {
        if (!active_option(d, value)) return refuse("\"" + value + "\" is not one of its options");
    } else if (t == "multi_select") {
        std::set<std::string> seen;
        size_t start = 0;
        std::string kept;
        // The condition includes start == size so that a trailing comma is seen: "a,b," leaves an
        // empty last part, which is looked up like any other and refused when no option has that
        // value.
        while (start <= value.size()) {
            auto comma = value.find(',', start);
            auto part =
                trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!active_option(d, part)) return refuse("\"" + part + "\" is not one of its options");
            if (!seen.insert(part).second) return refuse("\"" + part + "\" is chosen twice");
            // Rebuilt from the trimmed parts, so "a, b" is stored as "a,b". Display splits at the
            // bare comma and does not trim, so it relies on this form.
            kept += (kept.empty() ? "" : ",") + part;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return kept;
    }
    return value;
}

// All or nothing: the first bad entry ends the read with an error and no values are returned. The
// order of the list is kept.
http::outcome<std::vector<field_value>> read_values(const json& body,
                                                    const std::vector<field_definition>& definitions) {
    const json* list = &body;
    // An object with a "values" key is accepted as well as the bare array.
    if (body.is_object() && body.contains("values")) list = &body["values"];
    if (!list->is_array()) return bad("values must be a JSON array of {field_definition_id, value}");
    if (list->size() > max_values) return bad("at most 200 values at once");
    std::vector<field_value> out;
    std::set<std::string> seen;
    for (const auto& v : *list) {
        if (!v.is_object()) return bad("each value must be an object with field_definition_id and value");
        std::string id;
        // The first of these keys that holds a string gives the id; the later ones are not looked
        // at.
        for (const char* key : {"field_definition_id", "field_id", "definition_id"}) {
            if (v.contains(key) && v[key].is_string()) {
                id = v[key].get<std::string>();
                break;
            }
        }
        if (id.empty()) return bad("each value needs a field_definition_id");
        // Points into the caller's definitions. These should be those of the record's own kind,
        // since an id outside the list is refused.
        const field_definition* d = nullptr;
        for (const auto& candidate : definitions) {
            if (candidate.id == id) d = &candidate;
        }
        if (!d) return bad("field " + id + " is not a custom field of this kind of record");
        // Two entries for one field would leave it open which one counts, so the second is
        // refused.
        if (!seen.insert(id).second) return bad("field " + d->label + " is given twice");
        std::string text;
        // A missing value is treated as null, leaves the text empty and so clears the field.
        const auto& raw = v.contains("value") ? v["value"] : json();
        if (raw.is_string()) {
            text = raw.get<std::string>();
        } else if (raw.is_boolean() || raw.is_number()) {
            // Numbers and booleans become their JSON text, 3 as "3" and true as "true", and then
            // pass the same check as text.
            text = raw.dump();
        } else if (!raw.is_null()) {
            return bad("field " + d->label + ": value must be text");
        }
        std::string why;
        auto stored = check_value(*d, text, why);
        if (!stored) return bad("field " + d->label + " (" + d->name + ") " + why);
        out.push_back({id, *stored});
    }
    return out;
}

}  // namespace quelt::directory
