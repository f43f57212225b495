/*
 * Derives the redirect and cross-origin lists from the configured web origins, each headed by a
 * fixed app entry, and reads the system clock in whole seconds.
 */
#include "app/services.h"

#include <chrono>

namespace quelt {

std::vector<std::string> services::redirect_uris() const {
    std::vector<std::string> out{"io.quelt.queltdesk://oauth/callback"};
    // The origin is joined as written, so it should not end in a slash.
    for (const auto& origin : config.web_origins) out.push_back(origin + "/auth/callback");
    return out;
}

std::vector<std::string> services::cors_origins() const {
    std::vector<std::string> out{"quelt://app"};
    out.insert(out.end(), config.web_origins.begin(), config.web_origins.end());
    return out;
}

int64_t system_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace quelt
