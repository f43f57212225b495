#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quelt::auth {

struct sign_in_limits {
    int64_t free_per_account = 5;   // failures before delays start, per login name
    int64_t free_per_address = 20;  // per client address (offices share one)
    int64_t max_delay = 300;        // seconds; the delay never grows past this, nobody is locked out
};

// What protects the hosted sign-in form: attempt limits with growing delays, and the anti-forgery
// token that binds a form to the browser it was served to. Kept in memory: a restart forgets them.
class sign_in_guard {
public:
    sign_in_guard();

    // 0 when an attempt may go ahead, and it is counted as a failure until succeeded() says
    // otherwise (so parallel attempts cannot slip past the count); else the seconds to wait.
    int64_t admit(const std::string& login, const std::string& address, int64_t now,
                  const sign_in_limits& limits);
    void succeeded(const std::string& login, const std::string& address);

    // The form field for a browser's anti-forgery cookie, and whether a posted pair matches.
    std::string form_token(const std::string& cookie) const;
    bool form_token_matches(const std::string& cookie, const std::string& token) const;

private:
    struct record {
        int64_t failures = 0;
        int64_t last = 0;
    };
    using table = std::unordered_map<std::string, record>;
    static int64_t wait_for(const record& r, int64_t free, int64_t now, int64_t max_delay);
    void forget_quiet(table& t, int64_t now, int64_t max_delay);

    std::string m_secret;
    std::mutex m_mutex;
    table m_accounts;
    table m_addresses;
};

}  // namespace quelt::auth
