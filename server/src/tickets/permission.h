#pragma once

#include <optional>

#include "app/context.h"
#include "http/message.h"

namespace quelt::tickets {

// The workspace's owner may do everything; others need the resource and action in their role.
bool allowed(context& ctx, const char* resource, const char* action);
// A 403 answer when not allowed.
std::optional<http::response> refuse_unless(context& ctx, const char* resource, const char* action);

}  // namespace quelt::tickets
