/*
 * Turns the clock rows of active tickets into a report on SLA state, and works out when that
 * report goes stale. Each row gets a response clock and a resolution clock for the same `now`; one
 * pass then fills the counters, the tallies by agent and the list of breached tickets, which are
 * sorted and written as JSON. next_clock_change reads the same rows for the next moment a count
 * can shift, so callers should give both functions the same rows and `now`. Nothing is kept
 * between calls.
 */
#include "insights/decision_report.h"

#include <algorithm>
#include <map>

#include "tickets/sla_clock.h"

namespace quelt::insights {
namespace {

using nlohmann::json;

// reason_of returns positions in the table of these, so reordering or inserting entries means
// changing its return values too.
struct reason {
    const char* key;
    const char* label;
    const char* hint;
    const char* filter;
};

// In order of precedence: a breached ticket is explained by the first that fits.
constexpr reason reasons[] = {
    {"unassigned", "Nobody assigned", "Breached tickets that no agent has taken", "New"},
    {"no_first_response", "No first response", "The customer is still waiting for a first answer", "Open"},
    {"waiting_customer", "Waiting on the customer", "The clock ran out while the customer was to answer",
     "WaitingCustomer"},
    {"slow_resolution", "Resolution overdue", "Work started but the resolution target passed", "Pending"},
};

// Points into the caller's rows instead of copying them, so those rows must outlive it.
struct assessed {
    const clock_row* row;
    tickets::sla_clock response;
    tickets::sla_clock resolution;
    bool breached() const { return response.status == "breached" || resolution.status == "breached"; }
    // `window` is in minutes. With a target of 240 and 185 elapsed, 55 remain and a window of 60
    // matches; at 179 elapsed, 61 remain and it does not.
    bool nearing(int64_t window) const {
        auto soon = [&](const tickets::sla_clock& c) {
            return c.running() && c.target_minutes - c.elapsed_minutes <= window;
        };
        return soon(response) || soon(resolution);
    }
    // The worse of the two overruns, not their sum.
    int64_t over_by() const { return std::max(response.over_by_minutes, resolution.over_by_minutes); }
};

// Expects a breached ticket. One answered late fails the second test because responded_at is set;
// if it is assigned and its system_status is not 2, it ends as slow resolution, even when only the
// response clock breached.
size_t reason_of(const assessed& a) {
    if (!a.row->assigned_agent_id) return 0;
    if (a.response.status == "breached" && !a.row->responded_at) return 1;
    if (a.row->system_status == 2) return 2;
    return 3;
}

std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

json highlights(int64_t breached, int64_t nearing, int64_t unassigned, const clock_row* oldest, int64_t now) {
    auto out = json::array();
    if (breached > 0) out.push_back(plural(breached, "ticket is", "tickets are") + " over an SLA target.");
    if (nearing > 0)
        out.push_back(plural(nearing, "ticket breaches", "tickets breach") + " within the hour.");
    if (unassigned > 0)
        out.push_back(plural(unassigned, "active ticket has", "active tickets have") + " no agent.");
    if (oldest) {
        // Integer division drops the part hour: 7,100 seconds reads as "1 hour". The age_hours
        // field of the report keeps the fraction.
        out.push_back("The oldest open ticket, " + oldest->ticket_number + ", has waited " +
                      plural((now - oldest->created_at) / 3600, "hour", "hours") + ".");
    }
    if (out.empty()) out.push_back("Nothing is over its target.");
    return out;
}

}  // namespace

json decision_report(const std::vector<clock_row>& active, bool organization_scope, int64_t now) {
    std::vector<assessed> all;
    for (const auto& row : active) {
        // Takes the address of the row, so the loop variable must stay a reference; a copy would
        // leave the pointer dangling after the iteration.
        all.push_back({&row, tickets::clock_state(row.created_at, row.response_due_at, row.responded_at, now),
                       tickets::clock_state(row.created_at, row.resolution_due_at, row.resolved_at, now)});
    }
    int64_t open = 0, unassigned = 0, breached = 0, response_breached = 0, resolution_breached = 0,
            nearing = 0;
    int64_t reason_counts[std::size(reasons)] = {};
    const clock_row* oldest = nullptr;
    struct agent_tally {
        std::string name;
        int64_t breached = 0, active = 0;
    };
    std::map<std::string, agent_tally> agents;
    // Points into `all`, which must not grow from here on.
    std::vector<const assessed*> over;
    for (const auto& a : all) {
        const auto& r = *a.row;
        if (r.system_status == 0) {
            ++open;
            // The strict comparison keeps the earlier row when two tickets were created in the
            // same second.
            if (!oldest || r.created_at < oldest->created_at) oldest = &r;
        }
        if (!r.assigned_agent_id) ++unassigned;
        // A ticket with both clocks breached adds to both of these counters but once to
        // `breached`, so the two can sum to more than sla_breached.
        response_breached += a.response.status == "breached";
        resolution_breached += a.resolution.status == "breached";
        // Looks at either clock, so a ticket already over its response target can also count here
        // through its resolution clock.
        if (a.nearing(60)) ++nearing;
        if (r.assigned_agent_id) {
            auto& tally = agents[*r.assigned_agent_id];
            tally.name = r.assigned_agent_name.value_or("");
            ++tally.active;
            tally.breached += a.breached();
        }
        if (!a.breached()) continue;
        ++breached;
        // Exactly one reason per breached ticket, so the reason counts add up to sla_breached.
        ++reason_counts[reason_of(a)];
        over.push_back(&a);
    }

    auto reason_list = json::array();
    for (size_t i = 0; i < std::size(reasons); ++i) {
        if (reason_counts[i] == 0) continue;
        reason_list.push_back({{"key", reasons[i].key},
                               {"count", reason_counts[i]},
                               {"label", reasons[i].label},
                               {"hint", reasons[i].hint},
                               {"filter", reasons[i].filter}});
    }
    // A stable sort, so reasons with equal counts stay in order of precedence.
    std::stable_sort(reason_list.begin(), reason_list.end(), [](const json& a, const json& b) {
        return a["count"].get<int64_t>() > b["count"].get<int64_t>();
    });

    auto by_agent = json::array();
    if (organization_scope) {
        std::vector<std::pair<std::string, agent_tally>> sorted(agents.begin(), agents.end());
        // The operands are swapped to sort downwards, by breached and then by active: (2, 5) comes
        // before (2, 3), and that before (1, 9). Full ties keep the map's order by agent id.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return std::tie(b.second.breached, b.second.active) <
                   std::tie(a.second.breached, a.second.active);
        });
        for (const auto& [id, t] : sorted) {
            by_agent.push_back(
                {{"agent_id", id}, {"agent_name", t.name}, {"breached", t.breached}, {"active", t.active}});
        }
    }

    // Tickets with equal overruns stay in the order of the input rows, which decides who makes the
    // five listed below.
    std::stable_sort(over.begin(), over.end(),
                     [](const assessed* a, const assessed* b) { return a->over_by() > b->over_by(); });
    auto worst = json::array();
    for (size_t i = 0; i < over.size() && i < 5; ++i) {
        const auto& r = *over[i]->row;
        worst.push_back({{"id", r.id},
                         {"ticket_number", r.ticket_number},
                         {"title", r.title},
                         {"agent_name", r.assigned_agent_name ? json(*r.assigned_agent_name) : json()},
                         {"over_by_minutes", over[i]->over_by()}});
    }

    // Stays JSON null when no ticket has system_status 0; tickets in other states do not count
    // towards the oldest.
    json oldest_open;
    if (oldest) {
        oldest_open = {{"id", oldest->id},
                       {"ticket_number", oldest->ticket_number},
                       {"age_hours", static_cast<double>(now - oldest->created_at) / 3600.0}};
    }
    return {{"scope", organization_scope ? "organization" : "participant"},
            {"active", static_cast<int64_t>(all.size())},
            {"open", open},
            {"unassigned", unassigned},
            {"sla_breached", breached},
            {"response_breached", response_breached},
            {"resolution_breached", resolution_breached},
            {"sla_nearing", nearing},
            {"oldest_open", oldest_open},
            {"reasons", reason_list},
            {"by_agent", by_agent},
            {"highlights", highlights(breached, nearing, unassigned, oldest, now)},
            {"worst", worst}};
}

int64_t next_clock_change(const std::vector<clock_row>& active, int64_t now, int64_t limit) {
    int64_t next = limit;
    auto consider = [&](std::optional<int64_t> due, std::optional<int64_t> stopped) {
        // A clock with no target, or one that has stopped, cannot change a count any more.
        if (!due || stopped) return;
        // Nearing starts an hour before the target, counted in whole minutes: a minute early is safe.
        for (int64_t at : {*due - 3660, *due + 1}) {
            // Moments already past are skipped, since the report at `now` reflects them. With now
            // = 10000 and limit = 10005, a target at 13662 gives 10002 and wins, while one at
            // 13700 gives 10040 and leaves the limit.
            if (at > now && at < next) next = at;
        }
    };
    for (const auto& r : active) {
        consider(r.response_due_at, r.responded_at);
        consider(r.resolution_due_at, r.resolved_at);
    }
    return next;
}

}  // namespace quelt::insights
