/*
 * Turns one stored event into the notification drafts it causes. The event type is looked up in a
 * table that says who is to be told and which fields hold the named person and the actor; the
 * recipients are gathered, the actor is removed, and describe writes one title and body that all
 * drafts share. Unknown types and data that is not a JSON object yield no drafts, so such events
 * pass through without an error. The feeder hands this function to the store's consume_events.
 */
#include "notifications/rules.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quelt::notifications {
namespace {

using nlohmann::json;

// Strings come back as they are and numbers as their JSON text, so 42 becomes "42"; a missing key,
// null, boolean or nested value reads as empty, which callers treat as absent.
std::string text(const json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

std::string first_of(const json& data, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto v = text(data, key); !v.empty()) return v;
    }
    return {};
}

// Empty parts are skipped together with their separator, so {"", "by Ana"} gives just "by Ana".
std::string joined(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += " · ";
        out += p;
    }
    return out;
}

std::string or_default(std::string value, const char* fallback) { return value.empty() ? fallback : value; }

// The first n characters, not bytes: a preview never ends inside a character.
std::string prefix(const std::string& s, size_t n) {
    size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of a UTF-8 character: 0xC3 starts two bytes, 0xE2 three.
        // Text cut off in mid-character can push i past the end, hence the min below.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++count;
    }
    return s.substr(0, std::min(i, s.size()));
}

struct message {
    std::string title;
    std::string body;
};

// Expects a type listed in kinds: whatever no branch catches is worded as PARTICIPANT_ADDED, so a
// new row in the table needs its own branch here.
message describe(const std::string& type, const json& d) {
    auto number = text(d, "ticket_number");
    if (type == "NEW_TICKET") {
        auto from = first_of(d, {"contact_name", "customer_name", "created_by_name"});
        auto title = text(d, "title");
        return {"New ticket " + number, from.empty() ? title : title + " · from " + from};
    }
    if (type == "TICKET_STATUS") {
        auto status = text(d, "ticket_status_name");
        auto previous = text(d, "previous_status_name");
        auto by = text(d, "changed_by_name");
        // The wording depends on what the event carries: "Ana moved it from New to Open", without
        // a previous status "Ana set it to Open", without a name "Now Open". With neither name nor
        // status it is empty and joined drops it.
        std::string change = !by.empty() && !previous.empty()
                                 ? by + " moved it from " + previous + " to " + status
                             : !by.empty()     ? by + " set it to " + status
                             : !status.empty() ? "Now " + status
                                               : "";
        return {or_default(number, "Ticket") + " → " + or_default(status, "updated"),
                joined({text(d, "title"), change})};
    }
    if (type == "TICKET_ASSIGNED") {
        auto by = text(d, "assigned_by_name");
        return {or_default(number, "Ticket") + " assigned to you",
                joined({text(d, "ticket_title"), by.empty() ? "" : "by " + by})};
    }
    if (type == "SLA_BREACH" || type == "SLA_NEARING") {
        bool breach = type == "SLA_BREACH";
        auto left = text(d, "minutes_left");
        auto body = number + ": " + text(d, "breach_type") + (breach ? " SLA exceeded" : " SLA due soon");
        // For ticket T-7, type "response" and 12 left, the nearing text is "T-7: response SLA due
        // soon — 12"; a breach puts the value in brackets instead.
        if (!left.empty()) body += breach ? " (" + left + ")" : " — " + left;
        return {breach ? "⚠ SLA Breached" : "⏳ SLA due soon", body};
    }
    if (type == "NEW_MESSAGE") {
        auto sender = or_default(text(d, "sender_name"), "New message");
        auto m = prefix(first_of(d, {"preview", "content"}), 80);
        if (m.empty()) m = "Sent an attachment";
        auto title = text(d, "ticket_title");
        return {number.empty() ? "💬 " + sender : number + " · " + sender,
                title.empty() ? m : title + ": " + m};
    }
    if (type == "CUSTOMER_ENQUIRY") {
        auto who = or_default(text(d, "contact_name"), "The customer");
        return {or_default(number, "Ticket") + " · customer enquiry",
                joined({text(d, "ticket_title"), who + " asked for an update on WhatsApp"})};
    }
    // PARTICIPANT_ADDED
    auto by = text(d, "added_by_name");
    return {or_default(number, "Ticket") + " added you",
            joined({text(d, "ticket_title"), by.empty() ? "" : "by " + by})};
}

enum class reach { members, ticket, named };

struct kind {
    const char* type;
    reach who;
    const char* person;  // the named person's field, for reach::named
    const char* actor;   // the causing user's field, when the event carries one
};

// notifications_for uses the first row whose type matches. A reach::named row must have a person
// field, because text() is called with it unchecked; a null actor means nobody is left out.
const kind kinds[] = {
    {"NEW_TICKET", reach::members, nullptr, "created_by"},
    {"TICKET_STATUS", reach::ticket, nullptr, "changed_by_id"},
    {"TICKET_ASSIGNED", reach::named, "assigned_agent_user_id", "assigned_by_id"},
    {"SLA_BREACH", reach::ticket, nullptr, nullptr},
    {"SLA_NEARING", reach::ticket, nullptr, nullptr},
    {"NEW_MESSAGE", reach::ticket, nullptr, "sender_id"},
    {"CUSTOMER_ENQUIRY", reach::ticket, nullptr, nullptr},
    {"PARTICIPANT_ADDED", reach::named, "participant_user_id", "added_by_id"},
};

}  // namespace

std::vector<notification_draft> notifications_for(const stored_event& event, event_audience& audience) {
    auto k =
        std::find_if(std::begin(kinds), std::end(kinds), [&](const kind& x) { return event.type == x.type; });
    if (k == std::end(kinds)) return {};
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and ends in the return below.
    auto data = json::parse(event.data, nullptr, false);
    if (!data.is_object()) return {};
    // "id" counts only when ticket_id is missing or empty. With neither, a ticket-wide event
    // reaches nobody, while the other kinds still make drafts without a ticket.
    auto ticket_id = first_of(data, {"ticket_id", "id"});

    std::vector<std::string> people;
    if (k->who == reach::members) people = audience.members();
    if (k->who == reach::ticket && !ticket_id.empty()) people = audience.ticket_people(ticket_id);
    if (k->who == reach::named) {
        if (auto person = text(data, k->person); !person.empty()) people.push_back(person);
    }
    if (k->actor) {
        auto actor = text(data, k->actor);
        // Applies to named people too, so assigning a ticket to oneself makes no notification.
        if (!actor.empty()) std::erase(people, actor);
    }

    auto [title, body] = describe(event.type, data);
    std::vector<notification_draft> out;
    for (auto& user : people) {
        out.push_back({std::move(user), event.type, title, body,
                       ticket_id.empty() ? std::nullopt : std::optional<std::string>(ticket_id)});
    }
    return out;
}

}  // namespace quelt::notifications
