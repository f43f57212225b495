/*
 * Declares the SQL-backed chat_store for ticket messages, read positions and saved replies. It
 * keeps only a database reference, so callers pass in the time, the workspace and the events to
 * record. Methods that change messages take the events along with the change, so both are written
 * in one call.
 */
#pragma once

#include "storage/chat_store.h"
#include "storage/sqlite/database.h"

namespace quelt::sqlite {

class sqlite_chat_store final : public chat_store {
public:
    explicit sqlite_chat_store(database& db) : m_db(db) {}

    std::optional<std::string> ticket_workspace(const std::string& ticket_id) override;
    chat_post post(const std::string& workspace_id, const new_chat_message& message, int64_t now,
                   const event_builder& events) override;
    chat_page history(const std::string& ticket_id, int page, int limit,
                      std::optional<int64_t> before_seq) override;
    std::optional<chat_message> find_message(const std::string& ticket_id,
                                             const std::string& message_id) override;
    // The returned chat_change tells whether out holds a message: it is filled only once the
    // message is found and belongs to the editor.
    chat_change edit_message(const std::string& workspace_id, const std::string& ticket_id,
                             const std::string& message_id, const std::string& editor,
                             const std::string& content, int64_t now, const pending_event& event,
                             chat_message& out) override;
    chat_change delete_message(const std::string& workspace_id, const std::string& ticket_id,
                               const std::string& message_id, const std::string& remover, int64_t now,
                               const pending_event& event, chat_message& out) override;
    std::vector<read_position> read_positions(const std::string& ticket_id) override;
    std::vector<saved_reply> saved_replies(const std::string& workspace_id) override;
    void save_reply(const saved_reply& reply, int64_t now) override;
    bool delete_reply(const std::string& workspace_id, const std::string& id) override;

private:
    // Not owned; the database has to outlive the store.
    database& m_db;
};

}  // namespace quelt::sqlite
