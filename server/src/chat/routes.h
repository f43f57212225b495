#pragma once

#include "app/router.h"
#include "chat/chat_json.h"
#include "http/streaming.h"

namespace quelt::chat {

void register_routes(router& r);
void register_message_routes(router& r);
void register_upload_routes(router& r);
void register_saved_reply_routes(router& r);

// The multipart upload `POST /api/chat/{ticket_id}/upload`, streamed to the object store.
http::stream_decider upload_streams(services& svc);
// The streamed form of one upload into a conversation the caller was already admitted to.
http::stream_plan multipart_message_plan(services& svc, const http::request& req, ticket_access access,
                                         std::string user_id, std::string user_name);

}  // namespace quelt::chat
