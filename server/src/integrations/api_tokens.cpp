/*
 * Mints, parses and checks the API tokens of the public interface. mint_token builds the text and
 * token_prefix takes it apart, so the two must agree on the layout. admit runs the whole check for
 * a request: it finds the stored row by prefix, compares digests, looks at revocation, owner, rate
 * and scope, and then fills in the context. Rate and usage times live in one rate_gate for the
 * whole process, behind a mutex, and start afresh with it.
 */
#include "integrations/api_tokens.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

#include "auth/crypto.h"
#include "http/url.h"

namespace quelt::integrations {
namespace {

constexpr std::string_view token_head = "qdk_";
constexpr size_t prefix_length = 12;
// Usage is written at most this often per token and scope, so a busy token costs no write per call.
constexpr int64_t use_record_seconds = 60;

// One bucket per token: `per_minute` calls a minute, refilled continuously, bursts up to that many.
class rate_gate {
public:
    // 0 when admitted, else the seconds until the next call would be.
    int64_t take(const std::string& token_id, int64_t per_minute, double now) {
        std::lock_guard lock(m_mutex);
        auto& b = m_buckets[token_id];
        double capacity = static_cast<double>(per_minute);
        // A time of zero marks a bucket the map has just created, which starts full.
        if (b.at == 0) b = {capacity, now};
        // At 120 calls a minute, a quarter of a second adds half a call. The cap stops an idle
        // token from saving up more than one minute's worth.
        b.tokens = std::min(capacity, b.tokens + (now - b.at) * capacity / 60.0);
        b.at = now;
        if (b.tokens >= 1) {
            b.tokens -= 1;
            return 0;
        }
        // Time until the missing fraction is refilled, rounded up: at 30 a minute with 0.25 left,
        // 0.75 * 2 gives 1.5, so 2 seconds. The least is 1 because 0 means admitted. The rate must
        // be above zero.
        return std::max<int64_t>(1, static_cast<int64_t>(std::ceil((1 - b.tokens) * 60.0 / capacity)));
    }
    // True when this use should be written now.
    bool due_record(const std::string& token_id, std::string_view scope, int64_t now) {
        std::lock_guard lock(m_mutex);
        auto& last = m_recorded[token_id + " " + std::string(scope)];
        // After a use noted at 1000, one at 1059 is skipped and one at 1060 is due. The time is
        // noted here, before the caller writes.
        if (last != 0 && now - last < use_record_seconds) return false;
        last = now;
        return true;
    }

private:
    struct bucket {
        double tokens = 0;
        double at = 0;
    };
    std::mutex m_mutex;
    std::map<std::string, bucket> m_buckets;
    std::map<std::string, int64_t> m_recorded;
};

double steady_seconds() {
    using namespace std::chrono;
    // The steady clock does not move when the system time is changed, so a refill cannot turn
    // negative or jump.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

rate_gate& gate() {
    static rate_gate g;
    return g;
}

std::optional<std::string> header_token(const http::request& req) {
    auto header = req.header("Authorization");
    if (!header || header->size() < 8 || http::ascii_lower(header->substr(0, 7)) != "bearer ")
        return std::nullopt;
    auto token = header->substr(7);
    // If only spaces follow the scheme, this leaves empty text, which token_prefix turns down.
    token.erase(0, token.find_first_not_of(' '));
    return token;
}

bool token_in_address(const http::request& req) {
    for (const auto& [key, value] : req.query) {
        auto k = http::ascii_lower(key);
        if (k == "token" || k == "access_token" || k == "api_key" || k == "api_token") return true;
        // The head gives a token away under whatever parameter name carries it.
        if (value.rfind(token_head, 0) == 0) return true;
    }
    return false;
}

http::response refusal(int status, std::string message) {
    auto res = http::error_response(status, message);
    if (status == 401) res.set_header("WWW-Authenticate", "Bearer");
    return res;
}

}  // namespace

const std::vector<std::string>& scope_catalogue() {
    static const std::vector<std::string> scopes{
        "desk.contacts.read", "desk.contacts.write", "desk.organizations.read", "desk.organizations.write",
        "desk.tickets.read",  "desk.tickets.write",  "desk.knowledge.read",     "desk.metadata.read"};
    return scopes;
}

bool known_scope(std::string_view scope) {
    const auto& all = scope_catalogue();
    return std::find(all.begin(), all.end(), scope) != all.end();
}

minted_token mint_token() {
    minted_token t;
    // Hex keeps the prefix free of the separator, so it can be cut back out of the text.
    static const char* hex = "0123456789abcdef";
    // Six random bytes give the twelve digits, one for each four bits: 0xaf becomes "af".
    for (unsigned char c : random_bytes(prefix_length / 2)) {
        t.prefix += hex[c >> 4];
        t.prefix += hex[c & 15];
    }
    t.text = std::string(token_head) + t.prefix + "_" + random_token(32);
    t.digest = token_digest(t.text);
    return t;
}

std::optional<std::string> token_prefix(std::string_view text) {
    // The least length is 4 + 12 + 2 = 18: head, prefix, separator and one character of secret. It
    // also keeps the look at the separator below inside the text.
    if (text.rfind(token_head, 0) != 0 || text.size() < token_head.size() + prefix_length + 2)
        return std::nullopt;
    auto prefix = text.substr(token_head.size(), prefix_length);
    if (text[token_head.size() + prefix_length] != '_') return std::nullopt;
    for (char c : prefix)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::string(prefix);
}

std::string token_digest(std::string_view text) { return secret_digest(text); }

std::string masked_token(const std::string& prefix) {
    return std::string(token_head) + prefix + "_" + std::string(8, '*');
}

std::optional<http::response> admit(context& ctx, std::string_view scope) {
    if (token_in_address(ctx.req))
        return refusal(400, "Send the API token in the Authorization header, never in the address");
    auto text = header_token(ctx.req);
    if (!text) return refusal(401, "An API token is required in the Authorization header");
    auto prefix = token_prefix(*text);
    if (!prefix) return refusal(401, "Invalid API token");
    auto token = ctx.svc.store.integrations().find_by_prefix(*prefix);
    // An unknown prefix and a wrong secret get the same answer, so a caller cannot learn which
    // prefixes exist. Revocation is reported after this check, and so only to someone who holds
    // the full token.
    if (!token || !constant_time_equal(token->digest, token_digest(*text)))
        return refusal(401, "Invalid API token");
    if (token->revoked_at) return refusal(401, "This API token has been revoked");
    auto access = ctx.svc.store.workspaces().find_access(token->workspace_id, token->owner_user_id);
    if (!access || !access->membership)
        return refusal(401, "The owner of this API token has left the organization");
    auto owner = ctx.svc.store.auth().find_user(token->owner_user_id);
    if (!owner) return refusal(401, "Invalid API token");

    // The gate comes after the digest check, so wrong guesses do not use up a token's allowance.
    // Calls refused below for a missing scope still count.
    if (auto wait = gate().take(token->id, ctx.svc.config.api_rate_per_minute, steady_seconds())) {
        auto res = http::error_response(429, "Too many requests for this API token");
        res.set_header("Retry-After", std::to_string(wait));
        return res;
    }
    const auto& held = token->scopes;
    if (!held || std::find(held->begin(), held->end(), scope) == held->end()) {
        auto res = http::json_response(
            403, {{"success", false},
                  {"message", "This API token lacks the " + std::string(scope) + " permission"},
                  {"missing_scope", scope}});
        return res;
    }
    if (gate().due_record(token->id, scope, ctx.now()))
        ctx.svc.store.integrations().record_use(token->id, std::string(scope), ctx.now());

    // The context is written after the last refusal, so a refused request leaves its user,
    // workspace and membership as they were.
    ctx.user = identity{owner->id,       owner->first_name, owner->last_name,
                        owner->username, owner->email,      token->workspace_id};
    ctx.workspace = std::move(access->workspace);
    ctx.membership = std::move(access->membership);
    return std::nullopt;
}

}  // namespace quelt::integrations
