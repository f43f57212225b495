/*
 * Judges a presented refresh token from its stored state and the given time; the first check that
 * applies decides.
 */
#include "auth/refresh_rules.h"

namespace quelt {

refresh_verdict judge_refresh(const std::optional<refresh_token_state>& token, int64_t now,
                              const refresh_policy& policy) {
    if (!token) return refresh_verdict::refuse_unknown;
    if (token->family_revoked) return refresh_verdict::refuse_revoked;
    // Judged before expiry, so reuse of a long-expired token still ends the family. With 30
    // seconds' grace and rotation at 1000, 1029 is refused and 1030 revokes.
    if (token->rotated_at) {
        return now - *token->rotated_at < policy.grace_seconds ? refresh_verdict::refuse_reused_in_grace
                                                               : refresh_verdict::revoke_family;
    }
    if (now >= token->expires_at) return refresh_verdict::refuse_expired;
    return refresh_verdict::rotate;
}

}  // namespace quelt
