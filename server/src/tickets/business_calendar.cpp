/*
 * Computes deadlines and elapsed open time against weekly opening hours in a named time zone. JSON
 * hours are checked and sorted by read_openings, joined with the zone by make into a shared const
 * calendar, and expanded one local day at a time by day_intervals, which both time calculations
 * walk. make stores the list in the order it gets, and add_minutes needs the openings of one day
 * ascending and free of overlaps, so callers of make must supply them that way. The cache in
 * from_text is the only shared state that changes, and its mutex guards it.
 */
#include "tickets/business_calendar.h"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace quelt::tickets {
namespace {

using namespace std::chrono;

// Targets longer than this many days of searching are treated as never reached within the span.
constexpr int64_t max_search_days = 3 * 366;

// Takes exactly five characters and returns minutes since midnight: "09:30" gives 9 * 60 + 30 =
// 570. "24:00" is accepted as 1440 so that an opening can run to the end of its day, while "24:01"
// and "9:30" are refused.
std::optional<int> read_clock_time(const nlohmann::json& v) {
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() != 5 || s[2] != ':') return std::nullopt;
    for (int i : {0, 1, 3, 4}) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    }
    int h = (s[0] - '0') * 10 + (s[1] - '0');
    int m = (s[3] - '0') * 10 + (s[4] - '0');
    if (m > 59 || h > 24 || (h == 24 && m != 0)) return std::nullopt;
    return h * 60 + m;
}

std::string clock_text(int minutes) {
    char out[8];
    std::snprintf(out, sizeof out, "%02d:%02d", minutes / 60, minutes % 60);
    return out;
}

// Rounds down where plain division rounds towards zero. For one second before the epoch, -1 /
// 86400 is 0 and the correction makes it -1, so the instant lands on the previous day and not on
// day 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::vector<opening> default_openings() {
    std::vector<opening> out;
    for (int d = 1; d <= 5; ++d) out.push_back({d, 9 * 60, 17 * 60});
    return out;
}

std::optional<std::vector<opening>> read_openings(const nlohmann::json& value, std::string& error) {
    if (!value.is_array() || value.empty() || value.size() > 28) {
        error = "business_hours must be a list of 1 to 28 openings";
        return std::nullopt;
    }
    std::vector<opening> out;
    for (const auto& item : value) {
        if (!item.is_object() || !item.contains("day") || !item["day"].is_number_integer()) {
            error = "each opening needs a day from 0 (Sunday) to 6";
            return std::nullopt;
        }
        int day = item["day"].get<int>();
        // A missing start or end turns into JSON null, which read_clock_time refuses, so it ends
        // in the same error as a badly written time.
        auto start = read_clock_time(item.value("start", nlohmann::json()));
        auto end = read_clock_time(item.value("end", nlohmann::json()));
        if (day < 0 || day > 6) {
            error = "each opening needs a day from 0 (Sunday) to 6";
            return std::nullopt;
        }
        if (!start || !end || *start >= *end) {
            error = "each opening needs start and end as HH:MM with start before end";
            return std::nullopt;
        }
        out.push_back({day, *start, *end});
    }
    // Sorting brings overlapping openings next to each other, so comparing neighbours below is
    // enough to find them.
    std::sort(out.begin(), out.end(), [](const opening& a, const opening& b) {
        return a.day != b.day ? a.day < b.day : a.start_minute < b.start_minute;
    });
    for (size_t i = 1; i < out.size(); ++i) {
        // Touching openings pass: for 09:00-12:00 and 12:00-17:00 the test is 720 < 720, which is
        // false.
        if (out[i].day == out[i - 1].day && out[i].start_minute < out[i - 1].end_minute) {
            error = "openings of one day must not overlap";
            return std::nullopt;
        }
    }
    return out;
}

std::shared_ptr<const business_calendar> business_calendar::make(const std::string& zone,
                                                                 std::vector<opening> openings,
                                                                 std::string& error) {
    const date::time_zone* tz = nullptr;
    try {
        tz = date::locate_zone(zone);
    } catch (const std::exception&) {
        error = "Unknown time zone: " + zone;
        return nullptr;
    }
    if (openings.empty()) {
        error = "business_hours must hold at least one opening";
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<business_calendar> c(new business_calendar());
    c->m_zone_name = zone;
    c->m_zone = tz;
    c->m_openings = std::move(openings);
    return c;
}

std::shared_ptr<const business_calendar> business_calendar::from_text(const std::string& text) {
    // Tickets carry the same few texts over and over; parse each once.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const business_calendar>> cache;
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(text); it != cache.end()) return it->second;
    }
    // Parsing happens outside the lock so that it does not hold up other threads. Two threads may
    // parse the same new text at once; emplace then keeps the first entry and the later caller
    // uses its own equal calendar.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("time_zone") || !doc["time_zone"].is_string()) return nullptr;
    std::string error;
    auto openings = read_openings(doc.value("business_hours", nlohmann::json()), error);
    if (!openings) return nullptr;
    auto made = make(doc["time_zone"].get<std::string>(), std::move(*openings), error);
    std::lock_guard lock(mutex);
    // Emptying the whole map bounds its size. Calendars still in use survive through their
    // shared_ptr.
    if (cache.size() > 1000) cache.clear();
    cache.emplace(text, made);
    return made;
}

nlohmann::json business_calendar::hours_json() const {
    auto out = nlohmann::json::array();
    for (const auto& o : m_openings) {
        out.push_back(
            {{"day", o.day}, {"start", clock_text(o.start_minute)}, {"end", clock_text(o.end_minute)}});
    }
    return out;
}

std::string business_calendar::text() const {
    return nlohmann::json{{"time_zone", m_zone_name}, {"business_hours", hours_json()}}.dump();
}

std::shared_ptr<const business_calendar> calendar_or_default(const std::string& zone,
                                                             const std::string& hours_text) {
    std::string error;
    auto openings = read_openings(nlohmann::json::parse(hours_text, nullptr, false), error);
    // Unreadable hours are replaced while the zone is kept. An unknown zone makes this call return
    // null, and the next line then drops the given hours along with the zone.
    auto made = business_calendar::make(zone, openings ? std::move(*openings) : default_openings(), error);
    return made ? made : business_calendar::make("UTC", default_openings(), error);
}

int64_t business_calendar::local_day_of(int64_t instant) const {
    auto local = m_zone->to_local(sys_seconds{seconds{instant}});
    return floor_div(local.time_since_epoch().count(), 86400);
}

void business_calendar::day_intervals(int64_t day, std::vector<std::pair<int64_t, int64_t>>& out) const {
    out.clear();
    // 1970-01-01 was a Thursday.
    int weekday = static_cast<int>(((day % 7) + 7 + 4) % 7);
    for (const auto& o : m_openings) {
        if (o.day != weekday) continue;
        auto at = [&](int minute) {
            date::local_seconds local{seconds{day * 86400 + int64_t{minute} * 60}};
            // A local time skipped by a DST change maps to the moment of the change; a repeated
            // one to its first occurrence.
            auto info = m_zone->get_info(local);
            // With clocks jumping from 02:00 to 03:00, an opening of 01:00-02:30 closes at the
            // jump, after one hour.
            if (info.result == date::local_info::nonexistent)
                return info.second.begin.time_since_epoch().count();
            return m_zone->to_sys(local, date::choose::earliest).time_since_epoch().count();
        };
        int64_t open = at(o.start_minute), close = at(o.end_minute);
        // An opening that lies wholly inside a skipped hour has both ends mapped to the same
        // instant and is left out here.
        if (close > open) out.emplace_back(open, close);
    }
}

int64_t business_calendar::open_seconds(int64_t from, int64_t to) const {
    if (to <= from) return 0;
    // The extra day on each side only widens the search; the clamp to from and to below discards
    // what lies outside.
    int64_t first = local_day_of(from) - 1, last = local_day_of(to) + 1;
    // Bounds the loop for very long spans: 1098 * 10 = 10980 days, about 30 years, are counted
    // from the first day.
    if (last - first > max_search_days * 10) last = first + max_search_days * 10;
    int64_t total = 0;
    std::vector<std::pair<int64_t, int64_t>> intervals;
    for (int64_t d = first; d <= last; ++d) {
        day_intervals(d, intervals);
        for (auto [open, close] : intervals) {
            int64_t a = std::max(open, from), b = std::min(close, to);
            if (b > a) total += b - a;
        }
    }
    return total;
}

int64_t business_calendar::add_minutes(int64_t from, int64_t minutes) const {
    int64_t left = std::max<int64_t>(0, minutes) * 60;
    std::vector<std::pair<int64_t, int64_t>> intervals;
    int64_t day = local_day_of(from) - 1;
    for (int64_t n = 0; n < max_search_days; ++n, ++day) {
        day_intervals(day, intervals);
        for (auto [open, close] : intervals) {
            int64_t a = std::max(open, from);
            if (close <= a) continue;
            // The comparison includes equality, so a target used up exactly at closing time is
            // that closing time and not the next opening. With Monday to Friday 09:00-17:00, 60
            // minutes from Friday 16:30 use 30 minutes on Friday and end on Monday at 09:30. Zero
            // minutes from a closed moment give the next opening.
            if (close - a >= left) return a + left;
            left -= close - a;
        }
    }
    // When the search runs out of days, the minutes are added as plain elapsed time.
    return from + std::max<int64_t>(0, minutes) * 60;
}

}  // namespace quelt::tickets
