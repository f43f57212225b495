#pragma once

#include "app/router.h"
#include "http/streaming.h"

namespace quelt::chat {

void register_routes(router& r);
void register_message_routes(router& r);
void register_upload_routes(router& r);
void register_saved_reply_routes(router& r);

// The multipart upload `POST /api/chat/{ticket_id}/upload`, streamed to the object store.
http::stream_decider upload_streams(services& svc);

}  // namespace quelt::chat
