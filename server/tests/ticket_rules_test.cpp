/*
 * Checks the ticket rules that depend on time: the state of a target clock, the reading and
 * writing of ISO times, and the report that sums up late tickets. The clock and time tests are
 * tables of inputs and expected results. The report tests build rows through a helper and read the
 * resulting JSON. Times go in as seconds, while the clock answers in minutes.
 */
#include <gtest/gtest.h>

#include "insights/decision_report.h"
#include "tickets/sla_clock.h"
#include "tickets/wire_values.h"

namespace {

using quelt::tickets::clock_state;

// The inputs due, stopped and now are in seconds; elapsed, target and over are in minutes. An
// absent due means no target, and an absent stopped means the clock still runs.
struct clock_case {
    const char* name;
    std::optional<int64_t> due;
    std::optional<int64_t> stopped;
    int64_t now;
    const char* status;
    int64_t elapsed, target, over;
};

// A clock started at 0 with a one-hour target (due at 3600 s).
TEST(sla_clock, states) {
    // The due second itself is still in time. At 3601 the elapsed time rounds down to 60 minutes
    // while the overrun rounds up to 1, so a breach does not show as zero minutes late. Once
    // stopped, the clock ignores now: 7200 gives 120 elapsed and 60 over, whatever 99999 says.
    const clock_case cases[] = {
        {"no target", std::nullopt, std::nullopt, 600, "na", 10, 0, 0},
        {"running", 3600, std::nullopt, 1800, "running", 30, 60, 0},
        {"running at the due second", 3600, std::nullopt, 3600, "running", 60, 60, 0},
        {"one second late", 3600, std::nullopt, 3601, "breached", 60, 60, 1},
        {"running late", 3600, std::nullopt, 9000, "breached", 150, 60, 90},
        {"stopped in time", 3600, 1200, 99999, "met", 20, 60, 0},
        {"stopped late", 3600, 7200, 99999, "breached", 120, 60, 60},
        {"stopped without target", std::nullopt, 1200, 99999, "na", 20, 0, 0},
    };
    for (const auto& c : cases) {
        auto clock = clock_state(0, c.due, c.stopped, c.now);
        EXPECT_EQ(clock.status, c.status) << c.name;
        EXPECT_EQ(clock.elapsed_minutes, c.elapsed) << c.name;
        EXPECT_EQ(clock.target_minutes, c.target) << c.name;
        EXPECT_EQ(clock.over_by_minutes, c.over) << c.name;
    }
}

TEST(wire_values, iso_times) {
    using quelt::tickets::parse_iso_time;
    // A bare date means midnight UTC, and 05:04:56 adds 18296 seconds to it. Fractions are
    // dropped, and 07:04:56+02:00 is the same instant as 05:04:56Z. Offsets need their colon, and
    // month 13 or hour 25 is refused and not rolled over.
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"1970-01-01", 0},
        {"2026-12-31", 1798675200},
        {"2026-12-31T05:04:56Z", 1798693496},
        {"2026-12-31T05:04:56.123Z", 1798693496},
        {"2026-12-31T07:04:56+02:00", 1798693496},
        {"2026-12-31T05:04", 1798693440},
        {"2026-13-01", std::nullopt},
        {"2026-12-31T25:00", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-12-31Tnoon", std::nullopt},
        {"2026-12-31T05:04:56+0200", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(parse_iso_time(text), seconds) << text;
    EXPECT_EQ(quelt::tickets::iso_time(1798693496), "2026-12-31T05:04:56Z");
}

// The agent string serves as both id and name, and the resolution target falls one day after the
// response target.
quelt::clock_row row(const char* id, int status, std::optional<std::string> agent, int64_t created,
                     int64_t due, std::optional<int64_t> responded = std::nullopt) {
    quelt::clock_row r;
    r.id = id;
    r.ticket_number = std::string("TKT-") + id;
    r.system_status = status;
    r.assigned_agent_id = agent;
    r.assigned_agent_name = agent;
    r.created_at = created;
    r.response_due_at = due;
    r.resolution_due_at = due + 86400;
    r.responded_at = responded;
    return r;
}

TEST(decision_report, explains_each_breach_once) {
    const int64_t now = 100000;
    std::vector<quelt::clock_row> active = {
        row("1", 0, std::nullopt, 0, 3600),                     // unassigned, breached
        row("2", 0, std::string("ann"), 1000, 4600),            // no first response, breached
        row("3", 2, std::string("ann"), 2000, 5600, 2100),      // waiting on the customer, resolution late
        row("4", 1, std::string("bob"), now - 60, now + 1800),  // running, nearing
    };
    // The helper would have set 92000, which is also before now; 9000 makes ticket 3 late by 91000
    // seconds. Its reply at 2100 beat the 5600 target, so only the resolution is late.
    active[2].resolution_due_at = 9000;
    auto r = quelt::insights::decision_report(active, true, now);
    EXPECT_EQ(r["active"], 4);
    EXPECT_EQ(r["open"], 2);
    EXPECT_EQ(r["unassigned"], 1);
    EXPECT_EQ(r["sla_breached"], 3);
    EXPECT_EQ(r["sla_nearing"], 1);
    EXPECT_EQ(r["oldest_open"]["id"], "1");
    // Tickets 1 and 2 have missed both of their targets, yet the counts must add up to the 3 late
    // tickets, so each ticket falls under one reason.
    int64_t explained = 0;
    for (const auto& reason : r["reasons"]) explained += reason["count"].get<int64_t>();
    EXPECT_EQ(explained, 3);
    // The unassigned ticket gets no entry of its own, which leaves ann and bob.
    ASSERT_EQ(r["by_agent"].size(), 2u);
    EXPECT_EQ(r["by_agent"][0]["agent_id"], "ann");
    EXPECT_EQ(r["by_agent"][0]["breached"], 2);
    // Ticket 1 is 96400 seconds past its response target, ahead of 95400 for ticket 2.
    EXPECT_EQ(r["worst"][0]["id"], "1");
    // The second argument controls the breakdown by agent; when false the list is there but empty.
    EXPECT_EQ(quelt::insights::decision_report(active, false, now)["by_agent"].size(), 0u);
}

TEST(decision_report, nothing_active) {
    auto r = quelt::insights::decision_report({}, true, 0);
    EXPECT_TRUE(r["oldest_open"].is_null());
    EXPECT_EQ(r["highlights"], nlohmann::json::array({"Nothing is over its target."}));
}

}  // namespace
