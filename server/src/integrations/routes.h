#pragma once

#include "app/router.h"
#include "http/streaming.h"

namespace quelt::integrations {

void register_routes(router& r);
void register_token_routes(router& r);
void register_public_api_routes(router& r);
void register_knowledge_routes(router& r);
void register_bridge_routes(router& r);
// The connected-apps catalogue: served to members, switched by owners, edited by platform operators.
void register_catalogue_routes(router& r);
void register_webhook_routes(router& r);

// The public interface's multipart upload, `POST /api/v1/tickets/{ticket_id}/attachments`.
http::stream_decider public_upload_streams(services& svc);

}  // namespace quelt::integrations
