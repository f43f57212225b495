/*
 * Holds the streamed contact list to the bytes that a JSON document of the same page would give. A
 * reference answer is built from the store's own page of contacts, and both are compared for
 * several filters and pages over names that are hard to escape.
 */
#include "directory/contact_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage/storage.h"
#include "temp_dir.h"
#include "tickets/wire_values.h"

namespace quelt {
namespace {

// The list as a document, the way the answer was built before it was streamed.
std::string document_answer(contact_store& store, const std::string& workspace_id,
                            const std::vector<int>& types, const paging& p) {
    auto found = store.list_contacts(workspace_id, types, p.page, p.limit);
    auto items = nlohmann::json::array();
    for (const auto& c : found.items) {
        // The order of the keys here does not matter: nlohmann::json keeps object keys sorted, so
        // the streamed answer has to write its fields alphabetically to match. A contact without a
        // parent gets null, not a missing key.
        items.push_back({{"id", c.id},
                         {"type", c.type},
                         {"code", c.code},
                         {"name", c.name},
                         {"display_name", c.display_name},
                         {"email", c.email},
                         {"phone", c.phone},
                         {"parent_id", c.parent_id ? nlohmann::json(*c.parent_id) : nlohmann::json()},
                         {"first_name", c.first_name},
                         {"last_name", c.last_name},
                         {"company_name", c.company_name},
                         {"entry_status", c.entry_status},
                         {"created_by", c.created_by},
                         {"created_at", tickets::iso_time(c.created_at)},
                         {"logo_url", ""}});
    }
    return http::json_response(200, list_envelope(std::move(items), p, found.total)).body;
}

TEST(contact_list, streams_the_same_bytes_as_the_document_for_every_page_and_filter) {
    testing::temp_dir dir;
    auto store = open_sqlite_storage(dir.path(), 2);
    store->auth().create_user({"u1", "a@x.test", "a", "A", "B", "", "hash"}, 0);
    store->workspaces().create_workspace({"w1", "one", "One", "", "app", "u1"}, 0);
    store->workspaces().create_workspace({"w2", "two", "Two", "", "app", "u1"}, 0);
    auto& contacts = store->contacts();
    // Quotes here, and the backslash, tab and control character in CON-2, each need a JSON escape,
    // while the letters in CON-1 are valid UTF-8 beyond ASCII.
    contacts.create_contact({"org-1", "w1", 1, "CUS-1", "Acme \"Quoted\"", "Acme", "a@acme.test", "", {}}, 0);
    contacts.create_contact({"c-1", "w1", 0, "CON-1", "Zoë Ångström", "Zoë", "z@x.test", "+1", "org-1"}, 0);
    contacts.create_contact({"c-2", "w1", 0, "CON-2", "Back\\slash\ttab", "\x01", "", "", "org-1"}, 0);
    // Neither text is valid UTF-8: \xC3 opens a two-byte sequence that the space breaks off, and
    // \xED\xA0\x80 encodes a surrogate. nlohmann's dump throws on such bytes unless told to
    // replace or ignore them, so the stream must treat them just as json_response does.
    contacts.create_contact({"c-3", "w1", 0, "CON-3", "Broken \xC3 byte", "\xED\xA0\x80", "e", "p", {}}, 0);
    contacts.create_contact({"s-1", "w1", 2, "SUP-1", "Supplies", "Supplies", "s@x.test", "+2", {}}, 0);
    // Has the same code as c-1 but lives in w2. It would show up as a sixth item if the workspace
    // filter failed.
    contacts.create_contact({"o-1", "w2", 0, "CON-1", "Other workspace", "Other", "", "", {}}, 0);

    struct row {
        std::vector<int> types;
        paging p;
        size_t items;
    };
    // w1 holds three contacts of type 0 and one each of types 1 and 2. An empty type list means no
    // filter, page 2 of three contacts at two a page has one left, and a page past the end is
    // empty.
    const row rows[] = {
        {{}, {1, 20}, 5}, {{0}, {1, 2}, 2}, {{0}, {2, 2}, 1}, {{1, 2}, {1, 20}, 2}, {{0, 1, 2}, {9, 5}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("types " + ::testing::PrintToString(r.types) + " page " + std::to_string(r.p.page));
        auto answer = directory::contact_list_response(contacts, "w1", r.types, r.p);
        EXPECT_EQ(answer.body, document_answer(contacts, "w1", r.types, r.p));
        EXPECT_EQ(answer.header("Content-Type"), "application/json");
        // Counted apart from the comparison, because both answers read the same store and would
        // agree on a wrong page.
        EXPECT_EQ(nlohmann::json::parse(answer.body)["data"]["items"].size(), r.items);
    }
}

}  // namespace
}  // namespace quelt
