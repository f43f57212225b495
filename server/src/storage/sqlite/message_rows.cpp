/*
 * Reads a message's attachments over the caller's connection, so it can take part in a read or
 * write already under way. A message without files gives an empty vector.
 */
#include "storage/sqlite/message_rows.h"

namespace quelt::sqlite {

std::vector<chat_attachment> message_attachments(connection& c, const std::string& message_id) {
    auto s = c.prepare(
        "SELECT object_key, file_name, mime_type, file_type, size_bytes FROM ticket_message_attachments "
        "WHERE message_id = ? ORDER BY id");
    s.bind(1, message_id);
    std::vector<chat_attachment> out;
    while (s.step())
        out.push_back({s.text(0), s.text(1), s.text(2), static_cast<int>(s.integer(3)), s.integer(4)});
    return out;
}

}  // namespace quelt::sqlite
