#pragma once

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "storage/sqlite/database.h"

namespace quelt::testing {

// The scratch cluster ctest starts for these tests (tools/pg-scratch, written to the file named by
// QUELT_TEST_POSTGRES_FILE), or the URL in QUELT_TEST_POSTGRES_URL.
inline std::string scratch_cluster_url() {
    if (const char* url = std::getenv("QUELT_TEST_POSTGRES_URL"); url && *url) return url;
    const char* file = std::getenv("QUELT_TEST_POSTGRES_FILE");
    if (!file) throw std::runtime_error("no scratch PostgreSQL: run these tests through ctest");
    std::ifstream in(file);
    std::string url;
    std::getline(in, url);
    if (url.empty()) throw std::runtime_error(std::string("no cluster URL in ") + file);
    return url;
}

// The URL of another database on the same cluster.
inline std::string with_database(const std::string& url, const std::string& name) {
    auto scheme = url.find("://");
    auto slash = url.find('/', scheme + 3);
    auto query = url.find('?', scheme + 3);
    std::string rest = query == std::string::npos ? "" : url.substr(query);
    return url.substr(0, slash == std::string::npos || slash > query ? query : slash) + "/" + name + rest;
}

// An empty database of its own for one test, dropped after it.
class scratch_database {
public:
    scratch_database() : m_cluster(scratch_cluster_url()) {
        std::random_device rd;
        m_name = "unit_" + std::to_string(rd()) + std::to_string(rd());
        admin("CREATE DATABASE " + m_name);
    }
    ~scratch_database() {
        try {
            admin("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
        } catch (...) {
        }
    }
    std::string url() const { return with_database(m_cluster, m_name); }

private:
    void admin(const std::string& sql) {
        sqlite::database db(sqlite::postgres_address{m_cluster}, 1);
        db.read([&](sqlite::connection& c) { c.exec(sql); });
    }
    std::string m_cluster;
    std::string m_name;
};

}  // namespace quelt::testing
