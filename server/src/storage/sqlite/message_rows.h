#pragma once

#include <string>
#include <vector>

#include "storage/chat_store.h"
#include "storage/sqlite/database.h"

namespace quelt::sqlite {

// The files of one conversation message, in the order they were attached. The conversation reads them
// for its records and the customer channel for the media it sends.
std::vector<chat_attachment> message_attachments(connection& c, const std::string& message_id);

}  // namespace quelt::sqlite
