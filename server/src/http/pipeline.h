#pragma once

#include "http/cors.h"
#include "http/server.h"

namespace quelt::http {

// Wraps the application handler with what every request gets: query parsing, CORS, exception
// containment and one log line (method, path without its query, status, duration).
request_handler make_pipeline(cors_policy cors, request_handler app);
// The same for requests whose body is streamed: the answer of the sink gets CORS and the log line.
stream_decider make_stream_pipeline(cors_policy cors, stream_decider app);

}  // namespace quelt::http
