/*
 * Turns the query parameters of ticket list and report calls into a ticket_query, or into a 400
 * error with a message. Each small reader handles one group of keys, writes into the shared query
 * and returns an error or nothing; the two public functions run them in turn and stop at the first
 * error. Most values pass through value_of, so a blank parameter counts as absent. The kinds table
 * translates between filter_type values, list kinds and the keys used for counts.
 */
#include "tickets/list_query.h"

#include <charconv>

#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

// The two texts of a row can differ, and "open" appears on both sides with different meanings: as
// a filter_type it selects active, while as a counts key it belongs to open_status. Use wire for
// input and counts for output.
struct kind_name {
    const char* wire;
    const char* counts;
    ticket_list_kind kind;
};

constexpr kind_name kinds[] = {
    {"my_tickets", "my_tickets", ticket_list_kind::my_tickets},
    {"participant_tickets", "participant_tickets", ticket_list_kind::participant_tickets},
    {"new", "new", ticket_list_kind::fresh},
    {"open_status", "open", ticket_list_kind::open_status},
    {"open", "all_active", ticket_list_kind::active},
    {"all", "all_tickets", ticket_list_kind::all},
    {"unread", "unread", ticket_list_kind::unread},
    {"recently", "recently", ticket_list_kind::recently},
    {"pending", "pending", ticket_list_kind::pending},
    {"high", "high", ticket_list_kind::high},
    {"urgent", "urgent", ticket_list_kind::urgent},
    {"resolved", "resolved", ticket_list_kind::resolved},
    {"closed", "closed", ticket_list_kind::closed},
    {"waiting_customer", "waiting_customer", ticket_list_kind::waiting_customer},
};

constexpr size_t max_search = 200;
constexpr size_t max_field_filters = 20;

std::string trimmed(std::string text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The search for the last character cannot fail here, because the check above has already
    // found one that is not blank.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::string> value_of(const http::request& req, std::string_view key) {
    auto v = req.query_value(key);
    if (!v) return std::nullopt;
    auto t = trimmed(*v);
    if (t.empty()) return std::nullopt;
    return t;
}

std::optional<int> small_int(const std::string& text, int min, int max) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, so "12x" is refused although from_chars
    // reads 12 from it. A number too large for int sets ec and is refused as well.
    if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

http::http_error bad(std::string message) { return {400, std::move(message)}; }

std::optional<http::http_error> read_kind(const http::request& req, ticket_query& q) {
    // A missing filter_type becomes the empty text, which kind_from_wire reads as all.
    auto wire = value_of(req, "filter_type").value_or("");
    auto kind = kind_from_wire(wire);
    if (!kind) return bad("Unknown filter_type: " + wire);
    q.kind = *kind;
    return std::nullopt;
}

std::optional<http::http_error> read_id(const http::request& req, std::string_view key,
                                        std::optional<std::string>& out) {
    out = value_of(req, key);
    if (out && !is_uuid(*out)) return bad(std::string(key) + " must be an id");
    return std::nullopt;
}

std::optional<http::http_error> read_status_ids(const http::request& req, ticket_query& q) {
    auto list = value_of(req, "ticket_status_ids");
    if (!list) return std::nullopt;
    size_t start = 0;
    // Empty parts are skipped, so "a,,b," is read as a and b. After a trailing comma start equals
    // the length, where substr still works and returns an empty text.
    while (start <= list->size()) {
        auto comma = list->find(',', start);
        auto id =
            trimmed(list->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!id.empty()) {
            if (!is_uuid(id)) return bad("ticket_status_ids must be ids separated by commas");
            q.status_ids.push_back(id);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return std::nullopt;
}

std::optional<http::http_error> read_field_filters(const http::request& req, ticket_query& q) {
    auto text = value_of(req, "cf_filters");
    if (!text) return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value, which the next check
    // turns into a 400.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.size() > max_field_filters) {
        return bad("cf_filters must be a JSON array of at most 20 filters");
    }
    for (const auto& f : parsed) {
        if (!f.is_object() || !f.contains("field_definition_id") || !f["field_definition_id"].is_string()) {
            return bad("each cf_filters entry needs a field_definition_id");
        }
        const auto& value = f.value("value", nlohmann::json());
        std::string op = f.value("op", std::string("eq"));
        if (op != "eq" && op != "ilike") return bad("cf_filters op must be eq or ilike");
        std::string text_value;
        if (value.is_string()) {
            text_value = trimmed(value.get<std::string>());
        } else if (value.is_number() || value.is_boolean()) {
            // Numbers and booleans are stored as their JSON text, so 5 becomes "5" and true
            // becomes "true", and the query carries a single type of value. A missing value
            // arrives as null and is refused below.
            text_value = value.dump();
        } else {
            return bad("cf_filters value must be text, a number or a boolean");
        }
        q.fields.push_back({f["field_definition_id"].get<std::string>(), text_value, op == "ilike"});
    }
    return std::nullopt;
}

std::optional<http::http_error> read_flags(const http::request& req, ticket_query& q) {
    if (auto v = value_of(req, "participant_only")) {
        if (*v != "true" && *v != "false") return bad("participant_only must be true or false");
        q.participant_only = *v == "true";
    }
    if (auto v = value_of(req, "sla_breached")) {
        // The three accepted words have the same effect; the query only holds a flag.
        if (*v != "any" && *v != "all" && *v != "true") return bad("sla_breached must be any");
        q.sla_breached = true;
    }
    if (value_of(req, "sla_nearing")) {
        q.sla_nearing_minutes = 60;
        // Read only when sla_nearing is present; otherwise the 60 minutes above are not set
        // either. The upper limit is 365 days: 365 * 1440 = 525600.
        if (auto minutes = value_of(req, "sla_nearing_minutes")) {
            q.sla_nearing_minutes = small_int(*minutes, 1, 525600);
            if (!q.sla_nearing_minutes)
                return bad("sla_nearing_minutes must be a positive number of minutes");
        }
    }
    if (auto v = value_of(req, "system_status")) {
        q.system_status = small_int(*v, 0, 4);
        if (!q.system_status) return bad("system_status must be 0 to 4");
    }
    return std::nullopt;
}

}  // namespace

std::optional<ticket_list_kind> kind_from_wire(std::string_view wire) {
    if (wire.empty()) return ticket_list_kind::all;
    for (const auto& k : kinds) {
        if (wire == k.wire) return k.kind;
    }
    return std::nullopt;
}

// Returns an empty text for a kind that has no row in the table, so a new kind needs a row there
// to get a key.
const char* counts_key(ticket_list_kind kind) {
    for (const auto& k : kinds) {
        if (k.kind == kind) return k.counts;
    }
    return "";
}

http::outcome<ticket_query> read_list_query(const http::request& req) {
    ticket_query q;
    // The sort keys are checked but not stored: the one accepted order is the only one offered,
    // and asking for another is an error and not silently ignored.
    if (auto sort = value_of(req, "sort_by"); sort && *sort != "last_message_at") {
        return bad("sort_by must be last_message_at");
    }
    if (auto order = value_of(req, "sort_order"); order && *order != "desc")
        return bad("sort_order must be desc");
    if (auto e = read_kind(req, q)) return *e;
    if (auto search = req.query_value("q")) {
        auto text = trimmed(*search);
        if (text.size() > max_search) return bad("q must be at most 200 characters");
        // The unsigned type matters: as a signed char, the bytes of non-ASCII UTF-8 letters would
        // be negative and fail the test. Trimming came first, so a tab at either end is harmless
        // but one in the middle is refused.
        for (unsigned char ch : text) {
            if (ch < 0x20) return bad("q must not contain control characters");
        }
        if (!text.empty()) q.search = text;
    }
    if (auto e = read_id(req, "sla_policy_id", q.sla_policy_id)) return *e;
    if (auto e = read_id(req, "assigned_agent_id", q.assigned_agent_id)) return *e;
    if (auto e = read_status_ids(req, q)) return *e;
    if (auto e = read_field_filters(req, q)) return *e;
    if (auto e = read_flags(req, q)) return *e;
    return q;
}

http::outcome<ticket_query> read_report_query(const http::request& req) {
    ticket_query q;
    if (auto e = read_kind(req, q)) return *e;
    if (auto e = read_id(req, "assigned_agent_id", q.assigned_agent_id)) return *e;
    // The literal text "null" means no priority filter, the same as leaving the key out.
    if (auto v = value_of(req, "priority"); v && *v != "null") {
        q.priority = small_int(*v, 0, 3);
        if (!q.priority) return bad("priority must be 0 to 3");
    }
    // Each key is paired with a pointer to its field, so both bounds share the same parsing and
    // error text.
    for (auto [key, out] :
         {std::pair{"created_after", &q.created_after}, std::pair{"created_before", &q.created_before}}) {
        if (auto v = value_of(req, key)) {
            *out = parse_iso_time(*v);
            if (!*out) return bad(std::string(key) + " must be an ISO-8601 date or time");
        }
    }
    // A bare date as the upper bound means the whole of that day.
    if (auto v = value_of(req, "created_before"); v && v->size() == 10) *q.created_before += 86399;
    return q;
}

}  // namespace quelt::tickets
