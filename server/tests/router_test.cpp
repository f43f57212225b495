/*
 * Exercises route lookup and the URL parsing beneath it. The routing tests build a fresh table
 * from one helper, cut a path into decoded segments and hand those to the lookup together with a
 * method. The result carries a matched value, the captured parameters and, for a wrong method, the
 * methods that would have worked. The last test covers form and path decoding without a table.
 */
#include "http/router.h"

#include <gtest/gtest.h>

#include "http/url.h"

namespace quelt::http {
namespace {

// The literal "search" is added after the {ticket_id} pattern that also fits it, so a lookup that
// took the first match in order of insertion would answer "ticket". The "assignable" and "agent"
// pair comes in the opposite order.
route_table<std::string> sample_table() {
    route_table<std::string> t;
    t.add("GET", "/api/tickets/{ticket_id}", "ticket");
    t.add("GET", "/api/tickets/search", "search");
    t.add("PUT", "/api/tickets/{ticket_id}", "update");
    t.add("GET", "/api/roles/{wid}/{role_id}", "role");
    t.add("GET", "/api/organizations/{wid}/agent/assignable", "assignable");
    t.add("GET", "/api/organizations/{wid}/agent/{agent_id}", "agent");
    return t;
}

TEST(route_table, picks_the_most_specific_route_and_extracts_parameters) {
    struct row {
        const char* method;
        const char* path;
        const char* expected;  // nullptr: no route
        route_params params;
    };
    // One trailing slash is ignored, yet "/api/tickets//" does not yield a ticket with an empty
    // id. The %2F row shows that a path is split before it is decoded: "r%2F2" stays one segment
    // and becomes "r/2".
    const row rows[] = {
        {"GET", "/api/tickets/search", "search", {}},
        {"GET", "/api/tickets/42", "ticket", {{"ticket_id", "42"}}},
        {"PUT", "/api/tickets/42", "update", {{"ticket_id", "42"}}},
        {"GET", "/api/tickets/42/", "ticket", {{"ticket_id", "42"}}},
        {"GET", "/api/roles/w1/r%2F2", "role", {{"wid", "w1"}, {"role_id", "r/2"}}},
        {"GET", "/api/organizations/w1/agent/assignable", "assignable", {{"wid", "w1"}}},
        {"GET", "/api/organizations/w1/agent/a7", "agent", {{"wid", "w1"}, {"agent_id", "a7"}}},
        {"GET", "/api/tickets", nullptr, {}},
        {"GET", "/api/tickets//", nullptr, {}},
        {"GET", "/api/tickets/42/extra", nullptr, {}},
    };
    auto table = sample_table();
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.method) + " " + r.path);
        auto segments = split_path(r.path);
        ASSERT_TRUE(segments);
        auto found = table.find(r.method, *segments);
        if (!r.expected) {
            EXPECT_EQ(found.value, nullptr);
            continue;
        }
        ASSERT_NE(found.value, nullptr);
        EXPECT_EQ(*found.value, r.expected);
        EXPECT_EQ(found.params, r.params);
    }
}

TEST(route_table, reports_the_methods_of_a_path_that_matched_for_another_method) {
    auto table = sample_table();
    // The segment "9" fits the {ticket_id} routes for GET and PUT but not the literal "search", so
    // just those two methods come back.
    auto found = table.find("DELETE", *split_path("/api/tickets/9"));
    EXPECT_EQ(found.value, nullptr);
    EXPECT_EQ(found.allowed_methods, (std::vector<std::string>{"GET", "PUT"}));
}

TEST(url, form_decoding_rejects_broken_escapes_and_keeps_repeated_keys) {
    // Plus becomes a space and %26 an ampersand that does not split the pair, giving "a b&c".
    auto form = parse_form("types=0&types=1&q=a+b%26c&empty=");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->count("types"), 2u);
    EXPECT_EQ(form->find("q")->second, "a b&c");
    EXPECT_EQ(form->find("empty")->second, "");
    EXPECT_FALSE(parse_form("a=%zz"));
    EXPECT_FALSE(parse_form("a=%4"));
    EXPECT_FALSE(split_path("/api/%G0"));
}

}  // namespace
}  // namespace quelt::http
