#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/ticket_store.h"

namespace quelt {

struct chat_attachment {
    std::string object_key;
    std::string file_name;
    std::string mime_type;
    int file_type = 1;  // 3 image, 2 audio, 4 video, 1 other
    int64_t size_bytes = 0;
};

struct chat_message {
    std::string id;
    std::string ticket_id;
    int64_t seq = 0;
    std::optional<std::string> sender_user_id;
    std::optional<std::string> sender_contact_id;
    std::string sender_name;
    std::string content;
    int type = 1;  // 1 message, 5 system event
    bool internal = false;
    bool edited = false;
    int64_t created_at = 0;
    std::optional<std::string> client_id;
    std::vector<chat_attachment> attachments;
};

struct new_chat_message {
    new_message base;
    std::vector<chat_attachment> attachments;
};

struct chat_post {
    std::optional<chat_message> message;
    bool duplicate = false;  // the sender's client id was already used: `message` is the earlier one
    ticket_write_error error = ticket_write_error::none;
};

struct chat_page {
    std::vector<chat_message> items;  // newest first
    int64_t total = 0;
};

enum class chat_change { done, not_found, not_yours };

struct read_position {
    std::string user_id;
    std::string user_name;
    std::string user_email;
    int64_t last_read_at = 0;
};

struct saved_reply {
    std::string id;
    std::string workspace_id;
    std::string title;
    std::string content;
    int64_t created_at = 0;
    int64_t updated_at = 0;
};

// Rules kept by every implementation, in the transaction that stores or removes a message: the
// ticket's conversation_sizes row counts its messages; the search documents and the WhatsApp reply
// queue follow the rules of ticket_store and channel_store.
// A ticket's conversation: messages in stored order, their attachments, read positions, and the
// workspace's saved replies.
class chat_store {
public:
    virtual ~chat_store() = default;

    virtual std::optional<std::string> ticket_workspace(const std::string& ticket_id) = 0;
    // Stores a message unless its sender already stored one with the same client id.
    virtual chat_post post(const std::string& workspace_id, const new_chat_message& message, int64_t now,
                           const event_builder& events) = 0;
    // Newest first: the page-th run of `limit`, or with `before_seq` the `limit` messages before that
    // seq (keyset paging: every page costs the same however deep it lies).
    virtual chat_page history(const std::string& ticket_id, int page, int limit,
                              std::optional<int64_t> before_seq = std::nullopt) = 0;
    virtual std::optional<chat_message> find_message(const std::string& ticket_id,
                                                     const std::string& message_id) = 0;
    // Only the sender's own ordinary messages; `out` is the message after the change (for a removal,
    // before it, so its files can go too).
    virtual chat_change edit_message(const std::string& workspace_id, const std::string& ticket_id,
                                     const std::string& message_id, const std::string& editor,
                                     const std::string& content, int64_t now, const pending_event& event,
                                     chat_message& out) = 0;
    virtual chat_change delete_message(const std::string& workspace_id, const std::string& ticket_id,
                                       const std::string& message_id, const std::string& remover, int64_t now,
                                       const pending_event& event, chat_message& out) = 0;
    // Members' read positions on the ticket, oldest first.
    virtual std::vector<read_position> read_positions(const std::string& ticket_id) = 0;

    virtual std::vector<saved_reply> saved_replies(const std::string& workspace_id) = 0;
    virtual void save_reply(const saved_reply& reply, int64_t now) = 0;  // creates or updates by id
    virtual bool delete_reply(const std::string& workspace_id, const std::string& id) = 0;
};

}  // namespace quelt
