/*
 * Checks that contacts are found again instead of being created twice, by mobile number and by the
 * external id of an import. Two of the tests call the store from several threads at once, so the
 * lookup and the insert must act as one step. Threads write only to their own slots, and results
 * are read after all of them have joined.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "storage/storage.h"
#include "temp_dir.h"

namespace quelt {
namespace {

// Reduces a number to its digits, so that +44 7700 900123 and 447700900123 compare equal.
std::string sqlite_digits(const std::string& number) {
    std::string out;
    for (char ch : number) {
        if (ch >= '0' && ch <= '9') out.push_back(ch);
    }
    return out;
}

struct directory_fixture : ::testing::Test {
    // Must stay above store: members are initialised in this order, and the store's initialiser
    // calls dir.path().
    testing::temp_dir dir;
    std::unique_ptr<storage> store = open_sqlite_storage(dir.path(), 8);
    void SetUp() override {
        store->auth().create_user({"u1", "a@x.test", "a", "A", "B", "", "hash"}, 0);
        store->workspaces().create_workspace({"w1", "one", "One", "", "app", "u1"}, 0);
        store->workspaces().create_workspace({"w2", "two", "Two", "", "app", "u1"}, 0);
    }
};

TEST_F(directory_fixture, one_mobile_number_makes_one_contact_however_many_deliveries_race) {
    auto& contacts = store->contacts();
    std::vector<std::string> ids(8);
    // int and not bool, because vector<bool> packs its elements into shared words and threads
    // writing neighbouring flags would race.
    std::vector<int> created(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The same number, formatted differently by each delivery.
        threads.emplace_back([&, i] {
            auto found = contacts.find_or_create_by_mobile("w1", i % 2 ? "+44 7700 900123" : "447700900123",
                                                           "Caller", 100);
            ids[i] = found.record.id;
            created[i] = found.created;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
    // Exactly one caller may be told that it created the contact, or work done once per new
    // contact would be repeated.
    EXPECT_EQ(std::count(created.begin(), created.end(), 1), 1);
    auto record = contacts.find_contact("w1", ids[0]);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "Caller");
    // Kept as the first delivery wrote it.
    EXPECT_EQ(sqlite_digits(record->phones.at(0).number), "447700900123");
    // Another workspace's contacts are its own.
    auto other = contacts.find_or_create_by_mobile("w2", "+44 7700 900123", "", 100);
    EXPECT_TRUE(other.created);
    EXPECT_NE(other.record.id, ids[0]);
    // With an empty name, the number is used as the name, spelled as it was given.
    EXPECT_EQ(other.record.name, "+44 7700 900123");
}

TEST_F(directory_fixture, a_number_already_on_a_contact_finds_that_contact) {
    contact_record r{"c1", "w1", 0, "", "Known", "Known", "", "", std::nullopt};
    r.phones.push_back(
        {"d019d7f3-c5ae-4d85-8ed1-223a6087ffea", std::nullopt, std::nullopt, "+1 (555) 010-0200", true});
    ASSERT_TRUE(store->contacts().add_contact(r, 10).record);
    // Matches the stored +1 (555) 010-0200 by its digits, although the two strings differ.
    auto found = store->contacts().find_or_create_by_mobile("w1", "15550100200", "Someone else", 20);
    EXPECT_FALSE(found.created);
    EXPECT_EQ(found.record.id, "c1");
}

TEST_F(directory_fixture, imports_find_their_records_again_by_external_id) {
    std::vector<contact_record> batch(3);
    for (int i = 0; i < 3; ++i) {
        batch[i].type = 1;
        batch[i].name = batch[i].display_name = batch[i].company_name = "Firm " + std::to_string(i);
        batch[i].external_id = "erp-" + std::to_string(i);
    }
    std::vector<std::thread> threads;
    std::vector<import_figures> figures(4);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back(
            [&, t] { figures[t] = store->contacts().import_contacts("w1", "erp", batch, 5); });
    }
    for (auto& t : threads) t.join();
    int64_t made = 0;
    for (const auto& f : figures) made += f.created;
    // All four threads import the same three records, so the created counts must add up to 3
    // however the work is split between them.
    EXPECT_EQ(made, 3);
    // The reported figures could be right while duplicates were stored, so the rows are counted as
    // well.
    EXPECT_EQ(store->contacts().list_contacts("w1", {1}, 1, 50).total, 3);
}

}  // namespace
}  // namespace quelt
