#pragma once

#include "app/services.h"
#include "chat/chat_feed.h"
#include "http/websocket.h"

namespace quelt::chat {

// Largest message text, in bytes of UTF-8.
inline constexpr size_t max_content_bytes = 16 * 1024;

// `GET /api/chat/{ticket_id}/ws?token=...`: the token, the ticket and the caller's membership of its
// workspace are checked before the upgrade; refusals are plain JSON answers.
http::upgrade_answer chat_upgrade(http::request& req, services& svc, chat_feed& feed);
// The ticket id of a chat socket path, or empty.
std::string chat_socket_ticket(const std::string& path);

}  // namespace quelt::chat
