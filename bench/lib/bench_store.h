#pragma once

// Shared by the store benchmarks: the demo data in a data directory, median timings and query plans.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/services.h"
#include "storage/sqlite/database.h"

namespace quelt::bench {

// A store on a data directory holding the demo data (seeded now unless it is there already).
class seeded_store {
public:
    seeded_store(const std::filesystem::path& dir, const std::string& demo_password);
    storage& store() { return *m_store; }
    const std::string& workspace_id() const { return m_workspace_id; }  // the "demo" workspace
    std::filesystem::path db_file() const { return m_dir / "quelt.db"; }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<storage> m_store;
    services m_svc;
    std::string m_workspace_id;
};

// The median wall time of `runs` runs of `work`, in milliseconds.
double median_ms(int runs, const std::function<void()>& work);

// Prints SQLite's plan of `sql` (bound by `bind`) under `title`.
void print_plan(const std::filesystem::path& db_file, const std::string& title, const std::string& sql,
                const std::function<void(sqlite::statement&)>& bind);

}  // namespace quelt::bench
