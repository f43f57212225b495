#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/services.h"

namespace quelt::integrations {

// Where a webhook may be sent: an https address (http too when private targets are allowed) whose host
// resolves only to public addresses, unless allow_private (demo and test servers). On success `pin`
// holds "host:port:address" so the request goes to exactly the address that was checked.
std::string webhook_url_problem(const std::string& url, bool allow_private, std::string* pin = nullptr);
bool is_private_address(const std::string& numeric_address);

// "t=<seconds>,v1=<hex HMAC-SHA256 of "<seconds>.<body>" under the endpoint's secret>".
std::string webhook_signature(const std::string& secret, int64_t timestamp, const std::string& body);

// Sends due deliveries on a few threads of its own, so one slow receiver holds up only one of them;
// a failure is tried again after 30 s, doubling up to an hour, until a day after the event.
class webhook_sender {
public:
    explicit webhook_sender(services& svc, int threads = 4);
    ~webhook_sender();
    webhook_sender(const webhook_sender&) = delete;
    webhook_sender& operator=(const webhook_sender&) = delete;
    void poke();

private:
    void run();
    void deliver(const struct webhook_delivery& d);

    services& m_svc;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_poked = 0;
    std::vector<std::thread> m_threads;
};

// Retry delay after `attempts` failures: `base` seconds doubling, at most an hour.
int64_t webhook_retry_delay(int attempts, int64_t base = 30);
inline constexpr int64_t webhook_give_up_after = 24 * 3600;

}  // namespace quelt::integrations
