#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "storage/integration_store.h"

namespace quelt::integrations {

// The scopes a token may hold, in the order the interface lists them.
const std::vector<std::string>& scope_catalogue();
bool known_scope(std::string_view scope);

// "qdk_<prefix>_<secret>": the prefix finds the stored row, the digest of the whole text proves it.
struct minted_token {
    std::string text;
    std::string prefix;
    std::string digest;
};
minted_token mint_token();
std::optional<std::string> token_prefix(std::string_view text);
std::string token_digest(std::string_view text);
std::string masked_token(const std::string& prefix);

// Admits a request to the public interface for one scope: the token from the Authorization header
// (never the address), its owner still a member, within its rate, holding the scope. On success the
// context carries the owner as user and the token's workspace, whatever the request names.
std::optional<http::response> admit(context& ctx, std::string_view scope);

}  // namespace quelt::integrations
