/*
 * Serves the dashboard as one JSON answer, kept briefly per member. A request first looks in the
 * cache under the current change count; on a miss, fresh_dashboard gathers the figures, active
 * clocks and recent tickets, and reports how long the result holds. The same clock rows feed both
 * the decision report and that expiry, so the answer lapses when one of its SLA counts would
 * change. Day and month boundaries here are in UTC, not in the workspace's time zone.
 */
#include <cmath>
#include <ctime>

#include "app/answer_cache.h"
#include "insights/access.h"
#include "insights/decision_report.h"
#include "insights/report_rows.h"
#include "insights/routes.h"

namespace quelt::insights {
namespace {

using nlohmann::json;

constexpr int months_shown = 6;
constexpr int recent_count = 50;
// Time-driven figures (ages, minutes over) are at most this many seconds old; data changes and SLA
// state changes are seen at once.
constexpr int64_t longest_kept = 5;

std::tm utc(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// `month` counts from 0, as in std::tm, while `day` counts from 1; the result is that day's
// midnight.
int64_t utc_seconds(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    return static_cast<int64_t>(timegm(&tm));
}

// Starts of the last `count` calendar months (UTC), oldest first, with their "Mon YYYY" labels.
std::vector<std::pair<int64_t, std::string>> recent_months(int64_t now, int count) {
    auto tm = utc(now);
    std::vector<std::pair<int64_t, std::string>> out;
    for (int back = count - 1; back >= 0; --back) {
        int month = tm.tm_mon - back, year = tm.tm_year + 1900;
        // Borrows from the year when counting back passes January. In February 2025 (tm_mon 1)
        // with back = 5, month is -4, which becomes 8 of 2024 and is labelled "Sep 2024".
        while (month < 0) {
            month += 12;
            --year;
        }
        int64_t start = utc_seconds(year, month, 1);
        char label[16];
        auto mtm = utc(start);
        std::strftime(label, sizeof label, "%b %Y", &mtm);
        out.emplace_back(start, label);
    }
    return out;
}

json recent_tickets(context& ctx, int64_t now) {
    auto page = ctx.svc.store.tickets().list_tickets(ctx.workspace->id, ctx.user->user_id, ticket_query{}, 1,
                                                     recent_count, now);
    auto out = json::array();
    for (const auto& t : page.items) {
        auto row = ticket_summary(t);
        row.erase("requester_name");
        out.push_back(std::move(row));
    }
    return out;
}

http::response fresh_dashboard(context& ctx, int64_t now, int64_t& valid_until) {
    auto today = utc(now);
    int64_t day_start = utc_seconds(today.tm_year + 1900, today.tm_mon, today.tm_mday);
    auto months = recent_months(now, months_shown);
    std::vector<int64_t> starts;
    // The order matters: f.monthly is read below by the same index as months, so the starts must
    // stay oldest first.
    for (const auto& m : months) starts.push_back(m.first);

    auto& store = ctx.svc.store.tickets();
    auto f = store.figures(ctx.workspace->id, ctx.user->user_id, now, day_start, starts);
    auto monthly = json::array();
    for (size_t i = 0; i < months.size(); ++i)
        monthly.push_back({{"month", months[i].second}, {"count", f.monthly[i]}});

    bool whole = sees_whole_workspace(ctx);
    // A member without the wider view passes their own id here, and the same flag makes
    // decision_report leave by_agent empty.
    auto clocks =
        store.active_clocks(ctx.workspace->id, whole ? std::nullopt : std::optional(ctx.user->user_id));
    // A percentage with one decimal: 1 resolved of 3 assigned gives 333.3, rounded to 333, then
    // 33.3. With nothing assigned it is 0 rather than a division by zero.
    double rate = f.my_total_assigned ? std::round(1000.0 * f.my_resolved / f.my_total_assigned) / 10.0 : 0.0;
    json data = {
        {"stats",
         {{"total", f.total},
          {"open", f.open},
          {"pending", f.pending},
          {"closed", f.closed},
          {"agents", f.agents},
          {"contacts", f.contacts},
          {"customers", f.customers}}},
        {"my_work", {{"assigned_to_me", f.assigned_to_me}, {"unread", f.assigned_unread}}},
        {"summary",
         {{"my_tickets", f.my_tickets}, {"today_created", f.today_created}, {"unread_tickets", f.unread}}},
        {"need_attention", {{"high_priority", f.high_priority}, {"sla_nearing_breach", f.sla_nearing}}},
        {"monthly_stats", monthly},
        {"my_performance",
         {{"resolved_today", f.resolved_today},
          {"avg_response_minutes",
           f.avg_response_minutes ? json(std::round(*f.avg_response_minutes * 10) / 10) : json(0)},
          {"completion_rate", rate}}},
        {"recent_tickets", recent_tickets(ctx, now)},
        {"decision", decision_report(clocks, whole, now)}};
    // Can only shorten the default lifetime. With now = 1000 and a running clock due at 1002, the
    // breach shows at 1003, so the answer ends there and not at 1005.
    valid_until = next_clock_change(clocks, now, now + longest_kept);
    return http::json_response(200, {{"success", true}, {"data", data}});
}

// Reading every active ticket's clocks on each request made this the slowest route; the answer is
// kept per member until storage changes, a clock passes a target, or a few seconds pass.
http::response dashboard(context& ctx) {
    // One cache for all requests, so the key has to carry everything that makes two members'
    // answers differ.
    static answer_cache kept;
    int64_t now = ctx.now();
    // Read before computing: a write landing meanwhile moves the count and retires this answer.
    uint64_t changes = ctx.svc.change_count();
    // The last part separates the two scopes: a member who gains or loses the workspace view gets
    // a new key at once, not an answer built for the old scope.
    std::string key =
        ctx.workspace->id + '/' + ctx.user->user_id + '/' + (sees_whole_workspace(ctx) ? "w" : "p");
    if (auto answer = kept.find(key, changes, now)) return std::move(*answer);
    int64_t until = now + longest_kept;
    auto answer = fresh_dashboard(ctx, now, until);
    kept.keep(key, changes, now, until, answer);
    return answer;
}

}  // namespace

void register_routes(router& r) {
    // This permission opens the route; insights reading is checked separately and only widens what
    // the answer covers.
    r.get("/api/dashboard", need("dashboard", "read"), dashboard);
    register_period_routes(r);
}

}  // namespace quelt::insights
