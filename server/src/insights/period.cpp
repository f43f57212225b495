/*
 * Turns a named range or a pair of dates into a list of calendar days in a given time zone. Both
 * entry points reduce their input to a first and a last local day, and days_between then produces
 * the dates, labels and boundaries in UTC seconds. There is one boundary more than there are days:
 * 7 days give 8. Bad input comes back as a 400 error, whereas an unknown zone falls back to UTC.
 */
#include "insights/period.h"

#include <date/tz.h>

#include <chrono>
#include <regex>

namespace quelt::insights {
namespace {

using namespace std::chrono;

const date::time_zone* zone_or_utc(const std::string& zone) {
    try {
        // Throws for a name the zone database does not know.
        return date::locate_zone(zone);
    } catch (const std::exception&) {
        return date::locate_zone("UTC");
    }
}

std::optional<date::local_days> parse_day(const std::string& text) {
    static const std::regex shape(R"(\d{4}-\d{2}-\d{2})");
    // The fixed shape is what makes the substr positions and the stoi calls below valid; ok() then
    // rejects dates such as 2025-02-30.
    if (!std::regex_match(text, shape)) return std::nullopt;
    date::year_month_day ymd{date::year{std::stoi(text.substr(0, 4))},
                             date::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                             date::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
    if (!ymd.ok()) return std::nullopt;
    return date::local_days{ymd};
}

// A midnight that a DST change skips starts its day at the first instant that exists.
int64_t start_of(const date::time_zone* tz, date::local_days day) {
    auto info = tz->get_info(date::local_seconds{day.time_since_epoch()});
    if (info.result == date::local_info::nonexistent) return info.first.end.time_since_epoch().count();
    // When clocks go back over midnight, that local time occurs twice; the first occurrence starts
    // the day.
    return tz->to_sys(date::local_seconds{day.time_since_epoch()}, date::choose::earliest)
        .time_since_epoch()
        .count();
}

period days_between(const date::time_zone* tz, date::local_days first, date::local_days last) {
    period p;
    // Steps by calendar day and converts each midnight separately, because a day with a DST change
    // lasts 23 or 25 hours in many zones.
    for (auto d = first; d <= last; d += date::days{1}) {
        p.iso_dates.push_back(date::format("%F", d));
        p.labels.push_back(date::format("%b %d", d));
        p.bounds.push_back(start_of(tz, d));
    }
    p.bounds.push_back(start_of(tz, last + date::days{1}));
    return p;
}

http::http_error bad(std::string message) { return {400, std::move(message)}; }

}  // namespace

http::outcome<period> period_of_range(const std::optional<std::string>& range, const std::string& zone,
                                      int64_t now) {
    std::string r = range.value_or("30d");
    // An absent range means 30 days, while an unrecognised one yields 0 and is refused.
    int days = r == "7d" ? 7 : r == "30d" ? 30 : r == "90d" ? 90 : 0;
    if (!days) return bad("range must be one of 7d, 30d, 90d");
    auto tz = zone_or_utc(zone);
    auto local = tz->to_local(sys_seconds{seconds{now}});
    auto today = date::floor<date::days>(local);
    // Today counts as one of the days, hence the minus one: 7d on 10 March runs from 4 to 10
    // March.
    return days_between(tz, today - date::days{days - 1}, today);
}

http::outcome<period> period_of_window(const std::optional<std::string>& from,
                                       const std::optional<std::string>& to, const std::string& zone) {
    if (!from || !to) return bad("from and to are required");
    auto first = parse_day(*from), last = parse_day(*to);
    if (!first) return bad("from is not a date (year-month-day): " + *from);
    if (!last) return bad("to is not a date (year-month-day): " + *to);
    if (*first > *last) return bad("from must not be after to");
    // Both ends are included, so equal dates make a period of one day.
    if ((*last - *first).count() + 1 > max_period_days)
        return bad("a period spans at most " + std::to_string(max_period_days) + " days");
    return days_between(zone_or_utc(zone), *first, *last);
}

}  // namespace quelt::insights
