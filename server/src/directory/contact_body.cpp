/*
 * Translates contacts between JSON and contact_record in both directions. read_contact starts from
 * an empty or existing record, lays the body's fields over it, reads the entry lists, and finally
 * lets settle_names derive the name the record must have. The readers share one convention: they
 * return an error or nullopt and write their result through a reference, and the first error ends
 * the reading. contact_json does the reverse and resolves label ids to names through a map given
 * by the caller.
 */
#include "directory/contact_body.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "app/text.h"
#include "tickets/wire_values.h"

namespace quelt::directory {

// Used when an entry names no label. The demo seeder repeats the e-mail and phone ids as literals,
// so a change here has to be made there as well.
const char* const default_email_label = "37e32dbd-0769-44c6-8a70-818f94c0daa9";
const char* const default_phone_label = "d019d7f3-c5ae-4d85-8ed1-223a6087ffea";
const char* const default_address_label = "fc66be9d-9756-410a-b012-4b7e7c9d5c44";

namespace {

using nlohmann::json;
using error = std::optional<http::http_error>;

http::http_error bad(std::string message) { return {400, std::move(message)}; }

// Absent or null leaves `out` as it is.
error read_text(const json& body, const std::string& key, size_t max, std::string& out) {
    if (!body.contains(key) || body[key].is_null()) return std::nullopt;
    const auto& v = body[key];
    // A JSON number is taken as its text, so a code sent as 1042 is kept as "1042".
    if (v.is_number()) {
        out = v.dump();
        return std::nullopt;
    }
    if (!v.is_string()) return bad(key + " must be text");
    // Trimmed before it is measured, so surrounding blanks do not count. `out` is set after the
    // checks, so a refused text leaves it unchanged.
    auto text = trimmed(v.get<std::string>());
    if (text.size() > max) return bad(key + " must be at most " + std::to_string(max) + " bytes");
    out = std::move(text);
    return std::nullopt;
}

// A number, or its text; an empty text is 0.
error read_number(const json& body, const char* key, double& out) {
    // Absent or null keeps the present value, while an empty text sets 0. On an error `out` may
    // already be overwritten; read_contact then drops the whole record.
    if (!body.contains(key) || body[key].is_null()) return std::nullopt;
    const auto& v = body[key];
    if (v.is_number()) {
        out = v.get<double>();
    } else if (v.is_string()) {
        auto text = trimmed(v.get<std::string>());
        if (text.empty()) {
            out = 0;
            return std::nullopt;
        }
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use, so "12.5 kg" ends early and is
        // refused.
        if (end != text.c_str() + text.size()) return bad(std::string(key) + " must be a number");
    } else {
        return bad(std::string(key) + " must be a number");
    }
    // strtod also takes "inf" and "nan", and turns 1e999 into infinity; none of these may be
    // stored.
    if (!std::isfinite(out)) return bad(std::string(key) + " must be a number");
    return std::nullopt;
}

// The plain key, else `<object>.id`; empty means none.
error read_ref(const json& body, const char* key, const char* object, std::optional<std::string>& out) {
    // There are three outcomes: a given id is stored, an empty one clears the reference, and with
    // neither key the old reference stays. An object without an id, such as "currency": {}, also
    // clears it. A null plain key falls through to the object.
    std::string text;
    if (body.contains(key) && !body[key].is_null()) {
        if (auto e = read_text(body, key, 64, text)) return e;
    } else if (body.contains(object) && body[object].is_object()) {
        if (auto e = read_text(body[object], "id", 64, text))
            return bad(std::string(object) + ".id must be text");
    } else {
        return std::nullopt;
    }
    out = text.empty() ? std::nullopt : std::optional<std::string>(text);
    return std::nullopt;
}

// The label: attribute_id, else attribute_value_id, else the kind's default; a free label is kept
// beside it.
error read_label(const json& e, const std::string& where, const char* fallback, std::string& id,
                 std::optional<std::string>& label) {
    // The first non-empty key wins, so a blank attribute_id still lets attribute_value_id count.
    for (const char* key : {"attribute_id", "attribute_value_id"}) {
        std::string text;
        if (auto err = read_text(e, key, 64, text)) return bad(where + "." + key + " must be text");
        if (!text.empty()) {
            id = text;
            break;
        }
    }
    // Callers pass an empty id, so after this line an entry always has a label id.
    if (id.empty()) id = fallback;
    // Takes plain text or an object with a name, the two label shapes contact_json answers with in
    // attribute_label and attribute_value. A blank label leaves the optional unset, so the answer
    // falls back to the label's own name.
    if (e.contains("attribute_label") && !e["attribute_label"].is_null()) {
        const auto& l = e["attribute_label"];
        std::string text;
        if (l.is_string()) {
            text = trimmed(l.get<std::string>());
        } else if (l.is_object() && l.contains("name") && l["name"].is_string()) {
            text = trimmed(l["name"].get<std::string>());
        } else {
            return bad(where + ".attribute_label must be text or an object with a name");
        }
        if (text.size() > 100) return bad(where + ".attribute_label must be at most 100 bytes");
        if (!text.empty()) label = text;
    }
    return std::nullopt;
}

// A rough shape check: exactly one @ with something on both sides, and no blanks or control
// characters. "a@b" passes; "a@", "@b" and "a@b@c" do not.
bool looks_like_email(const std::string& text) {
    auto at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= text.size() ||
        text.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char ch : text) {
        if (std::isspace(ch) || ch < 0x20) return false;
    }
    return true;
}

// Digits are counted and the usual separators ignored: "+1 555 0111" has 8 digits and passes. A
// letter refuses the number at once, as does a count outside 3 to 20.
bool looks_like_phone(const std::string& text) {
    int digits = 0;
    for (unsigned char ch : text) {
        if (std::isdigit(ch)) {
            ++digits;
        } else if (!std::strchr("+-(). /", ch)) {
            return false;
        }
    }
    return digits >= 3 && digits <= 20;
}

// Checks the number but keeps the text as sent, so no digits are lost to rounding. The limit
// applies on both sides of zero and is itself allowed: latitude 90 passes, 90.5 does not. Empty
// means no coordinate.
error read_coordinate(const json& e, const std::string& where, const char* key, double limit,
                      std::string& out) {
    if (auto err = read_text(e, key, 32, out)) return err;
    if (out.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(out.c_str(), &end);
    if (end != out.c_str() + out.size() || !std::isfinite(v) || std::fabs(v) > limit) {
        return bad(where + "." + key + " must be a number from -" + std::to_string(static_cast<int>(limit)) +
                   " to " + std::to_string(static_cast<int>(limit)));
    }
    return std::nullopt;
}

// Absent or null leaves the mark as it was, which is false for the new entries built below.
error read_primary(const json& e, const std::string& where, bool& out) {
    if (!e.contains("is_primary") || e["is_primary"].is_null()) return std::nullopt;
    if (!e["is_primary"].is_boolean()) return bad(where + ".is_primary must be true or false");
    out = e["is_primary"].get<bool>();
    return std::nullopt;
}

// Runs `read` on each object in the list and stops at the first error. `where` names the entry in
// messages, counting from 0, so the third e-mail is emails[2]. The size is checked first, so an
// overlong list is refused before any entry is read.
template <class Read>
error read_list(const json& body, const char* key, Read read) {
    if (!body.contains(key) || body[key].is_null()) return std::nullopt;
    const auto& list = body[key];
    if (!list.is_array()) return bad(std::string(key) + " must be a list");
    if (list.size() > max_entries) {
        return bad(std::string(key) + ": at most " + std::to_string(max_entries) + " entries (" +
                   std::to_string(list.size()) + " given)");
    }
    for (size_t i = 0; i < list.size(); ++i) {
        auto where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) return bad(where + " must be an object");
        if (auto e = read(list[i], where)) return e;
    }
    return std::nullopt;
}

// At most one primary entry: the first marked one keeps the mark.
template <class Entry>
void one_primary(std::vector<Entry>& entries) {
    // Marks false, true, true become false, true, false. If no entry is marked, none is chosen.
    bool seen = false;
    for (auto& e : entries) {
        if (e.is_primary && seen) e.is_primary = false;
        seen = seen || e.is_primary;
    }
}

// Reads the lists into local vectors and replaces the record's lists at the end. A list that is
// given replaces the old one entirely, with no merging of entries; one that is absent leaves the
// old one alone. A key holding null counts as given and has no entries, so it empties the list.
error read_entries(const json& body, contact_record& r) {
    bool given_emails = body.contains("emails"), given_phones = body.contains("phone_numbers"),
         given_addresses = body.contains("addresses");
    std::vector<contact_email> emails;
    std::vector<contact_phone> phones;
    std::vector<contact_address> addresses;
    if (auto e = read_list(body, "emails", [&](const json& v, const std::string& where) -> error {
            contact_email m;
            if (auto err = read_text(v, "email", 320, m.email)) return bad(where + ".email must be text");
            if (m.email.empty()) return std::nullopt;  // a blank row carries nothing
            if (!looks_like_email(m.email)) return bad(where + ".email is not an e-mail address: " + m.email);
            // Reached just for rows with an address, so errors in the label or mark of a blank row
            // are not reported.
            if (auto err = read_label(v, where, default_email_label, m.attribute_id, m.attribute_label))
                return err;
            if (auto err = read_primary(v, where, m.is_primary)) return err;
            emails.push_back(std::move(m));
            return std::nullopt;
        }))
        return e;
    if (auto e = read_list(body, "phone_numbers", [&](const json& v, const std::string& where) -> error {
            contact_phone p;
            if (auto err = read_text(v, "number", 40, p.number)) return bad(where + ".number must be text");
            if (p.number.empty()) return std::nullopt;
            if (!looks_like_phone(p.number)) return bad(where + ".number is not a phone number: " + p.number);
            if (auto err = read_label(v, where, default_phone_label, p.attribute_id, p.attribute_label))
                return err;
            if (auto err = read_ref(v, "country_id", "country", p.country_id))
                return bad(where + ".country_id must be text");
            if (auto err = read_primary(v, where, p.is_primary)) return err;
            phones.push_back(std::move(p));
            return std::nullopt;
        }))
        return e;
    if (auto e = read_list(body, "addresses", [&](const json& v, const std::string& where) -> error {
            contact_address a;
            // Pairs each key with the field it fills, so the five text lines share one limit and
            // one message.
            for (auto [key, out] : {std::pair{"line1", &a.line1},
                                    {"line2", &a.line2},
                                    {"city", &a.city},
                                    {"region", &a.region},
                                    {"postal_code", &a.postal_code}}) {
                if (auto err = read_text(v, key, 200, *out)) return bad(where + "." + key + " must be text");
            }
            if (auto err = read_ref(v, "country_id", "country", a.country_id))
                return bad(where + ".country_id must be text");
            if (auto err = read_coordinate(v, where, "latitude", 90, a.latitude)) return err;
            if (auto err = read_coordinate(v, where, "longitude", 180, a.longitude)) return err;
            // Tested before read_label, which would always fill in the default label. A label or a
            // primary mark alone therefore does not keep a row.
            bool blank = a.line1.empty() && a.line2.empty() && a.city.empty() && a.region.empty() &&
                         a.postal_code.empty() && !a.country_id && a.latitude.empty() && a.longitude.empty();
            if (blank) return std::nullopt;
            if (auto err = read_label(v, where, default_address_label, a.attribute_id, a.attribute_label))
                return err;
            if (auto err = read_primary(v, where, a.is_primary)) return err;
            addresses.push_back(std::move(a));
            return std::nullopt;
        }))
        return e;
    // Callers that know one address and one number may send them as plain `email` and `phone`.
    if (!given_emails && body.contains("email") && body["email"].is_string()) {
        // Wraps the plain address as a list of one and reads it through this same function, so it
        // gets the same checks and default label. The inner body has no plain email or phone key,
        // so the call goes one level deep. An empty text counts as a blank row and empties the
        // list.
        if (auto e = read_entries(json{{"emails", {{{"email", body["email"]}, {"is_primary", true}}}}}, r))
            return e;
        // The inner call wrote to r. Without this copy the final step would replace that result
        // with the still empty local list.
        emails = r.emails;
        given_emails = true;
    }
    // As with the e-mail, the plain number is considered just when phone_numbers is absent, and
    // ignored when it is not text.
    if (!given_phones && body.contains("phone") && body["phone"].is_string()) {
        if (auto e =
                read_entries(json{{"phone_numbers", {{{"number", body["phone"]}, {"is_primary", true}}}}}, r))
            return e;
        phones = r.phones;
        given_phones = true;
    }
    one_primary(emails);
    one_primary(phones);
    // The flags, not the size of the vectors, decide: an empty list that was sent must clear the
    // old entries, while one that was not sent must keep them.
    if (given_emails) r.emails = std::move(emails);
    if (given_phones) r.phones = std::move(phones);
    if (given_addresses) r.addresses = std::move(addresses);
    return std::nullopt;
}

}  // namespace

// A person is named by first and last name, then display name, then company; an organization by
// company, then display name. With just a last name no leading space is added. The display name is
// filled from the result if empty. If all sources are empty the name stays empty, which
// read_contact takes as an error.
void settle_names(contact_record& r) {
    std::string person = r.first_name;
    if (!r.last_name.empty()) person += (person.empty() ? "" : " ") + r.last_name;
    if (r.type == 0) {
        r.name = !person.empty() ? person : !r.display_name.empty() ? r.display_name : r.company_name;
    } else {
        r.name = !r.company_name.empty() ? r.company_name : r.display_name;
    }
    if (r.display_name.empty()) r.display_name = r.name;
}

// A null `before` means a new record. Otherwise the body is laid over a copy of it, so absent keys
// keep their values and the caller's record is not changed.
http::outcome<contact_record> read_contact(const json& body, const contact_record* before) {
    contact_record r;
    if (before) {
        r = *before;
        r.display_name.clear();  // derived again unless the body gives one
        // A display name that differs from the name was set on its own and is kept. One that
        // equals it follows the new name: "Ann Lee" with last_name "Ray" becomes "Ann Ray" in
        // both.
        if (before->display_name != before->name) r.display_name = before->display_name;
    }
    if (body.contains("type") && !body["type"].is_null()) {
        const auto& t = body["type"];
        // The range is tested as int64 before narrowing to int, so a huge number cannot wrap into
        // 0 to 2.
        if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() > 2) {
            return bad("type must be 0 (contact), 1 (customer organization) or 2 (supplier)");
        }
        r.type = t.get<int>();
    }
    // Each row holds a key, its target and its byte limit. Null keeps the old value, while an
    // empty text clears it; an empty display_name is then derived again.
    for (auto [key, out, max] : {std::tuple{"title", &r.title, size_t{50}},
                                 {"first_name", &r.first_name, size_t{200}},
                                 {"last_name", &r.last_name, size_t{200}},
                                 {"display_name", &r.display_name, size_t{300}},
                                 {"company_name", &r.company_name, size_t{300}},
                                 {"code", &r.code, size_t{64}},
                                 {"tax_number", &r.tax_number, size_t{100}},
                                 {"place_of_supply", &r.place_of_supply, size_t{200}}}) {
        if (auto e = read_text(body, key, max, *out)) return *e;
    }
    if (body.contains("entry_status") && !body["entry_status"].is_null()) {
        if (!body["entry_status"].is_number_integer())
            return bad("entry_status must be 0 (active) or another number");
        // Any integer other than 0 is stored as 1.
        r.entry_status = body["entry_status"].get<int64_t>() == 0 ? 0 : 1;
    }
    if (auto e = read_number(body, "credit_limit", r.credit_limit)) return *e;
    if (auto e = read_number(body, "default_discount_percentage", r.default_discount_percentage)) return *e;
    if (auto e = read_ref(body, "currency_id", "currency", r.currency_id)) return *e;
    if (auto e = read_ref(body, "payment_terms_id", "payment_terms", r.payment_terms_id)) return *e;
    if (auto e = read_entries(body, r)) return *e;
    // Must follow the type, the text fields and the earlier reset of display_name, since the name
    // depends on all of them.
    settle_names(r);
    if (r.name.empty()) {
        return bad(r.type == 0 ? "A contact needs a first name, last name or company name"
                               : "company_name is required");
    }
    return r;
}

// Builds the answer for one contact. Lists stay [] when empty, and unset references are null, so
// the keys are present in each answer.
json contact_json(const contact_record& r, const label_names& labels,
                  const std::optional<std::string>& logo_url) {
    // Returns the label as an object and as text. The text prefers the free label, then the name
    // from the map. An id missing from the map gives a null object, and a null text unless there
    // is a free label.
    auto label = [&](const std::string& id, const std::optional<std::string>& free) {
        auto it = labels.find(id);
        json value = it == labels.end() ? json() : json{{"id", id}, {"name", it->second}};
        return std::pair{value, free ? json(*free) : (it == labels.end() ? json() : json(it->second))};
    };
    auto optional = [](const std::optional<std::string>& v) { return v ? json(*v) : json(); };
    auto emails = json::array(), phones = json::array(), addresses = json::array();
    for (const auto& e : r.emails) {
        auto [value, text] = label(e.attribute_id, e.attribute_label);
        emails.push_back({{"attribute_id", e.attribute_id},
                          {"attribute_value", value},
                          {"attribute_label", text},
                          {"email", e.email},
                          {"is_primary", e.is_primary}});
    }
    for (const auto& p : r.phones) {
        auto [value, text] = label(p.attribute_id, p.attribute_label);
        phones.push_back({{"attribute_id", p.attribute_id},
                          {"attribute_value", value},
                          {"attribute_label", text},
                          {"country_id", optional(p.country_id)},
                          {"number", p.number},
                          {"is_primary", p.is_primary}});
    }
    for (const auto& a : r.addresses) {
        auto [value, text] = label(a.attribute_id, a.attribute_label);
        addresses.push_back({{"attribute_id", a.attribute_id},
                             {"attribute_value", value},
                             {"attribute_label", text},
                             {"line1", a.line1},
                             {"line2", a.line2},
                             {"city", a.city},
                             {"region", a.region},
                             {"postal_code", a.postal_code},
                             {"country_id", optional(a.country_id)},
                             {"latitude", a.latitude},
                             {"longitude", a.longitude},
                             {"is_primary", a.is_primary}});
    }
    // A missing logo is answered as an empty text, unlike the other optional values, which become
    // null.
    json out{{"id", r.id},
             {"type", r.type},
             {"code", r.code},
             {"title", r.title},
             {"first_name", r.first_name},
             {"last_name", r.last_name},
             {"display_name", r.display_name},
             {"name", r.name},
             {"company_name", r.company_name},
             {"email", r.email},
             {"phone", r.phone},
             {"entry_status", r.entry_status},
             {"credit_limit", r.credit_limit},
             {"default_discount_percentage", r.default_discount_percentage},
             {"tax_number", r.tax_number},
             {"place_of_supply", r.place_of_supply},
             {"currency_id", optional(r.currency_id)},
             {"payment_terms_id", optional(r.payment_terms_id)},
             {"logo_url", logo_url ? json(*logo_url) : json("")},
             {"parent_id", optional(r.parent_id)},
             {"created_by", r.created_by},
             {"created_at", tickets::iso_time(r.created_at)},
             {"updated_at", tickets::iso_time(r.updated_at)},
             {"external_id", optional(r.external_id)}};
    // The lists go out under the keys read_entries takes them from, so an answer's entries can be
    // sent back in an update.
    out["emails"] = std::move(emails);
    out["phone_numbers"] = std::move(phones);
    out["addresses"] = std::move(addresses);
    return out;
}

}  // namespace quelt::directory
