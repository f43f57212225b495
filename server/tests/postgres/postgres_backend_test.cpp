#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "storage/postgres/pg_connection.h"
#include "tests/postgres/scratch_database.h"

namespace quelt::sqlite {
namespace {

using testing::scratch_database;

TEST(Placeholders, AreNumberedAsSqliteNumbersThem) {
    struct row {
        const char* sql;
        const char* want;
        int count;
    };
    const row rows[] = {
        {"SELECT ?, ?", "SELECT $1, $2", 2},
        {"SELECT ?2, ?1, ?2", "SELECT $2, $1, $2", 2},
        // a bare ? follows the highest number so far
        {"SELECT ?3, ?", "SELECT $3, $4", 4},
        {"SELECT '?', \"a?\", ? -- why?\n, ?", "SELECT '?', \"a?\", $1 -- why?\n, $2", 2},
        {"SELECT 'it''s ?', ? /* ? */", "SELECT 'it''s ?', $1 /* ? */", 1},
        {"SELECT ?10", "SELECT $10", 10},
        {"SELECT 1", "SELECT 1", 0},
    };
    for (const auto& r : rows) {
        int count = -1;
        EXPECT_EQ(postgres::translate_placeholders(r.sql, count), r.want) << r.sql;
        EXPECT_EQ(count, r.count) << r.sql;
    }
}

class Postgres : public ::testing::Test {
protected:
    scratch_database m_scratch;
    database m_db{postgres_address{m_scratch.url()}, 4};

    int64_t count(const char* table) {
        return m_db.read([&](connection& c) {
            auto s = c.prepare(std::string("SELECT count(*) FROM ") + table);
            s.step();
            return s.integer(0);
        });
    }
};

TEST_F(Postgres, ValuesComeBackAsBound) {
    m_db.write([](connection& c) {
        c.exec("CREATE TABLE kinds (n BIGINT, r DOUBLE PRECISION, t TEXT, flag INTEGER)");
        auto s = c.prepare("INSERT INTO kinds (n, r, t, flag) VALUES (?, ?, ?, ?)");
        s.bind(1, int64_t{-9007199254740993}).bind(2, 2.5).bind(3, "قلت ✓ 'quoted'").bind(4, 1).run();
        auto nulls = c.prepare("INSERT INTO kinds (n, r, t, flag) VALUES (?, ?, ?, ?)");
        nulls.bind(1, nullptr).bind(2, nullptr).bind(3, std::optional<std::string>()).bind(4, nullptr).run();
    });
    m_db.read([](connection& c) {
        EXPECT_EQ(c.dialect(), sql_dialect::postgres);
        auto s = c.prepare("SELECT n, r, t, flag = 1, n IS NULL FROM kinds ORDER BY n NULLS LAST");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.integer(0), int64_t{-9007199254740993});
        EXPECT_DOUBLE_EQ(s.real(1), 2.5);
        EXPECT_EQ(s.text(2), "قلت ✓ 'quoted'");
        EXPECT_EQ(s.integer(3), 1);  // a boolean reads as 0 or 1
        EXPECT_EQ(s.integer(4), 0);
        EXPECT_FALSE(s.is_null(0));
        ASSERT_TRUE(s.step());
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.is_null(i)) << i;
        EXPECT_EQ(s.optional_integer(0), std::nullopt);
        EXPECT_EQ(s.optional_text(2), std::nullopt);
        EXPECT_EQ(s.integer(4), 1);
        EXPECT_FALSE(s.step());
    });
}

TEST_F(Postgres, AggregatesAndExpressionsReadAsNumbers) {
    m_db.read([](connection& c) {
        // sum() of bigint is numeric and avg() a fraction: both read back as SQLite would read them
        auto s = c.prepare("SELECT sum(x), avg(x), ? + 1, ?, ? IS NULL FROM (VALUES (1::bigint), (4)) v(x)");
        s.bind(1, 41).bind(2, 0.25).bind(3, nullptr);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.integer(0), 5);
        EXPECT_DOUBLE_EQ(s.real(1), 2.5);
        EXPECT_EQ(s.integer(1), 2);
        EXPECT_EQ(s.integer(2), 42);
        EXPECT_DOUBLE_EQ(s.real(3), 0.25);
        EXPECT_EQ(s.integer(4), 1);
    });
}

TEST_F(Postgres, NullWithNothingToTypeItKeepsTheTransaction) {
    m_db.write([](connection& c) {
        c.exec("CREATE TABLE notes (id BIGINT PRIMARY KEY, body TEXT)");
        c.prepare("INSERT INTO notes VALUES (1, 'kept')").run();
        // `? IS NULL` alone gives the server no type for a NULL; it must not abort this transaction.
        auto s = c.prepare("SELECT count(*) FROM notes WHERE ? IS NULL OR body = ?");
        s.bind(1, nullptr).bind(2, "other");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.integer(0), 1);
    });
    EXPECT_EQ(count("notes"), 1);
    // One parameter first where nothing types it, then where something does: NULL and a value, for a
    // text column and a number column, inside a transaction too.
    for (auto body : {std::optional<std::string>(), std::optional<std::string>("kept")}) {
        m_db.write([&](connection& c) {
            auto s = c.prepare("SELECT count(*) FROM notes WHERE (?1 IS NULL OR body = ?1)");
            s.bind(1, body);
            ASSERT_TRUE(s.step());
            EXPECT_EQ(s.integer(0), 1);
            auto n = c.prepare("SELECT count(*) FROM notes WHERE (?1 IS NULL OR id = ?1)");
            if (body)
                n.bind(1, 1);
            else
                n.bind(1, nullptr);
            ASSERT_TRUE(n.step());
            EXPECT_EQ(n.integer(0), 1);
        });
    }
    // The same statement later with a typed value prepares a second form of it.
    m_db.read([](connection& c) {
        auto s = c.prepare("SELECT count(*) FROM notes WHERE ? IS NULL OR body = ?");
        s.bind(1, "x").bind(2, "kept");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.integer(0), 1);
    });
}

TEST_F(Postgres, FailedWorkLeavesNothingAndNestedFailureOnlyItsPart) {
    m_db.write([](connection& c) { c.exec("CREATE TABLE items (id BIGINT PRIMARY KEY)"); });
    EXPECT_THROW(m_db.write([](connection& c) {
        c.prepare("INSERT INTO items VALUES (1)").run();
        throw std::runtime_error("changed my mind");
    }),
                 std::runtime_error);
    EXPECT_EQ(count("items"), 0);

    m_db.write([&](connection& c) {
        c.prepare("INSERT INTO items VALUES (2)").run();
        EXPECT_THROW(m_db.write([](connection& inner) {
            inner.prepare("INSERT INTO items VALUES (3)").run();
            inner.prepare("INSERT INTO items VALUES (2)").run();  // duplicate key
        }),
                     unique_violation);
        // the read inside the write sees the write's own row
        EXPECT_EQ(m_db.read([](connection& r) {
            auto s = r.prepare("SELECT count(*) FROM items");
            s.step();
            return s.integer(0);
        }),
                  1);
    });
    EXPECT_EQ(count("items"), 1);
}

TEST_F(Postgres, CommitsAreCountedAndHeardOnlyWhenTheyHappen) {
    std::atomic<int> heard{0};
    m_db.set_commit_listener([&] { heard.fetch_add(1); });
    m_db.write([](connection& c) { c.exec("CREATE TABLE t (x BIGINT)"); });
    uint64_t before = m_db.commits();
    int heard_before = heard.load();
    m_db.write([](connection& c) { c.prepare("INSERT INTO t VALUES (1)").run(); });
    EXPECT_THROW(m_db.write([](connection& c) { c.exec("INSERT INTO missing VALUES (1)"); }), storage_error);
    // A write that changes no row (a queue found empty) is not news either.
    m_db.write([](connection& c) { c.prepare("DELETE FROM t WHERE x = 2").run(); });
    EXPECT_EQ(m_db.commits(), before + 1);
    EXPECT_EQ(heard.load(), heard_before + 1);
    m_db.set_commit_listener({});
}

// A writer of another instance commits between this one's first read and its update: the server
// reports a serialization failure, and the loser's whole unit runs again on the new row.
TEST_F(Postgres, SerializationFailureRunsTheUnitAgain) {
    m_db.write([](connection& c) {
        c.exec("CREATE TABLE balance (id BIGINT PRIMARY KEY, n BIGINT NOT NULL)");
        c.exec("INSERT INTO balance VALUES (1, 0)");
    });
    std::mutex m;
    std::condition_variable cv;
    bool loser_read = false, winner_done = false;
    int attempts = 0;
    std::thread loser([&] {
        m_db.write([&](connection& c) {
            ++attempts;
            auto s = c.prepare("SELECT n FROM balance WHERE id = 1");
            s.step();
            int64_t seen = s.integer(0);
            if (attempts == 1) {
                std::unique_lock lock(m);
                loser_read = true;
                cv.notify_all();
                cv.wait(lock, [&] { return winner_done; });
            }
            auto u = c.prepare("UPDATE balance SET n = ? WHERE id = 1");
            u.bind(1, seen + 10).run();
        });
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return loser_read; });
    }
    // Another instance: one instance runs its writes one at a time.
    database other{postgres_address{m_scratch.url()}, 2};
    other.write([](connection& c) { c.exec("UPDATE balance SET n = n + 1 WHERE id = 1"); });
    {
        std::lock_guard lock(m);
        winner_done = true;
        cv.notify_all();
    }
    loser.join();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(m_db.read([](connection& c) {
        auto s = c.prepare("SELECT n FROM balance");
        s.step();
        return s.integer(0);
    }),
              11);  // neither write lost
}

// Numbers taken from a counter row inside each writer's transaction, by several threads through two
// pools (as two instances would), are gapless and never repeat.
TEST_F(Postgres, CounterRowGivesGaplessNumbersUnderConcurrentWriters) {
    m_db.write([](connection& c) {
        c.exec("CREATE TABLE counters (k TEXT PRIMARY KEY, n BIGINT NOT NULL)");
        c.exec("CREATE TABLE taken (n BIGINT NOT NULL)");
    });
    database other{postgres_address{m_scratch.url()}, 4};
    constexpr int threads = 8, each = 25;
    std::mutex m;
    std::vector<int64_t> numbers;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            database& db = t % 2 ? other : m_db;
            for (int i = 0; i < each; ++i) {
                int64_t n = db.write([](connection& c) {
                    auto s = c.prepare(
                        "INSERT INTO counters (k, n) VALUES (?, 1) ON CONFLICT (k) DO UPDATE SET n = "
                        "counters.n + 1 "
                        "RETURNING n");
                    s.bind(1, "w");
                    s.step();
                    int64_t got = s.integer(0);
                    c.prepare("INSERT INTO taken VALUES (?)").bind(1, got).run();
                    return got;
                });
                std::lock_guard lock(m);
                numbers.push_back(n);
            }
        });
    }
    for (auto& p : pool) p.join();
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), size_t{threads * each});
    for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], int64_t(i + 1));
    EXPECT_EQ(count("taken"), threads * each);
}

// While one write waits (on a lock, a slow query), reads of the same instance still answer.
TEST_F(Postgres, ReadsGoOnWhileAWriteWaits) {
    m_db.write([](connection& c) { c.exec("CREATE TABLE gate (n BIGINT)"); });
    std::mutex m;
    std::condition_variable cv;
    bool writing = false, release = false;
    std::thread writer([&] {
        m_db.write([&](connection& c) {
            c.exec("INSERT INTO gate VALUES (1)");
            std::unique_lock lock(m);
            writing = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return writing; });
    }
    EXPECT_EQ(count("gate"), 0);  // not committed yet, and not waited for
    {
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    }
    writer.join();
    EXPECT_EQ(count("gate"), 1);
}

TEST(PostgresAddress, WrongAddressFailsAtOnceWithoutThePassword) {
    try {
        database db(postgres_address{"postgres://someone:s3cret-pw@127.0.0.1:1/none?connect_timeout=2"}, 1);
        FAIL() << "connected to nothing";
    } catch (const storage_error& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret-pw"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace quelt::sqlite
