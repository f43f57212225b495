/*
 * Runs tickets and messages through a SQLite store and checks which events end up in the
 * workspace's event log. The fixture sets up one workspace with a user, two statuses and one SLA
 * policy, and the tests pass in their own timestamps, so hours go by without waiting. SLA events
 * come from calling watch with later and later times, message events from adding messages, and
 * told reads both back as short strings.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "auth/crypto.h"
#include "storage/storage.h"
#include "temp_dir.h"
#include "tickets/ticket_json.h"

namespace quelt {
namespace {

constexpr int64_t start = 1'800'000'000;

struct fixture {
    testing::temp_dir dir;
    // Declared after dir, so the store opens once the directory object exists and is destroyed
    // before it.
    std::unique_ptr<storage> store = open_sqlite_storage(dir.path(), 2);

    fixture() {
        store->auth().create_user({"u1", "a@x.test", "a", "Ann", "Agent", "", "hash"}, 0);
        store->workspaces().create_workspace({"w1", "one", "One", "", "app", "u1"}, 0);
        store->workspaces().add_member("w1", "u1", std::nullopt, 0);
        store->tickets().create_status({"open", "w1", "Open", 1, 0, 0, 0}, 0);
        store->tickets().create_status({"done", "w1", "Resolved", 2, 3, 0, 0}, 0);
        // Answer within 30 minutes, resolve within 3 hours, warn 10 minutes ahead.
        store->tickets().create_sla_policy({"p1", "w1", "Fast", 1, 30, 180, 10, false}, 0);
    }
    void reopen() {
        // The old store is closed before the same directory is opened again, so nothing held in
        // its memory can carry over.
        store.reset();
        store = open_sqlite_storage(dir.path(), 2);
    }
    std::string ticket(const char* id, int64_t at) {
        new_ticket t;
        t.id = id;
        t.workspace_id = "w1";
        t.title = std::string("Ticket ") + id;
        t.priority = 1;
        t.created_by = "u1";
        store->tickets().create_ticket(t, at, {});
        return id;
    }
    int watch(int64_t now) { return store->tickets().record_sla_crossings(now, tickets::sla_event); }
    // "TYPE ticket clock" for every event of the workspace, oldest first.
    std::vector<std::string> told() {
        std::vector<std::string> out;
        for (const auto& e : store->events().events_after("w1", 0, 1000)) {
            auto d = nlohmann::json::parse(e.data);
            // A field the event lacks becomes an empty string but its space stays, so a message
            // event reads "NEW_MESSAGE a " with a blank at the end.
            out.push_back(e.type + " " + d.value("ticket_id", "") + " " + d.value("breach_type", ""));
        }
        return out;
    }
};

TEST(sla_watch, each_crossing_is_told_once_across_a_reopen) {
    fixture f;
    EXPECT_EQ(f.watch(start), 0) << "the first look only starts the watch";
    f.ticket("a", start + 10);
    EXPECT_EQ(f.watch(start + 10), 0) << "the second of the creation is looked at once it has passed";
    EXPECT_EQ(f.watch(start + 60), 0);
    // Response warning at +20 min, response due at +30 min.
    EXPECT_EQ(f.watch(start + 10 + 20 * 60 + 1), 1);
    EXPECT_EQ(f.watch(start + 10 + 25 * 60), 0);
    f.reopen();
    EXPECT_EQ(f.watch(start + 10 + 25 * 60 + 5), 0) << "a restart does not repeat the warning";
    // Down over the due time: the breach is told after the restart, once.
    f.reopen();
    // The answer was due at start + 10 + 30 min, so this look is ten minutes late. The 3 hour
    // clock is still running, which leaves exactly one event to tell.
    EXPECT_EQ(f.watch(start + 10 + 40 * 60), 1);
    EXPECT_EQ(f.watch(start + 10 + 41 * 60), 0);
    std::vector<std::string> expected = {"SLA_NEARING a response", "SLA_BREACH a response"};
    EXPECT_EQ(f.told(), expected);
}

TEST(sla_watch, stopped_clocks_and_missed_warnings) {
    fixture f;
    f.watch(start);
    f.ticket("a", start + 1);
    f.ticket("b", start + 1);
    ticket_patch resolve;
    resolve.status_id = "done";
    // Resolved at start + 60, well before its warning would fall at start + 1201, so ticket a must
    // produce no event at all.
    f.store->tickets().update_ticket("w1", "a", resolve, "u1", start + 60, {});
    // Both warning and due time of b's response pass between two looks: only the breach is told.
    EXPECT_EQ(f.watch(start + 31 * 60 + 2), 1);
    std::vector<std::string> expected = {"SLA_BREACH b response"};
    EXPECT_EQ(f.told(), expected);
    auto events = f.store->events().events_after("w1", 0, 10);
    auto data = nlohmann::json::parse(events.at(0).data);
    // b was created at start + 1 and due at start + 1801. The look at start + 1862 is 61 seconds
    // late, told as one minute.
    EXPECT_EQ(data["minutes_left"], "1 min over");
    EXPECT_EQ(data["ticket_number"], "TKT-00002");
}

TEST(message_events, new_message_for_all_and_an_enquiry_when_the_customer_chases_an_unanswered_ticket) {
    fixture f;
    f.ticket("a", start);
    auto say = [&](const char* id, std::optional<std::string> user, std::optional<std::string> contact,
                   int64_t at) {
        new_message m;
        m.id = id;
        m.ticket_id = "a";
        m.sender_user_id = user;
        m.sender_contact_id = contact;
        m.sender_name = user ? "Ann Agent" : "Carla Customer";
        m.content = std::string("Message ") + id + std::string(200, '.');
        // The events are built from the message and go in through the same add_message call, not
        // through a separate one.
        f.store->tickets().add_message("w1", m, at, tickets::message_events(m, at));
    };
    say("m1", std::nullopt, "c1", start + 1);
    say("m2", std::nullopt, "c1", start + 60);  // a second line at once is no enquiry
    // Half an hour in and still no answer: this message yields two events, NEW_MESSAGE and then
    // CUSTOMER_ENQUIRY.
    say("m3", std::nullopt, "c1", start + 31 * 60);
    say("m4", "u1", std::nullopt, start + 32 * 60);
    // 58 minutes after the agent's reply, yet only NEW_MESSAGE is expected, because the ticket has
    // been answered by then.
    say("m5", std::nullopt, "c1", start + 90 * 60);
    std::vector<std::string> expected = {"NEW_MESSAGE a ",      "NEW_MESSAGE a ", "NEW_MESSAGE a ",
                                         "CUSTOMER_ENQUIRY a ", "NEW_MESSAGE a ", "NEW_MESSAGE a "};
    EXPECT_EQ(f.told(), expected);
    auto events = f.store->events().events_after("w1", 0, 10);
    auto first = nlohmann::json::parse(events.at(0).data);
    EXPECT_EQ(first["sender_name"], "Carla Customer");
    EXPECT_TRUE(first["sender_id"].is_null());
    EXPECT_EQ(first["ticket_number"], "TKT-00001");
    // The content is "Message m1" plus 200 dots, 210 characters, so the preview has to be cut.
    EXPECT_EQ(first["preview"].get<std::string>().size(), 120u);
    // Index 4 belongs to m4, the fourth message, because m3 took both index 2 and index 3.
    auto reply = nlohmann::json::parse(events.at(4).data);
    EXPECT_EQ(reply["sender_id"], "u1");
}

}  // namespace
}  // namespace quelt
