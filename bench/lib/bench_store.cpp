/*
 * Prepares a seeded store and offers the timing and plan printing that the store benchmarks build
 * on. Construction starts the crypto library, opens the storage, seeds the demo data and then
 * looks up the demo workspace, and each step relies on the one before. Plans are read through a
 * separate database handle on the same file, not through the store.
 */
#include "bench_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "auth/crypto.h"
#include "demo/seed.h"

namespace quelt::bench {

namespace {

// Runs from the constructor's initializer list, so the crypto library is up before random_bytes
// makes the signing key there.
std::unique_ptr<storage> opened(const std::filesystem::path& dir) {
    if (!crypto_init()) throw std::runtime_error("libsodium did not start");
    return open_sqlite_storage(dir, 4);
}

}  // namespace

seeded_store::seeded_store(const std::filesystem::path& dir, const std::string& demo_password)
    : m_dir(dir), m_store(opened(dir)), m_svc{{}, *m_store, jwt_signer(random_bytes(32)), system_now} {
    m_svc.config.app_id = "7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47";
    seed_demo(m_svc, demo_password);
    // The lookup is dereferenced unchecked, so it has to come after seed_demo, which provides the
    // workspace.
    m_workspace_id = m_store->workspaces().find_workspace_by_nick("demo")->id;
}

double median_ms(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The statement is explained, not executed, but it still gets its parameters bound. Column 3 of
// SQLite's answer holds the readable step.
void print_plan(const std::filesystem::path& db_file, const std::string& title, const std::string& sql,
                const std::function<void(sqlite::statement&)>& bind) {
    sqlite::database db(db_file, 1);
    db.read([&](sqlite::connection& c) {
        auto s = c.prepare("EXPLAIN QUERY PLAN " + sql);
        bind(s);
        std::printf("  %s\n", title.c_str());
        while (s.step()) std::printf("    %s\n", s.text(3).c_str());
        return 0;
    });
}

}  // namespace quelt::bench
