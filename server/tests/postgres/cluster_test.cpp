#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "cluster/postgres_cluster.h"
#include "tests/postgres/scratch_database.h"

namespace quelt {
namespace {

using namespace std::chrono_literals;
using testing::scratch_database;

// Runs sql as the named instance would (its connection option set), outside any cluster object.
void run_as(const std::string& url, const std::string& instance, const std::string& sql) {
    std::string options = postgres_cluster::connection_option(instance);
    const char* keys[] = {"dbname", "options", nullptr};
    const char* values[] = {url.c_str(), options.c_str(), nullptr};
    postgres_cluster::conn_ptr c(PQconnectdbParams(keys, values, 1));
    ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    PGresult* r = PQexec(c.get(), sql.c_str());
    auto status = PQresultStatus(r);
    PQclear(r);
    ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(c.get()) << sql;
}

std::unique_ptr<postgres_cluster> join(const std::string& url, const std::string& instance,
                                       std::chrono::milliseconds lease = 3000ms) {
    std::string error;
    auto c = postgres_cluster::open({url, instance, lease, 200ms, 200ms}, error);
    EXPECT_TRUE(c) << error;
    return c;
}

template <class F>
bool eventually(F&& condition, std::chrono::milliseconds limit = 5000ms) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

TEST(PostgresCluster, AJobRunsOnOneInstanceAndMovesAtACleanStop) {
    scratch_database db;
    auto a = join(db.url(), "a");
    auto b = join(db.url(), "b");
    EXPECT_TRUE(a->leads("mail"));
    EXPECT_FALSE(b->leads("mail"));
    EXPECT_TRUE(b->leads("sla watch")) << "leases are per job";
    EXPECT_FALSE(a->leads("sla watch"));
    a.reset();
    EXPECT_TRUE(eventually([&] { return b->leads("mail"); })) << "a stopped instance hands its jobs on";
}

TEST(PostgresCluster, ALeaseIsTakenOverOnlyOnceItRanOut) {
    scratch_database db;
    auto b = join(db.url(), "b");
    // Rows as a killed instance leaves them: one lease still running, one run out.
    run_as(db.url(), "gone",
           "INSERT INTO cluster_leases VALUES ('running', 'gone', now() + interval '1 hour'), "
           "('ran out', 'gone', now() - interval '1 second')");
    EXPECT_FALSE(b->leads("running"));
    EXPECT_TRUE(b->leads("ran out"));
}

TEST(PostgresCluster, HearsTheOtherInstancesCommitsAndNotItsOwn) {
    scratch_database db;
    run_as(db.url(), "setup", "CREATE TABLE notes (id integer)");
    auto a = join(db.url(), "a");
    std::atomic<int> heard{0};
    a->set_change_listener([&] { ++heard; });
    // Connected and listening: the first report is the catch-up after connecting.
    ASSERT_TRUE(eventually([&] { return heard.load() >= 1; }));
    int before = heard.load();
    uint64_t changes = a->foreign_changes();

    run_as(db.url(), "a", "INSERT INTO notes VALUES (1)");
    run_as(db.url(), "b", "INSERT INTO notes VALUES (2)");
    ASSERT_TRUE(eventually([&] { return heard.load() > before; })) << "b's insert woke a";
    EXPECT_GT(a->foreign_changes(), changes);
    // Notifications come in commit order, so a's own insert would have been heard first.
    EXPECT_EQ(heard.load(), before + 1);
    a->set_change_listener({});
}

TEST(PostgresCluster, AMemberWithASocketOnOneInstanceIsOnlineOnTheOther) {
    scratch_database db;
    auto a = join(db.url(), "a");
    auto b = join(db.url(), "b");
    std::mutex mutex;
    std::vector<cluster::member> sockets{{"ws1", "ada"}};
    a->set_presence_source([&] {
        std::lock_guard lock(mutex);
        return sockets;
    });
    EXPECT_TRUE(eventually([&] { return b->online_elsewhere("ws1", "ada"); }));
    EXPECT_FALSE(b->online_elsewhere("ws2", "ada")) << "only in that workspace";
    EXPECT_FALSE(a->online_elsewhere("ws1", "ada")) << "a's own sockets are not elsewhere for a";
    {
        std::lock_guard lock(mutex);
        sockets.clear();
    }
    EXPECT_TRUE(eventually([&] { return !b->online_elsewhere("ws1", "ada"); })) << "the socket closed";
    a->set_presence_source({});
}

TEST(PostgresCluster, InstancesStartingTogetherShareOneSigningKey) {
    scratch_database db;
    join(db.url(), "setup");  // the tables, so the race below is over the key row alone
    std::vector<std::string> keys(6);
    std::vector<std::thread> starts;
    for (size_t i = 0; i < keys.size(); ++i)
        starts.emplace_back([&, i] {
            std::string error;
            auto c = postgres_cluster::open({db.url(), "i" + std::to_string(i), 3000ms, 200ms}, error);
            if (c) keys[i] = c->signing_key(error).value_or("");
        });
    for (auto& t : starts) t.join();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
    EXPECT_GE(keys[0].size(), 32u);
}

}  // namespace
}  // namespace quelt
