/*
 * Checks opening hours counted in a real time zone, the ticket clocks built on them, and the
 * reading of hours from JSON. Instants are written in UTC while openings are in local time, so the
 * expected figures depend on the Berlin offset of that date.
 */
#include "tickets/business_calendar.h"

#include <gtest/gtest.h>

#include "tickets/sla_clock.h"
#include "tickets/wire_values.h"

namespace {

using namespace quelt::tickets;

// Only for literals known to parse, because the result is dereferenced without a check.
int64_t at(const char* iso) { return *parse_iso_time(iso); }

std::shared_ptr<const business_calendar> berlin(std::vector<opening> openings) {
    std::string error;
    auto c = business_calendar::make("Europe/Berlin", std::move(openings), error);
    EXPECT_TRUE(c) << error;
    return c;
}

// 2026-03-29 is the Sunday summer time starts: 02:00-03:00 local does not exist.
TEST(business_calendar, an_opening_across_the_skipped_hour_is_one_hour_shorter) {
    // An opening is a weekday with 0 for Sunday, then start and end in minutes after midnight:
    // here Sunday 01:00 to 04:00. That is three hours on the ordinary Sunday, 22 March, and two on
    // the 29th.
    auto c = berlin({{0, 60, 240}});
    EXPECT_EQ(c->open_seconds(at("2026-03-28T00:00:00Z"), at("2026-03-30T00:00:00Z")), 2 * 3600);
    EXPECT_EQ(c->open_seconds(at("2026-03-21T00:00:00Z"), at("2026-03-23T00:00:00Z")), 3 * 3600);
    // 01:00 CET is 00:00Z; two open hours later it is 04:00 CEST = 02:00Z.
    EXPECT_EQ(c->add_minutes(at("2026-03-28T12:00:00Z"), 120), at("2026-03-29T02:00:00Z"));
}

// 2026-10-25: 02:00-03:00 local happens twice.
TEST(business_calendar, an_opening_across_the_repeated_hour_is_one_hour_longer) {
    // 01:00 CEST is 23:00Z on Saturday and 04:00 CET is 03:00Z on Sunday, four hours later.
    auto c = berlin({{0, 60, 240}});
    EXPECT_EQ(c->open_seconds(at("2026-10-24T00:00:00Z"), at("2026-10-26T00:00:00Z")), 4 * 3600);
}

TEST(business_calendar, clocks_count_open_minutes_only) {
    auto c = berlin(default_openings());
    // Friday 16:00 local to Monday 10:00 local: two open hours.
    auto clock = clock_state(at("2026-03-06T15:00:00Z"), at("2026-03-09T09:00:00Z"), std::nullopt,
                             at("2026-03-09T08:00:00Z"), c.get());
    // The current time is Monday 09:00 local, so 60 of the 120 open minutes have passed and the
    // closed weekend added none.
    EXPECT_EQ(clock.status, "running");
    EXPECT_EQ(clock.elapsed_minutes, 60);
    EXPECT_EQ(clock.target_minutes, 120);
    auto late = clock_state(at("2026-03-06T15:00:00Z"), at("2026-03-09T09:00:00Z"), std::nullopt,
                            at("2026-03-09T09:30:00Z"), c.get());
    EXPECT_EQ(late.status, "breached");
    EXPECT_EQ(late.over_by_minutes, 30);
}

TEST(business_calendar, malformed_hours_and_zones_are_refused) {
    std::string error;
    EXPECT_FALSE(business_calendar::make("Nowhere/Atlantis", default_openings(), error));
    // In turn: no openings at all, an hour without its leading zero, an opening of no length,
    // times past the end of the day, and an object where a list is needed.
    for (const char* text : {R"([])", R"([{"day":1,"start":"9:00","end":"17:00"}])",
                             R"([{"day":1,"start":"10:00","end":"10:00"}])",
                             R"([{"day":1,"start":"24:30","end":"25:00"}])", R"({"day":1})"}) {
        EXPECT_FALSE(read_openings(nlohmann::json::parse(text), error)) << text;
    }
    // 24:00 is accepted as an end, so an opening can reach midnight without spilling into the next
    // day.
    auto whole_day =
        read_openings(nlohmann::json::parse(R"([{"day":3,"start":"00:00","end":"24:00"}])"), error);
    ASSERT_TRUE(whole_day);
    EXPECT_EQ((*whole_day)[0].end_minute, 24 * 60);
}

}  // namespace
