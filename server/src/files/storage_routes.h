#pragma once

#include <cstdint>
#include <functional>

#include "http/streaming.h"
#include "storage/files/local_object_store.h"

namespace quelt::files {

// PUT and GET on the built-in store's signed addresses (`/storage/<key>?...`); no bearer token, the
// signature is the permission. Errors are S3-style XML documents whose `Code` names the refusal.
// Other paths are left to the ordinary routes.
http::stream_decider storage_streams(local_object_store& store, std::function<int64_t()> now);

// The S3-style error document.
http::response storage_error(int status, const char* code, std::string_view message);

}  // namespace quelt::files
