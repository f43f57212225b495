/*
 * Declares the SQL-backed channel_store: platform operators, routes from a phone number id to a
 * workspace, inbound messages, conversations tied to tickets, and an outbox of replies with their
 * send attempts. The class holds no state of its own beyond a reference to the database. On the
 * sending side, begin_attempt hands back an id, and finish_attempt takes an attempt id together
 * with the outbox id.
 */
#pragma once

#include "storage/channel_store.h"
#include "storage/sqlite/database.h"

namespace quelt::sqlite {

class sqlite_channel_store final : public channel_store {
public:
    explicit sqlite_channel_store(database& db) : m_db(db) {}

    bool is_platform_operator(const std::string& user_id) override;
    void add_platform_operator(const std::string& user_id, int64_t now) override;
    void set_route(const std::string& phone_number_id, const std::string& workspace_id, int64_t now) override;
    std::optional<std::string> route_workspace(const std::string& phone_number_id) override;
    std::vector<channel_route> routes() override;
    bool remove_route(const std::string& phone_number_id) override;

    int record_delivery(const std::vector<inbound_message>& messages,
                        const std::vector<delivery_status>& statuses, int64_t now) override;
    std::vector<stored_inbound> pending_inbound(int limit) override;
    void finish_inbound(const std::string& provider_message_id, const inbound_outcome& outcome,
                        int64_t now) override;
    void note_inbound_failure(const std::string& provider_message_id) override;
    std::vector<inbound_summary> recent_inbound(int limit) override;

    std::optional<std::string> open_conversation(const std::string& workspace_id,
                                                 const std::string& mobile) override;
    void link_conversation(const std::string& ticket_id, const std::string& workspace_id,
                           const std::string& phone_number_id, const std::string& mobile,
                           const std::optional<std::string>& contact_id, int64_t now) override;
    bool message_exists(const std::string& message_id) override;

    void queue_bot_reply(const outbox_item& reply, int64_t now) override;
    // This clock value is named as milliseconds, unlike the plain now elsewhere. Both are int64_t,
    // so the compiler will not notice a mix-up.
    std::vector<outbox_item> due_replies(int64_t now_ms, int limit) override;
    int64_t begin_attempt(int64_t outbox_id, int64_t now) override;
    // The two ids have the same type, so swapped arguments still compile; the outbox id comes
    // first.
    void finish_attempt(int64_t outbox_id, int64_t attempt_id, const attempt_result& result,
                        int64_t now) override;
    int recover_interrupted(int64_t now, int64_t retry_at_ms) override;
    std::vector<outbox_item> ticket_replies(const std::string& ticket_id) override;
    std::vector<attempt_record> attempts(int64_t outbox_id) override;
    std::vector<chat_attachment> reply_attachments(const std::string& message_id) override;
    void set_parts_sent(int64_t outbox_id, int parts_sent, int64_t now) override;

private:
    // Borrowed, not owned: the database must outlive this store.
    database& m_db;
};

}  // namespace quelt::sqlite
