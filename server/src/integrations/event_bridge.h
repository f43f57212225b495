#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/services.h"

namespace quelt::integrations {

// The service's side of the broker: one thread publishes the outbox in order (each message carrying
// "<workspace>:<seq>" as its id, so a resend after a crash is dropped by the broker), another pulls
// other apps' events from a durable consumer and acknowledges each only after its automation ran.
// Without a broker URL neither runs and events wait in the outbox.
class event_bridge {
public:
    explicit event_bridge(services& svc);
    ~event_bridge();
    event_bridge(const event_bridge&) = delete;
    event_bridge& operator=(const event_bridge&) = delete;

    // Something was committed: look at the outbox now.
    void poke();
    bool connected() const { return m_connected.load(); }

private:
    void publish_loop();
    void consume_loop();
    bool wait(int ms);

    services& m_svc;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_poked = false;
    std::thread m_publisher;
    std::thread m_consumer;
};

// The running bridge, for the status route; null when none runs (tests of storage alone).
event_bridge* running_bridge();

}  // namespace quelt::integrations
