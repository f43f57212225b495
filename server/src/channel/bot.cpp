/*
 * Works through stored customer messages and turns them into contacts, tickets, conversation
 * messages and queued bot replies. run_once takes a batch and hands the messages one by one to
 * process, which goes from routing to contact, ticket, message, reply and finally the finished
 * mark. Ticket, message and bot message ids are computed from the provider's message id and looked
 * up before writing, so a repeated run picks up where the last one stopped. An exception out of
 * process is the signal to count a failure and end the batch.
 */
#include "channel/bot.h"

#include <cstdio>

#include "auth/crypto.h"
#include "channel/delivery.h"
#include "channel/recent_texts.h"
#include "tickets/ticket_json.h"

namespace quelt::channel {
namespace {

using nlohmann::json;

// The store is asked for this many messages per run. The channel service repeats run_once while it
// returns more than 0, so a longer backlog is worked off in rounds.
constexpr int batch = 50;
// A message that keeps failing is set aside so the ones behind it are not held up.
constexpr int max_failures = 5;
constexpr const char* bot_name = "Support bot";

// Cuts at a character boundary, so that a title does not end in half a character. The lead byte
// gives the length: "aé" with a limit of 2 moves i from 0 to 1 to 3.
std::string utf8_prefix(const std::string& s, size_t chars) {
    size_t i = 0, n = 0;
    while (i < s.size() && n < chars) {
        auto c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++n;
    }
    // A sequence broken off at the end of the text can push i past the size, hence the min.
    return s.substr(0, std::min(i, s.size()));
}

// The first line of the message, up to 80 characters. The number stands in when there is no text
// or the text starts with a line break.
std::string ticket_title(const inbound_message& m) {
    std::string first = m.text.value_or("");
    if (auto nl = first.find('\n'); nl != std::string::npos) first.resize(nl);
    if (first.empty()) return "WhatsApp message from +" + m.mobile;
    auto title = utf8_prefix(first, 80);
    // Both sizes are in bytes. The title is a prefix of the line, so being shorter means that it
    // was cut.
    return title.size() < first.size() ? title + "…" : title;
}

std::string sender_name(const inbound_message& m) {
    return m.profile_name && !m.profile_name->empty() ? *m.profile_name : "+" + m.mobile;
}

// The ticket's live events for a customer's message (NEW_MESSAGE, and CUSTOMER_ENQUIRY when the
// customer writes again unanswered), marked as coming through this channel.
event_builder whatsapp_message_events(const new_message& message, int64_t now) {
    // The builder is copied into the returned lambda, because the lambda is called after this
    // function has returned.
    auto events = tickets::message_events(message, now);
    return [events](const ticket_row* before, const ticket_row& after) {
        auto out = events(before, after);
        for (auto& e : out) e.data["channel"] = "whatsapp";
        return out;
    };
}

// A message in the customer's side of the conversation: from the contact, or from the bot (no sender).
new_message customer_message(const std::string& id, const std::string& ticket_id,
                             const std::optional<std::string>& contact_id, const std::string& name,
                             const std::string& content) {
    new_message m;
    m.id = id;
    m.ticket_id = ticket_id;
    m.sender_contact_id = contact_id;
    m.sender_name = name;
    m.content = content;
    return m;
}

std::string acknowledgement(const std::string& ticket_number) {
    return "Thanks for your message. We have opened ticket " + ticket_number +
           " for you, and an agent will reply here shortly.";
}

// An answer from the knowledge base comes first; the ticket and the agents stay behind it.
std::string answered(const bot_answer& a, const std::string& ticket_number) {
    return a.text + "\n\nWe have opened ticket " + ticket_number +
           " for you: if this does not help, an agent will reply here shortly.";
}

constexpr const char* unreadable =
    "Sorry, we can only read text messages, photos and documents here. Please write your question as text.";

}  // namespace

// The first 16 bytes of the hash, written as a UUID. The kind keeps the ticket, message and bot
// ids of one customer message apart. A change to the hashed text would give other ids, and a
// repeated run would no longer find the records it had already made.
std::string derived_id(const std::string& kind, const std::string& provider_message_id) {
    auto digest = sha256("whatsapp:" + kind + ":" + provider_message_id);
    // Sets the UUID version to 8 and the variant bits to 10, leaving the other bits of the hash:
    // 0x3c in byte 6 becomes 0x8c, 0xff in byte 8 becomes 0xbf.
    digest[6] = static_cast<char>((digest[6] & 0x0f) | 0x80);
    digest[8] = static_cast<char>((digest[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        auto c = static_cast<unsigned char>(digest[i]);
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

// If the third of five messages fails, this returns 2 and leaves the rest pending. The caller then
// runs again, and a failure on the first message returns 0, which ends its loop until the worker
// wakes again.
int support_bot::run_once() {
    auto& store = m_svc.store.channel();
    int done = 0;
    for (const auto& item : store.pending_inbound(batch)) {
        const auto& id = item.message.provider_message_id;
        try {
            process(item);
            ++done;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "whatsapp: message %s not processed: %s\n", id.c_str(), e.what());
            store.note_inbound_failure(id);
            // item.failures was read before this failure, hence the + 1: with 4 earlier failures
            // the fifth one finishes the message without a ticket.
            if (item.failures + 1 >= max_failures)
                store.finish_inbound(id, {std::nullopt, std::nullopt, std::nullopt, "unknown"}, m_svc.now());
            return done;  // later ones wait their turn, so one customer's messages stay in order
        }
    }
    return done;
}

void support_bot::process(const stored_inbound& item) {
    const auto& m = item.message;
    auto& channel = m_svc.store.channel();
    auto& desk = m_svc.store.tickets();
    int64_t now = m_svc.now();
    m_texts.remember(m.provider_message_id, {m.profile_name, m.text});

    auto workspace = channel.route_workspace(m.phone_number_id);
    // Finished instead of thrown, so a number without a route is not retried and does not hold up
    // the messages behind it.
    if (!workspace) {
        channel.finish_inbound(m.provider_message_id, {std::nullopt, std::nullopt, std::nullopt, "unrouted"},
                               now);
        return;
    }
    const std::string& ws = *workspace;
    auto name = sender_name(m);
    // read_messages strips a leading plus from the number, so it is put back here for the contact
    // lookup.
    auto contact_id =
        m_svc.store.contacts().find_or_create_by_mobile(ws, "+" + m.mobile, name, now).record.id;
    auto content = conversation_text(m);

    // The ticket this message opens, if it opens one: known by its id, so a second run after a crash
    // still treats the message as the conversation's first.
    std::string own_ticket = derived_id("ticket", m.provider_message_id);
    auto ticket_id = channel.open_conversation(ws, m.mobile);
    if (!ticket_id) {
        // An earlier run may have stopped between creating the ticket and linking the
        // conversation. The ticket then exists though no open conversation was found, and the link
        // is all that is left to do.
        if (!desk.find_ticket(ws, own_ticket, "")) {
            new_ticket t;
            t.id = own_ticket;
            t.workspace_id = ws;
            t.title = ticket_title(m);
            t.description = content;
            t.contact_id = contact_id;
            auto w = desk.create_ticket(t, now, tickets::change_events("", bot_name, now));
            if (!w.row) throw std::runtime_error("the ticket could not be created");
        }
        channel.link_conversation(own_ticket, ws, m.phone_number_id, m.mobile, contact_id, now);
        ticket_id = own_ticket;
    }
    bool opened = *ticket_id == own_ticket;

    std::string message_id = derived_id("message", m.provider_message_id);
    // A message that is already stored skips the media fetch as well.
    if (!channel.message_exists(message_id)) {
        new_chat_message message;
        if (auto media = m_media.fetch(ws, m)) {
            // A file that may still come throws while failures is 0 to 3, and run_once counts
            // that. On the fifth attempt the message is stored without its file, since another
            // throw would set the whole message aside.
            if (media->file) {
                message.attachments.push_back(*media->file);
            } else if (media->retry && item.failures + 1 < max_failures) {
                throw std::runtime_error(media->problem);  // the whole message waits for its file
            } else {
                // The note reaches the conversation message but not the ticket's description,
                // which was taken from content earlier.
                content += " (file not kept: " + media->problem + ")";
            }
        }
        message.base = customer_message(message_id, *ticket_id, contact_id, name, content);
        auto posted = m_svc.store.chat().post(ws, message, now, whatsapp_message_events(message.base, now));
        if (!posted.message) throw std::runtime_error("the message could not be stored");
    }

    // A type the bot does not read gets the hint even in a running conversation. A readable
    // message gets a reply if it opened the ticket; later readable ones are left to the agents.
    std::optional<std::string> reply;
    if (!bot_reads(m.message_type)) {
        reply = unreadable;
    } else if (opened) {
        // Read back from the store because the ticket may come from an earlier run. If the row is
        // missing, the number is empty.
        auto row = desk.find_ticket(ws, *ticket_id, "");
        auto number = row ? row->ticket_number : "";
        // The search uses the customer's own words, not content with its type label. A photo
        // without a caption therefore gets the plain acknowledgement.
        auto known = m.text && !m.text->empty() ? m_answers.answer(ws, *m.text) : std::nullopt;
        reply = known ? answered(*known, number) : acknowledgement(number);
    }
    if (reply) {
        std::string bot_message = derived_id("bot", m.provider_message_id);
        // The queueing below stays outside this check: a run that stopped after storing the bot's
        // message still has to queue it.
        if (!channel.message_exists(bot_message))
            desk.add_message(ws, customer_message(bot_message, *ticket_id, std::nullopt, bot_name, *reply),
                             now, {});
        outbox_item out;
        out.workspace_id = ws;
        out.ticket_id = *ticket_id;
        out.inbound_id = m.provider_message_id;
        out.phone_number_id = m.phone_number_id;
        out.to_mobile = m.mobile;
        out.body = *reply;
        channel.queue_bot_reply(out, now);
    }
    // Comes last, so that an exception in an earlier step leaves the message pending for another
    // run. The last value stays empty when a reply was queued.
    channel.finish_inbound(
        m.provider_message_id,
        {ws, *ticket_id, message_id, reply ? std::nullopt : std::optional<std::string>("no_reply")}, now);
}

}  // namespace quelt::channel
