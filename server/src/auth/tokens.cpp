/*
 * Builds the claims of access tokens, reads them back into an identity, and shapes users and
 * workspaces as JSON for clients. Both kinds of token start from the same user claims and are
 * signed by the service's signer; a workspace token adds org_id.
 */
#include "auth/tokens.h"

namespace quelt {
namespace {

// A claim that is missing or not a string reads as empty, where a plain get would throw on a
// number.
std::string text_claim(const nlohmann::json& claims, const char* name) {
    auto it = claims.find(name);
    return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The same id goes out under three names; identity_from_claims reads only user_id. The expiry is
// absolute: now 1000 with ttl 600 gives exp 1600.
nlohmann::json user_claims(const user_record& user, int64_t now, int64_t ttl) {
    return {{"sub", user.id},
            {"user_id", user.id},
            {"id", user.id},
            {"first_name", user.first_name},
            {"last_name", user.last_name},
            {"username", user.username},
            {"email", user.email},
            {"iat", now},
            {"exp", now + ttl}};
}

std::string issue_access_token(const services& svc, const user_record& user) {
    return svc.signer.sign(user_claims(user, svc.now(), svc.config.access_token_ttl));
}

std::string issue_workspace_token(const services& svc, const user_record& user,
                                  const std::string& workspace_id) {
    auto claims = user_claims(user, svc.now(), svc.config.access_token_ttl);
    claims["org_id"] = workspace_id;
    return svc.signer.sign(claims);
}

// Checks neither signature nor expiry, so claims must be verified before they come here. Only a
// missing user_id rejects them; other absent claims become empty strings.
std::optional<identity> identity_from_claims(const nlohmann::json& claims) {
    identity who;
    who.user_id = text_claim(claims, "user_id");
    if (who.user_id.empty()) return std::nullopt;
    who.first_name = text_claim(claims, "first_name");
    who.last_name = text_claim(claims, "last_name");
    who.username = text_claim(claims, "username");
    who.email = text_claim(claims, "email");
    auto org = text_claim(claims, "org_id");
    // Set only when present, so a token issued without a workspace leaves org_id at its default.
    if (!org.empty()) who.org_id = org;
    return who;
}

nlohmann::json user_json(const user_record& user) {
    std::string name = user.first_name;
    // The space is added only between two non-empty parts: a user with just a last name gets no
    // leading space.
    if (!user.last_name.empty()) name += (name.empty() ? "" : " ") + user.last_name;
    return {{"id", user.id},
            {"first_name", user.first_name},
            {"last_name", user.last_name},
            {"username", user.username},
            {"name", name},
            {"email", user.email},
            {"avatar_url", user.avatar_url}};
}

nlohmann::json workspace_json(const workspace_record& w, const std::string& server_url) {
    return {{"id", w.id},
            {"nick_name", w.nick_name},
            {"name", w.name},
            {"server_url", server_url},
            {"logo_url", w.logo_url}};
}

}  // namespace quelt
