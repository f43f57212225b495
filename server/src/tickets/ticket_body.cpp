/*
 * Turns the JSON body of a ticket create or update into typed values, or into a 400 that names the
 * field. The small readers each take one field and return an error or nothing, leaving their
 * output untouched when the key is absent; the two public functions run them in turn and stop at
 * the first error. Only form is checked here, so whether an id refers to anything is for the store
 * to find out.
 */
#include "tickets/ticket_body.h"

#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

using nlohmann::json;

constexpr size_t max_title = 500;
constexpr size_t max_description = 50000;

http::http_error bad(std::string message) { return {400, std::move(message)}; }

// Empty text counts as blank too, since no character is found in it.
bool is_blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::optional<http::http_error> read_text(const json& body, const char* key, size_t max,
                                          std::optional<std::string>& out) {
    // This check must come first: on a const json, the [] operator may not be used with a key that
    // is missing.
    if (!body.contains(key)) return std::nullopt;
    const auto& v = body[key];
    if (!v.is_string()) return bad(std::string(key) + " must be text");
    // The limit counts bytes, not characters, so a title of 300 two-byte letters is 600 bytes and
    // too long for 500. The reference avoids copying a large text just to measure it.
    if (v.get_ref<const std::string&>().size() > max) {
        return bad(std::string(key) + " must be at most " + std::to_string(max) + " bytes");
    }
    out = v.get<std::string>();
    return std::nullopt;
}

std::optional<http::http_error> read_priority(const json& body, std::optional<int>& out) {
    if (!body.contains("priority")) return std::nullopt;
    const auto& v = body["priority"];
    // The type is tested first because get would throw on text. 3 passes, while 4, -1, "2" and 2.0
    // are refused.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 3) {
        return bad("priority must be an integer from 0 to 3");
    }
    out = v.get<int>();
    return std::nullopt;
}

// Absent: untouched; null or "": cleared; an id: set.
std::optional<http::http_error> read_id(const json& body, const char* key,
                                        std::optional<std::optional<std::string>>& out) {
    if (!body.contains(key)) return std::nullopt;
    const auto& v = body[key];
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
        // The outer optional says the key was sent, the inner one holds the id. Assigning a typed
        // empty inner value records a clearing; assigning nullopt would empty the outer one and
        // look like an absent key.
        out = std::optional<std::string>();
        return std::nullopt;
    }
    if (!v.is_string() || !is_uuid(v.get_ref<const std::string&>()))
        return bad(std::string(key) + " must be an id");
    out = v.get<std::string>();
    return std::nullopt;
}

}  // namespace

http::outcome<new_ticket> read_new_ticket(const json& body) {
    new_ticket t;
    std::optional<std::string> title, description;
    std::optional<int> priority;
    std::optional<std::optional<std::string>> status, contact, customer;
    if (auto e = read_text(body, "title", max_title, title)) return *e;
    if (auto e = read_text(body, "description", max_description, description)) return *e;
    if (auto e = read_priority(body, priority)) return *e;
    if (auto e = read_id(body, "ticket_status_id", status)) return *e;
    if (auto e = read_id(body, "contact_id", contact)) return *e;
    if (auto e = read_id(body, "customer_id", customer)) return *e;
    // Text or null is accepted here, but the value is not carried into the new ticket.
    if (body.contains("ticket_number") && !body["ticket_number"].is_string() &&
        !body["ticket_number"].is_null()) {
        return bad("ticket_number must be text");
    }
    // Tested after the other fields, so a body with a bad priority and no title is told about the
    // priority first.
    if (!title || is_blank(*title)) return bad("title is required");
    t.title = *title;
    t.description = description.value_or("");
    t.priority = priority.value_or(0);
    // For a new ticket, null and absent come to the same: both leave the id empty.
    if (status) t.status_id = *status;
    if (contact) t.contact_id = *contact;
    if (customer) t.customer_id = *customer;
    return t;
}

http::outcome<ticket_patch> read_ticket_patch(const json& body) {
    ticket_patch p;
    std::optional<std::optional<std::string>> status;
    if (auto e = read_text(body, "title", max_title, p.title)) return *e;
    if (p.title && is_blank(*p.title)) return bad("title cannot be empty");
    if (auto e = read_text(body, "description", max_description, p.description)) return *e;
    if (auto e = read_priority(body, p.priority)) return *e;
    if (auto e = read_id(body, "contact_id", p.contact_id)) return *e;
    if (auto e = read_id(body, "customer_id", p.customer_id)) return *e;
    // An update names this field status_id, while creation reads ticket_status_id.
    if (auto e = read_id(body, "status_id", status)) return *e;
    if (auto e = read_id(body, "assigned_agent_id", p.assigned_agent_id)) return *e;
    if (status) {
        // A ticket can change status but not lose it, so the null that clears a contact or an
        // agent is refused here.
        if (!*status) return bad("status_id cannot be cleared");
        p.status_id = **status;
    }
    // The outer optionals are tested, so {"contact_id": null} counts as a change while {} is
    // refused.
    if (!p.title && !p.description && !p.priority && !p.contact_id && !p.customer_id && !p.status_id &&
        !p.assigned_agent_id) {
        return bad("Nothing to update");
    }
    return p;
}

}  // namespace quelt::tickets
