#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/chat_store.h"

namespace quelt {

// A customer message as Meta delivered it.
struct inbound_message {
    std::string provider_message_id;
    std::string phone_number_id;
    std::string mobile;  // without "+"
    std::string message_type;
    std::optional<std::string> profile_name;
    std::optional<std::string> text;
    std::string payload;  // the message object's JSON, for what the text does not carry
    int64_t sent_at = 0;
    int64_t received_at = 0;
};

// Meta's report on a message we sent: sent, delivered, read or failed.
struct delivery_status {
    std::string provider_message_id;
    std::string status;
    std::optional<std::string> error;
    std::optional<std::string> callback_data;  // what we attached to the message when sending it
};

struct stored_inbound {
    inbound_message message;
    int failures = 0;
};

// What the bot made of a customer message.
struct inbound_outcome {
    std::optional<std::string> workspace_id;
    std::optional<std::string> ticket_id;
    std::optional<std::string> message_id;
    std::optional<std::string> reply_status;  // when no reply was queued
};

// A recent customer message for the operators' list, newest first.
struct inbound_summary {
    std::string provider_message_id;
    std::string phone_number_id;
    std::string mobile;
    std::string message_type;
    int64_t sent_at = 0;
    int64_t received_at = 0;
    std::optional<int64_t> processed_at;
    std::optional<std::string> reply_status;  // the bot reply's state when one was queued
    std::optional<std::string> ticket_id;
};

struct outbox_item {
    int64_t id = 0;
    std::string workspace_id;
    std::string ticket_id;
    std::optional<std::string> message_id;  // an agent's reply
    std::optional<std::string> inbound_id;  // the customer message a bot reply answers
    // Sent with the message as biz_opaque_callback_data; Meta's status callbacks carry it back.
    std::string phone_number_id;
    std::string to_mobile;
    std::string body;
    std::string state;
    int attempts = 0;
    int parts_sent = 0;  // of a reply sent as several messages (its files)
    std::string callback_data() const { return "reply-" + std::to_string(id); }
    int64_t next_attempt_at = 0;  // ms
    int64_t created_at = 0;
    std::optional<std::string> provider_message_id;
    std::optional<std::string> last_error;
};

// How one attempt to hand a reply to Meta ended.
struct attempt_result {
    std::string state;  // sent, retry, refused, invalid, unknown
    std::optional<int> http_status;
    std::optional<std::string> provider_message_id;
    std::string detail;
    int64_t next_attempt_at = 0;  // ms, for retry
};

// A business number's route as operators see it.
struct channel_route {
    std::string phone_number_id;
    std::string workspace_id;
    std::string workspace_nick;
    std::string workspace_name;
    int64_t created_at = 0;
};

struct attempt_record {
    int64_t started_at = 0;
    std::optional<int64_t> finished_at;
    std::optional<int> http_status;
    std::string outcome;
    std::string detail;
};

// The customer channel: the delivery queue, the conversations it opened, and the replies outbox.
// Rules kept by every implementation:
// - a provider message id is stored once; a repeated delivery changes nothing;
// - an agent's public reply in a WhatsApp conversation is queued in the same transaction that stores it
//   (a trigger on the message table in either database), notes and system events never;
// - a bot reply is queued once per customer message.
class channel_store {
public:
    virtual ~channel_store() = default;

    virtual bool is_platform_operator(const std::string& user_id) = 0;
    virtual void add_platform_operator(const std::string& user_id, int64_t now) = 0;

    virtual void set_route(const std::string& phone_number_id, const std::string& workspace_id,
                           int64_t now) = 0;
    virtual std::optional<std::string> route_workspace(const std::string& phone_number_id) = 0;
    virtual std::vector<channel_route> routes() = 0;
    // True when there was a route to remove.
    virtual bool remove_route(const std::string& phone_number_id) = 0;

    // Stores the messages that are new and applies the statuses, in one transaction. Returns how many
    // messages were new.
    virtual int record_delivery(const std::vector<inbound_message>& messages,
                                const std::vector<delivery_status>& statuses, int64_t now) = 0;
    virtual std::vector<stored_inbound> pending_inbound(int limit) = 0;
    // Marks the message processed and forgets its text and profile name.
    virtual void finish_inbound(const std::string& provider_message_id, const inbound_outcome& outcome,
                                int64_t now) = 0;
    virtual void note_inbound_failure(const std::string& provider_message_id) = 0;
    virtual std::vector<inbound_summary> recent_inbound(int limit) = 0;

    // The customer's active WhatsApp ticket in the workspace.
    virtual std::optional<std::string> open_conversation(const std::string& workspace_id,
                                                         const std::string& mobile) = 0;
    virtual void link_conversation(const std::string& ticket_id, const std::string& workspace_id,
                                   const std::string& phone_number_id, const std::string& mobile,
                                   const std::optional<std::string>& contact_id, int64_t now) = 0;
    virtual bool message_exists(const std::string& message_id) = 0;

    // Queues a bot reply unless this customer message already has one; earlier bot replies to the same
    // ticket not yet attempted are superseded.
    virtual void queue_bot_reply(const outbox_item& reply, int64_t now) = 0;
    // Replies due at now_ms, oldest first.
    virtual std::vector<outbox_item> due_replies(int64_t now_ms, int limit) = 0;
    // Marks the reply in flight and records the attempt's start; returns the attempt's id.
    virtual int64_t begin_attempt(int64_t outbox_id, int64_t now) = 0;
    virtual void finish_attempt(int64_t outbox_id, int64_t attempt_id, const attempt_result& result,
                                int64_t now) = 0;
    // Attempts cut off by a stop or crash may have reached Meta: they are recorded as interrupted and
    // the reply waits as "unknown" until retry_at_ms for Meta's status callback, which names it; only
    // without one is it sent again.
    virtual int recover_interrupted(int64_t now, int64_t retry_at_ms) = 0;
    virtual std::vector<outbox_item> ticket_replies(const std::string& ticket_id) = 0;
    virtual std::vector<attempt_record> attempts(int64_t outbox_id) = 0;
    // The files of an agent's reply, sent to the customer as media (a conversation message's attachments).
    virtual std::vector<chat_attachment> reply_attachments(const std::string& message_id) = 0;
    // Records that Meta took the reply's parts before `parts_sent`.
    virtual void set_parts_sent(int64_t outbox_id, int parts_sent, int64_t now) = 0;
};

}  // namespace quelt
