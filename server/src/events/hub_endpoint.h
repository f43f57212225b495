#pragma once

#include <chrono>
#include <optional>

#include "app/services.h"
#include "events/hub.h"
#include "http/websocket.h"

namespace quelt::events {

// GET /api/tickets/ws?token=...&organization_id=...&last_seq=n: the token (access token of a member,
// or that workspace's token) and the workspace are checked before any handshake, so a refused client
// gets an ordinary 401/403/404 and never a socket.
http::upgrade_answer ticket_hub_upgrade(http::request& req, services& svc, hub& feed);
// The bearer token's exp on the steady clock, so a socket opened with it closes when the token would
// be refused.
std::optional<std::chrono::steady_clock::time_point> socket_token_expiry(const http::request& req,
                                                                         services& svc);

}  // namespace quelt::events
