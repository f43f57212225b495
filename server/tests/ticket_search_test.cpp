/*
 * Checks ticket search against a real SQLite store: totals stop counting at 1000, pages stay
 * inside that cap, and the JSON answer matches what the JSON library would write. The store is
 * filled once for the whole suite and shared through static pointers. The tests only read from it;
 * the one that alters tickets alters the page it got back. A small helper runs each search as the
 * same user and workspace.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage/storage.h"
#include "temp_dir.h"
#include "tickets/route_helpers.h"

namespace quelt {
namespace {

// Ticket i is created at this time plus i, and searches run at plus 5000, after the newest ticket.
constexpr int64_t start = 1'800'000'000;

// 1,010 tickets about a printer and 5 about something else, each newer than the one before.
class ticket_search : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new testing::temp_dir;
        s_store = open_sqlite_storage(s_dir->path(), 2).release();
        // The order follows the references: the workspace names the user, and the status and
        // tickets name the workspace.
        s_store->auth().create_user({"u1", "a@x.test", "a", "Ann", "Agent", "", "hash"}, 0);
        s_store->workspaces().create_workspace({"w1", "one", "One", "", "app", "u1"}, 0);
        s_store->tickets().create_status({"open", "w1", "Open", 1, 0, 0, 0}, 0);
        for (int i = 0; i < 1015; ++i) {
            new_ticket t;
            t.id = "t" + std::to_string(i);
            t.workspace_id = "w1";
            // True for i = 7, 210, 413, 616 and 819, five tickets in all, because 1015 is 5 times
            // 203.
            t.title =
                i % 203 == 7 ? "Scanner jammed " + std::to_string(i) : "Printer offline " + std::to_string(i);
            s_store->tickets().create_ticket(t, start + i, {});
        }
    }
    static void TearDownTestSuite() {
        // The store goes first because its database lives in the directory that the next line
        // deletes.
        delete s_store;
        delete s_dir;
    }
    ticket_page search(const char* text, int page, int limit) {
        ticket_query q;
        q.search = text;
        return s_store->tickets().list_tickets("w1", "u1", q, page, limit, start + 5000);
    }
    static testing::temp_dir* s_dir;
    static storage* s_store;
};
testing::temp_dir* ticket_search::s_dir = nullptr;
storage* ticket_search::s_store = nullptr;

TEST_F(ticket_search, broad_searches_count_to_the_cap_and_page_within_it_in_list_order) {
    auto first = search("printer", 1, 50);
    EXPECT_TRUE(first.total_capped);
    EXPECT_EQ(first.total, 1000);
    ASSERT_EQ(first.items.size(), 50u);
    EXPECT_EQ(first.items[0].id, "t1014") << "newest first";
    for (size_t i = 1; i < first.items.size(); ++i)
        EXPECT_GT(first.items[i - 1].created_at, first.items[i].created_at);
    // Page 20 holds matches 951 to 1000 and is full. Page 21 is empty although ten more tickets
    // match, and it still reports the capped total.
    auto last = search("printer", 20, 50);
    ASSERT_EQ(last.items.size(), 50u);
    auto beyond = search("printer", 21, 50);
    EXPECT_TRUE(beyond.items.empty());
    EXPECT_EQ(beyond.total, 1000);
    // A page that straddles the cap stops at it.
    EXPECT_EQ(search("printer", 15, 70).items.size(), 1000u - 14 * 70);
}

TEST_F(ticket_search, selective_searches_keep_exact_totals) {
    auto few = search("scanner", 1, 3);
    EXPECT_FALSE(few.total_capped);
    EXPECT_EQ(few.total, 5);
    ASSERT_EQ(few.items.size(), 3u);
    EXPECT_EQ(few.items[0].title, "Scanner jammed 819");
    auto none = search("no such words", 1, 10);
    EXPECT_EQ(none.total, 0);
    EXPECT_FALSE(none.total_capped);
    // Too short for the index: matched by reading the tickets, capped the same way.
    EXPECT_TRUE(search("Pr", 1, 10).total_capped);
}

TEST_F(ticket_search, list_answers_are_written_as_the_document_would_be) {
    auto page = search("printer", 1, 3);
    // Mixes quotes, a three-byte UTF-8 sequence cut short, a control character and a valid emoji.
    // The broken sequence must come out as U+FFFD, since the parse below would throw on invalid
    // UTF-8.
    page.items[0].title = "Drucker \"kaputt\" \xE2\x82 \x01 \xF0\x9F\x96\xA8";
    page.items[1].contact_name = "Zoë";
    auto res = tickets::page_answer(page, 1, 3, start + 5000);
    auto body = nlohmann::json::parse(res.body);
    // The library keeps object keys sorted and dumps without spaces, so parsing and dumping again
    // gives the same bytes only if the body was already written that way.
    EXPECT_EQ(body.dump(), res.body) << "sorted keys and the document's escaping";
    EXPECT_EQ(body["data"]["items"].size(), 3u);
    EXPECT_EQ(body["data"]["total"], 1000);
    EXPECT_EQ(body["data"]["pagination"]["total_capped"], true);
    // Pages are counted from the capped total: 1000 / 3 rounded up is 334.
    EXPECT_EQ(body["data"]["pagination"]["totalPages"], 334);
    EXPECT_EQ(body["data"]["items"][0]["title"], "Drucker \"kaputt\" \uFFFD \u0001 \U0001F5A8");
}

}  // namespace
}  // namespace quelt
