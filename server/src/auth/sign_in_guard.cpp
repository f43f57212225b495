#include "auth/sign_in_guard.h"

#include <algorithm>

#include "auth/crypto.h"
#include "http/url.h"

namespace quelt::auth {
namespace {

// Past this many remembered names or addresses, the quiet ones are dropped first, so a flood of
// made-up logins cannot grow the tables without end.
constexpr size_t max_records = 100000;

}  // namespace

sign_in_guard::sign_in_guard() : m_secret(random_bytes(32)) {}

int64_t sign_in_guard::wait_for(const record& r, int64_t free, int64_t now, int64_t max_delay) {
    if (r.failures < free) return 0;
    int64_t over = std::min<int64_t>(r.failures - free, 20);
    int64_t delay = std::min<int64_t>(int64_t{1} << over, max_delay);
    return std::max<int64_t>(0, r.last + delay - now);
}

void sign_in_guard::forget_quiet(table& t, int64_t now, int64_t max_delay) {
    if (t.size() < max_records) return;
    // Records whose delay has run out twice over carry no weight any more.
    std::erase_if(t, [&](const auto& entry) { return now - entry.second.last > 2 * max_delay; });
    if (t.size() >= max_records) t.clear();
}

int64_t sign_in_guard::admit(const std::string& login, const std::string& address, int64_t now,
                             const sign_in_limits& limits) {
    auto name = http::ascii_lower(login);
    std::lock_guard lock(m_mutex);
    // After a long quiet spell the count starts again.
    auto quiet = [&](record& r) {
        if (now - r.last > 4 * limits.max_delay) r = {};
    };
    auto& account = m_accounts[name];
    auto& client = m_addresses[address];
    quiet(account);
    quiet(client);
    int64_t wait = std::max(wait_for(account, limits.free_per_account, now, limits.max_delay),
                            wait_for(client, limits.free_per_address, now, limits.max_delay));
    if (wait > 0) return wait;
    for (auto* r : {&account, &client}) {
        ++r->failures;
        r->last = now;
    }
    forget_quiet(m_accounts, now, limits.max_delay);
    forget_quiet(m_addresses, now, limits.max_delay);
    return 0;
}

void sign_in_guard::succeeded(const std::string& login, const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_accounts.erase(http::ascii_lower(login));
    // The address keeps the other failures it made: one good password does not clear a spray.
    if (auto it = m_addresses.find(address); it != m_addresses.end() && it->second.failures > 0) {
        --it->second.failures;
    }
}

std::string sign_in_guard::form_token(const std::string& cookie) const {
    return base64url_encode(hmac_sha256(m_secret, "sign-in form\n" + cookie));
}

bool sign_in_guard::form_token_matches(const std::string& cookie, const std::string& token) const {
    return !cookie.empty() && constant_time_equal(form_token(cookie), token);
}

}  // namespace quelt::auth
