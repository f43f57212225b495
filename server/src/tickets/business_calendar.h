#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace date {
class time_zone;
}

namespace quelt::tickets {

// One weekly opening: day 0 is Sunday; minutes count from local midnight, end exclusive.
struct opening {
    int day = 1;
    int start_minute = 9 * 60;
    int end_minute = 17 * 60;
};

// The hours in which SLA clocks run, in one time zone. Local openings are turned into instants day
// by day through the zone, so a DST change shortens or lengthens only the day it happens on.
class business_calendar {
public:
    // Fails with a message when the zone is unknown or the openings are malformed.
    static std::shared_ptr<const business_calendar> make(const std::string& zone,
                                                         std::vector<opening> openings, std::string& error);
    // From the stored text ({"time_zone", "business_hours"}); null when it does not read.
    static std::shared_ptr<const business_calendar> from_text(const std::string& text);

    // The instant at which `minutes` of open time have passed since `from` (seconds since the epoch).
    int64_t add_minutes(int64_t from, int64_t minutes) const;
    // Open seconds in [from, to).
    int64_t open_seconds(int64_t from, int64_t to) const;

    const std::string& zone_name() const { return m_zone_name; }
    const std::vector<opening>& openings() const { return m_openings; }
    nlohmann::json hours_json() const;
    // What from_text reads back.
    std::string text() const;

private:
    business_calendar() = default;
    // Open intervals of the local day `day` (days since the epoch, local), as instants.
    void day_intervals(int64_t day, std::vector<std::pair<int64_t, int64_t>>& out) const;
    int64_t local_day_of(int64_t instant) const;

    std::string m_zone_name;
    const date::time_zone* m_zone = nullptr;
    std::vector<opening> m_openings;
};

// Monday to Friday, 09:00 to 17:00.
std::vector<opening> default_openings();
// {"day", "start": "HH:MM", "end": "HH:MM"} entries; an error message on malformed input.
std::optional<std::vector<opening>> read_openings(const nlohmann::json& value, std::string& error);

// The calendar of stored settings; what does not read falls back to the defaults (UTC, Mon-Fri 9-17).
std::shared_ptr<const business_calendar> calendar_or_default(const std::string& zone,
                                                             const std::string& hours_text);

}  // namespace quelt::tickets
