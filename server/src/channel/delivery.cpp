/*
 * Reads webhook bodies into messages and statuses, checks their signature and puts messages into
 * words for the conversation. parse_delivery walks from entry to changes to value and passes the
 * value to read_messages and read_statuses, which append to one shared result. Fields are read
 * through text_at, which yields nothing for a missing or oddly typed one, and the code around it
 * decides whether to reject, skip or use a default. A message without id or sender rejects the
 * whole delivery, while an incomplete status is just dropped. The signature check works on the raw
 * bytes and needs no parsing first.
 */
#include "channel/delivery.h"

#include <charconv>
#include <map>

#include "auth/crypto.h"

namespace quelt::channel {
namespace {

using nlohmann::json;

// Follows the keys down and gives nullopt as soon as one is missing or its parent is not an
// object. Numbers come back as their JSON text, so 12 and "12" read the same; booleans, null,
// lists and objects count as absent.
std::optional<std::string> text_at(const json& j, std::initializer_list<const char*> path) {
    const json* at = &j;
    for (const char* key : path) {
        if (!at->is_object() || !at->contains(key)) return std::nullopt;
        at = &(*at)[key];
    }
    if (at->is_string()) return at->get<std::string>();
    if (at->is_number()) return at->dump();
    return std::nullopt;
}

// The whole text has to be a positive number: "17x", "0", an empty text and a value too large for
// 64 bits all give the fallback.
int64_t seconds(const std::optional<std::string>& text, int64_t fallback) {
    if (!text) return fallback;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    return ec == std::errc{} && end == text->data() + text->size() && value > 0 ? value : fallback;
}

// What a message of each type says in words, for the conversation and the bot.
std::optional<std::string> message_words(const json& m, const std::string& type) {
    if (type == "text") return text_at(m, {"text", "body"});
    if (type == "button") return text_at(m, {"button", "text"});
    if (type == "interactive") {
        // An interactive answer carries either a pressed button or a chosen list row, so the
        // second is tried when the first is absent.
        if (auto t = text_at(m, {"interactive", "button_reply", "title"})) return t;
        return text_at(m, {"interactive", "list_reply", "title"});
    }
    if (type == "reaction") return text_at(m, {"reaction", "emoji"});
    if (type == "location") {
        // Parts that are missing are left out together with their separators. Name "Cafe", address
        // "Main St 1" and coordinates 1.5 and 2.5 give "Cafe, Main St 1 (1.5, 2.5)"; the
        // coordinates appear only as a pair.
        auto lat = text_at(m, {"location", "latitude"}), lon = text_at(m, {"location", "longitude"});
        std::string out = text_at(m, {"location", "name"}).value_or("");
        if (auto address = text_at(m, {"location", "address"})) out += (out.empty() ? "" : ", ") + *address;
        if (lat && lon) out += (out.empty() ? "" : " ") + ("(" + *lat + ", " + *lon + ")");
        return out.empty() ? std::nullopt : std::optional<std::string>(out);
    }
    // Captions sit in an object named after the type, such as image and then caption. A type
    // without one gives nullopt.
    return text_at(m, {type.c_str(), "caption"});
}

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Read as unsigned, since a negative char would index outside the digits. The byte 0xaf gives
    // "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// On false, error is set and out may already hold earlier messages; parse_delivery then drops the
// whole result.
bool read_messages(const json& value, const std::string& phone_number_id, int64_t now, delivery& out,
                   std::string& error) {
    std::map<std::string, std::string> names;  // wa_id → profile name
    // Profile names come in a list of their own, so they are gathered first and matched to the
    // messages by number.
    if (value.contains("contacts") && value["contacts"].is_array()) {
        for (const auto& c : value["contacts"]) {
            auto id = text_at(c, {"wa_id"});
            auto name = text_at(c, {"profile", "name"});
            if (id && name) names[*id] = *name;
        }
    }
    // A change that reports just statuses has no messages, which is not an error.
    if (!value.contains("messages")) return true;
    if (!value["messages"].is_array()) return (error = "messages is not a list", false);
    for (const auto& m : value["messages"]) {
        auto id = text_at(m, {"id"});
        auto from = text_at(m, {"from"});
        auto type = text_at(m, {"type"});
        if (!id || id->empty() || !from || from->empty())
            return (error = "a message has no id or sender", false);
        // Stripped before the name lookup and before storing, so "+4912" and "4912" count as the
        // same sender. The bot adds the plus again for the contact.
        if (from->front() == '+') from->erase(0, 1);
        inbound_message in;
        in.provider_message_id = *id;
        in.phone_number_id = phone_number_id;
        in.mobile = *from;
        in.message_type = type.value_or("unknown");
        if (auto n = names.find(*from); n != names.end()) in.profile_name = n->second;
        in.text = message_words(m, in.message_type);
        // The complete JSON is kept, including the fields that have no member of their own here.
        in.payload = m.dump();
        in.sent_at = seconds(text_at(m, {"timestamp"}), now);
        in.received_at = now;
        out.messages.push_back(std::move(in));
    }
    return true;
}

// Has no way to fail the delivery: entries without id or status are passed over and the others are
// kept.
void read_statuses(const json& value, delivery& out) {
    if (!value.contains("statuses") || !value["statuses"].is_array()) return;
    for (const auto& s : value["statuses"]) {
        auto id = text_at(s, {"id"});
        auto status = text_at(s, {"status"});
        if (!id || !status) continue;
        delivery_status st{*id, *status, std::nullopt, text_at(s, {"biz_opaque_callback_data"})};
        if (s.contains("errors") && s["errors"].is_array() && !s["errors"].empty()) {
            const auto& e = s["errors"][0];
            // Takes the title, else the message, else "failed", and puts the code in front if
            // there is one: code 5 with title "Expired" becomes "(5) Expired".
            st.error = text_at(e, {"title"}).value_or(text_at(e, {"message"}).value_or("failed"));
            if (auto code = text_at(e, {"code"})) *st.error = "(" + *code + ") " + *st.error;
        }
        out.statuses.push_back(std::move(st));
    }
}

}  // namespace

std::optional<delivery> parse_delivery(std::string_view body, int64_t now, std::string& error) {
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next
    // check turns into an error.
    auto doc = json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return (error = "The body is not a JSON object", std::nullopt);
    if (text_at(doc, {"object"}) != "whatsapp_business_account")
        return (error = "Not a WhatsApp Business Account delivery", std::nullopt);
    if (!doc.contains("entry") || !doc["entry"].is_array())
        return (error = "The delivery has no entry list", std::nullopt);
    delivery out;
    for (const auto& entry : doc["entry"]) {
        // An entry without a list of changes is skipped, as are changes of other fields below;
        // neither makes the delivery invalid.
        if (!entry.is_object() || !entry.contains("changes") || !entry["changes"].is_array()) continue;
        for (const auto& change : entry["changes"]) {
            if (text_at(change, {"field"}) != "messages" || !change.contains("value")) continue;
            const auto& value = change["value"];
            auto phone_number_id = text_at(value, {"metadata", "phone_number_id"});
            // The number id decides which workspace gets a message, so messages cannot do without
            // it. Statuses can, and an empty id is passed on for them.
            if (value.contains("messages") && !phone_number_id)
                return (error = "A change has messages but no phone_number_id", std::nullopt);
            if (!read_messages(value, phone_number_id.value_or(""), now, out, error)) return std::nullopt;
            read_statuses(value, out);
        }
    }
    return out;
}

std::string signature_header(std::string_view app_secret, std::string_view body) {
    return "sha256=" + hex(hmac_sha256(app_secret, body));
}

bool valid_signature(std::string_view app_secret, std::string_view body,
                     const std::optional<std::string>& header) {
    // An empty secret fails the check, because a signature under an empty key could be computed by
    // anyone.
    if (app_secret.empty() || !header) return false;
    std::string given = *header;
    // signature_header writes lowercase hex, so the header is lowered to match. The comparison
    // covers the "sha256=" part too, so a bare hash fails.
    for (auto& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return constant_time_equal(given, signature_header(app_secret, body));
}

// A type left out here is still stored in the conversation, but the bot answers it with its hint
// to write text.
bool bot_reads(std::string_view t) {
    return t == "text" || t == "button" || t == "interactive" || t == "image" || t == "document" ||
           t == "audio" || t == "video";
}

std::string conversation_text(const inbound_message& m) {
    if (m.message_type == "text" || m.message_type == "button" || m.message_type == "interactive")
        return m.text.value_or("");
    // The label shows what arrived even without words: "[image]" alone, or "[image] my receipt"
    // with a caption.
    std::string out = "[" + m.message_type + "]";
    if (m.text && !m.text->empty()) out += " " + *m.text;
    return out;
}

}  // namespace quelt::channel
