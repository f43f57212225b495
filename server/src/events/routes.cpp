/*
 * Answers plain HTTP requests to the ticket socket's path with 426 and a header naming the needed
 * protocol.
 */
#include "events/routes.h"

namespace quelt::events {

void register_routes(router& r) {
    r.get("/api/tickets/ws", allow::anyone, [](context&) {
        auto res = http::error_response(426, "This address takes WebSocket connections only");
        res.set_header("Upgrade", "websocket");
        return res;
    });
}

}  // namespace quelt::events
