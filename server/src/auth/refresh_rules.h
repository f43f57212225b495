#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quelt {

struct refresh_policy {
    int64_t grace_seconds = 30;
    int64_t token_lifetime_seconds = 30 * 24 * 3600;
};

// What storage knows about a presented refresh token.
struct refresh_token_state {
    bool family_revoked = false;
    std::optional<int64_t> rotated_at;
    int64_t expires_at = 0;
};

enum class refresh_verdict {
    rotate,
    refuse_unknown,
    refuse_revoked,
    refuse_expired,
    // Several windows of one sign-in renewing at once present the same token: only refused.
    refuse_reused_in_grace,
    // Reuse after the grace period means the token leaked: the whole sign-in ends.
    revoke_family,
};

refresh_verdict judge_refresh(const std::optional<refresh_token_state>& token, int64_t now,
                              const refresh_policy& policy);

struct refresh_outcome {
    refresh_verdict verdict = refresh_verdict::refuse_unknown;
    std::string user_id;
    std::string family_id;
};

}  // namespace quelt
