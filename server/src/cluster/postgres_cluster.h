#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>

#include "cluster/cluster.h"

struct pg_conn;

namespace quelt {

struct postgres_cluster_options {
    std::string url;       // postgres://… as given to the store
    std::string instance;  // unique per running process
    std::chrono::milliseconds lease{30000};
    // How often the listener looks at the event sequences itself, for a wake-up it may have missed.
    std::chrono::milliseconds check{1000};
    // How often each instance tells who holds its sockets; a report older than three of these is void.
    std::chrono::milliseconds presence{5000};
};

// Instances on one PostgreSQL database. Every table carries a statement trigger that queues a
// notification naming the writing instance; each instance listens on a connection of its own and
// tells its listener of every commit it did not make. The event table stays the source of truth:
// the listener also compares the event sequences every `check`, and after its connection was lost
// it reports a change at once and on every look until it is back. Job leases are rows that expire.
class postgres_cluster final : public cluster {
public:
    // Connects, adds what is missing of its tables and triggers; nullopt with the reason otherwise.
    static std::unique_ptr<postgres_cluster> open(postgres_cluster_options options, std::string& error);
    ~postgres_cluster() override;

    bool leads(std::string_view job) override;
    uint64_t foreign_changes() const override;
    void set_change_listener(std::function<void()> listener) override;
    void set_presence_source(std::function<std::vector<member>()> source) override;
    bool online_elsewhere(const std::string& workspace_id, const std::string& user_id) const override;

    // The token signing key all instances share, made by whichever instance needs it first.
    std::optional<std::string> signing_key(std::string& error);
    // The run-time setting every connection of this instance must carry for its writes to be told
    // apart from the other instances' (`-c quelt.instance=…`, e.g. through PGOPTIONS).
    static std::string connection_option(const std::string& instance);
    const std::string& instance() const { return m_options.instance; }

    struct conn_free {
        void operator()(pg_conn* c) const;
    };
    using conn_ptr = std::unique_ptr<pg_conn, conn_free>;

private:
    explicit postgres_cluster(postgres_cluster_options options, conn_ptr work);
    void listen_loop();
    bool listen_on(pg_conn* c);
    void changed();
    std::optional<int64_t> sequence_total(pg_conn* c);
    void exchange_presence(pg_conn* c);
    bool take_lease(const std::string& job);
    void release_leases();

    postgres_cluster_options m_options;
    std::mutex m_work_mutex;  // guards m_work and m_leases
    conn_ptr m_work;
    struct lease_state {
        std::chrono::steady_clock::time_point held_until{}, retry_at{};
    };
    std::map<std::string, lease_state, std::less<>> m_leases;

    mutable std::atomic<uint64_t> m_changes{0};
    std::atomic<bool> m_listening{false};
    std::shared_mutex m_listener_mutex;
    std::function<void()> m_listener;
    std::function<std::vector<member>()> m_presence_source;  // under m_listener_mutex
    mutable std::mutex m_presence_mutex;
    std::set<member> m_elsewhere;
    int m_stop_fd = -1;
    std::thread m_thread;
};

}  // namespace quelt
