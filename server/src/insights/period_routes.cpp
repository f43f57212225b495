/*
 * Builds the JSON reports on tickets, agents, participants and SLA compliance over a span of
 * calendar days. A handler first turns the query string into a period and returns the refusal if
 * that fails; it then asks the ticket store for figures within the period's bounds and shapes them
 * into rows. The three ticket routes differ in how they get the period and share ticket_report.
 * Day i is bounds[i] up to bounds[i + 1], and the labels and ISO dates use the same index, so
 * figures by day are matched to them by position.
 */
#include <algorithm>
#include <cmath>

#include "app/paging.h"
#include "insights/access.h"
#include "insights/period.h"
#include "insights/report_rows.h"
#include "insights/routes.h"
#include "storage/storage.h"
#include "team/team_filter.h"
#include "tickets/wire_values.h"

namespace quelt::insights {
namespace {

using nlohmann::json;

// The period's tickets are listed newest first up to this many; the counts cover them all.
constexpr int listed_tickets = 500;
// The SLA report asks for breaches twice, so this caps the response list and the resolution list
// separately.
constexpr int listed_breaches = 20;

std::string zone_of(context& ctx) {
    return ctx.svc.store.workflow().ticket_settings(ctx.workspace->id).time_zone;
}

json listed(context& ctx, const period& p) {
    ticket_query q;
    q.created_after = p.from();
    // until() is the first instant after the last day. Taking one off keeps a ticket created
    // exactly then out of the list, in step with the half-open days.
    q.created_before = p.until() - 1;
    auto page = ctx.svc.store.tickets().list_tickets(ctx.workspace->id, ctx.user->user_id, q, 1,
                                                     listed_tickets, ctx.now());
    auto out = json::array();
    for (const auto& t : page.items) out.push_back(ticket_summary(t));
    return out;
}

json ticket_report(context& ctx, const period& p) {
    // Three days come with four bounds. The loop uses the row number as an index into labels and
    // iso_dates without checking it, so the store must return no more rows than the period has
    // days.
    auto days = ctx.svc.store.tickets().created_by_day(ctx.workspace->id, p.bounds);
    int64_t open = 0, resolved = 0, closed = 0;
    auto trend = json::array();
    for (size_t i = 0; i < days.size(); ++i) {
        open += days[i].open;
        resolved += days[i].resolved;
        closed += days[i].closed;
        trend.push_back({{"date", p.labels[i]},
                         {"iso_date", p.iso_dates[i]},
                         {"open", days[i].open},
                         {"closed", days[i].closed},
                         {"pending", days[i].resolved}});
    }
    // "pending" is the Resolved category: the screen links that card to resolved tickets.
    return {{"total", open + resolved + closed},
            {"open", open},
            {"closed", closed},
            {"pending", resolved},
            {"trend", trend},
            {"tickets", listed(ctx, p)},
            {"from", p.iso_dates.front()},
            {"to", p.iso_dates.back()}};
}

http::response answer(json data) {
    return http::json_response(200, {{"success", true}, {"data", std::move(data)}});
}

http::response tickets_for_range(context& ctx) {
    auto p = period_of_range(ctx.req.query_value("range"), zone_of(ctx), ctx.now());
    if (!p) return p.to_response();
    return answer(ticket_report(ctx, *p));
}

http::response tickets_for_window(context& ctx) {
    auto p = period_of_window(ctx.req.query_value("from"), ctx.req.query_value("to"), zone_of(ctx));
    if (!p) return p.to_response();
    return answer(ticket_report(ctx, *p));
}

http::response tickets_for_day(context& ctx) {
    auto date = ctx.req.query_value("date");
    if (!date) return http::error_response(400, "date is required");
    // One date serves as both ends, which gives a period of a single day. A missing date is
    // refused above, so the caller is told about the parameter this route takes.
    auto p = period_of_window(date, date, zone_of(ctx));
    if (!p) return p.to_response();
    auto data = ticket_report(ctx, *p);
    data["date"] = *date;
    return answer(std::move(data));
}

// Percent of decided targets that were met; null while none is decided.
json percent(int64_t met, int64_t missed) {
    if (met + missed == 0) return nullptr;
    // Scaling by 1000 before rounding and dividing by 10 afterwards keeps one decimal: 2 met and 1
    // missed give 666.67, then 667, then 66.7.
    return std::round(1000.0 * static_cast<double>(met) / static_cast<double>(met + missed)) / 10.0;
}

// Shows the two largest units and drops the remainder: 90061 seconds are 1501 minutes, 25 hours
// and 1 day, shown as "1d 1h".
std::string late_text(int64_t seconds) {
    int64_t minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    if (days > 0) return std::to_string(days) + "d " + std::to_string(hours % 24) + "h";
    if (hours > 0) return std::to_string(hours) + "h " + std::to_string(minutes % 60) + "m";
    // A breach of less than a minute reads "1m", since "0m" would look like no breach.
    return std::to_string(std::max<int64_t>(minutes, 1)) + "m";
}

// The resolution flag selects which of the two targets is examined. A missing agent name becomes
// "Unassigned", and the assigned field tells that case apart without comparing text.
json breaches(context& ctx, const period& p, bool resolution) {
    auto out = json::array();
    for (const auto& b : ctx.svc.store.tickets().sla_breaches(ctx.workspace->id, p.from(), p.until(),
                                                              ctx.now(), resolution, listed_breaches)) {
        out.push_back({{"ticket", b.ticket_number},
                       {"agent", b.agent_name.value_or("Unassigned")},
                       {"policy", b.policy_name},
                       {"breached_by", late_text(b.late_seconds)},
                       {"late_seconds", b.late_seconds},
                       {"assigned", b.agent_name.has_value()}});
    }
    return out;
}

// A window is also accepted, as by the other reports: the screen asks by range.
http::response sla(context& ctx) {
    auto p = requested_period(ctx);
    if (!p) return p.to_response();
    auto response = json::array(), resolution = json::array();
    // Each store row carries the counts for both targets, so the two arrays hold the same names in
    // the same order.
    for (const auto& c :
         ctx.svc.store.tickets().sla_compliance(ctx.workspace->id, p->from(), p->until(), ctx.now())) {
        response.push_back({{"name", c.name}, {"compliance", percent(c.response_met, c.response_missed)}});
        resolution.push_back(
            {{"name", c.name}, {"compliance", percent(c.resolution_met, c.resolution_missed)}});
    }
    return answer({{"compliance", response},
                   {"resolution_compliance", resolution},
                   {"breaches", breaches(ctx, *p, false)},
                   {"resolution_breaches", breaches(ctx, *p, true)}});
}

// Average in hours with two decimals: 10000 seconds over 3 tickets give 92.59, rounded to 93, then
// 0.93. A count of zero gives null, so missing data is not read as an instant answer and nothing
// is divided by zero.
json hours(int64_t seconds, int64_t count) {
    if (count == 0) return nullptr;
    return std::round(100.0 * static_cast<double>(seconds) / static_cast<double>(count) / 3600.0) / 100.0;
}

// Half resolution compliance, 30 % response compliance, 20 % resolved share; a part without data
// leaves the others to carry the score instead of counting as zero.
double score_of(const agent_period_row& a) {
    // Past this return the resolved share has a non-zero base, so at least one weight is added and
    // the final division cannot be by zero.
    if (a.assigned == 0) return 0;
    struct part {
        double weight;
        int64_t good, all;
    } parts[] = {{0.5, a.resolution_met, a.resolution_met + a.resolution_missed},
                 {0.3, a.response_met, a.response_met + a.response_missed},
                 {0.2, a.resolved, a.assigned}};
    double sum = 0, weights = 0;
    for (const auto& p : parts) {
        if (p.all == 0) continue;
        sum += p.weight * 100.0 * static_cast<double>(p.good) / static_cast<double>(p.all);
        weights += p.weight;
    }
    // Dividing by the weights in use brings the score back to a 0 to 100 scale. With 3 resolution
    // targets met and 1 missed, no response data and 2 of 4 tickets resolved, the sum is 37.5 + 10
    // = 47.5 over 0.7, which gives 67.9.
    return std::round(10.0 * sum / weights) / 10.0;
}

http::outcome<period> agent_period(context& ctx) { return requested_period(ctx); }

http::response agents(context& ctx) {
    auto team = team::requested_team(ctx);
    if (!team) return team.to_response();
    auto p = agent_period(ctx);
    if (!p) return p.to_response();
    auto rows = ctx.svc.store.tickets().agent_figures(ctx.workspace->id, p->from(), p->until(), ctx.now());
    // A team's view ranks its members among themselves.
    std::vector<std::pair<double, const agent_period_row*>> ranked;
    // An empty optional inside team means no team filter, and then all agents are kept. The
    // pointers lead into rows, so rows must stay alive and unchanged until the output is built.
    for (const auto& a : rows)
        if (!*team || (*team)->count(a.agent_id)) ranked.emplace_back(score_of(a), &a);
    std::sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) {
        // An agent with work can also score 0, so having tickets is compared before the score.
        // Ties then fall to the resolved count and last to the name.
        if ((x.second->assigned > 0) != (y.second->assigned > 0)) return x.second->assigned > 0;
        if (x.first != y.first) return x.first > y.first;
        if (x.second->resolved != y.second->resolved) return x.second->resolved > y.second->resolved;
        return x.second->name < y.second->name;
    });
    auto out = json::array();
    // Ranks are places in the sorted list: two agents with the same score still get 1 and 2, not 1
    // and 1.
    int rank = 0;
    for (const auto& [score, a] : ranked) {
        out.push_back({{"agent_id", a->agent_id},
                       {"name", a->name},
                       {"rank", ++rank},
                       {"assigned", a->assigned},
                       {"resolved", a->resolved},
                       {"open", a->assigned - a->resolved},
                       {"breached_now", a->breached_now},
                       {"first_response_hours", hours(a->response_seconds, a->responded)},
                       {"resolution_hours", hours(a->resolution_seconds, a->finished)},
                       {"response_compliance", percent(a->response_met, a->response_missed)},
                       {"resolution_compliance", percent(a->resolution_met, a->resolution_missed)},
                       {"score", score}});
    }
    return answer({{"agents", out}, {"from", p->iso_dates.front()}, {"to", p->iso_dates.back()}});
}

constexpr int top_participants = 10;
constexpr int listed_people = 200;
constexpr size_t longest_search = 100;

const char* type_name(int type) { return type == 2 ? "Agent" : "Requester"; }

json iso_or_null(std::optional<int64_t> at) { return at ? json(tickets::iso_time(*at)) : json(); }

// The report's page of who took part where, asked for by `page`; the insights tab leaves it out.
http::outcome<json> report_part(context& ctx, const period& p) {
    auto paged = read_paging(ctx.req, 20);
    if (!paged) return paged.error();
    participant_report_query q{p.from(),     p.until(),
                               std::nullopt, ctx.req.query_value("search").value_or(""),
                               paged->page,  paged->limit};
    // An empty type parameter counts as not given and leaves q.type unset. Otherwise the text must
    // be exactly 0 or 2, so no other number reaches the store.
    if (auto type = ctx.req.query_value("type"); type && !type->empty()) {
        if (*type != "0" && *type != "2")
            return http::http_error{400, "type must be 0 (requesters) or 2 (agents)"};
        q.type = *type == "2" ? 2 : 0;
    }
    if (q.search.size() > longest_search)
        return http::http_error{400, "search must be at most 100 characters"};
    auto r = ctx.svc.store.tickets().participant_rows(ctx.workspace->id, q, listed_people);
    auto rows = json::array(), people = json::array(), breakdown = json::array();
    for (const auto& x : r.rows) {
        rows.push_back({{"ticket_number", x.ticket_number},
                        {"ticket_title", x.ticket_title},
                        {"system_status", x.system_status},
                        {"ticket_status", x.ticket_status},
                        {"user_id", x.user_id},
                        {"user_name", x.user_name},
                        {"user_email", x.user_email},
                        {"type", x.type},
                        {"type_name", type_name(x.type)},
                        {"joined_at", tickets::iso_time(x.joined_at)},
                        {"last_read_at", iso_or_null(x.last_read_at)}});
    }
    for (const auto& x : r.people) {
        people.push_back({{"user_id", x.user_id},
                          {"user_name", x.name},
                          {"user_email", x.email},
                          {"type", x.type},
                          {"type_name", type_name(x.type)},
                          {"open_count", x.open},
                          {"pending_count", x.pending},
                          {"closed_count", x.closed},
                          {"ticket_count", x.tickets}});
    }
    for (const auto& x : r.breakdown) {
        breakdown.push_back({{"ticket_number", x.ticket_number},
                             {"ticket_title", x.ticket_title},
                             {"agent_count", x.agents},
                             {"requester_count", x.requesters},
                             {"total_count", x.agents + x.requesters}});
    }
    // Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3 pages. No rows would give 0, which
    // is raised to 1. The limit must not be zero.
    int64_t pages = std::max<int64_t>(1, (r.row_total + paged->limit - 1) / paged->limit);
    return json{{"ticket_rows", rows},        {"user_history", people}, {"breakdown", breakdown},
                {"page", paged->page},        {"limit", paged->limit},  {"total_pages", pages},
                {"ticket_total", r.row_total}};
}

http::response participants(context& ctx) {
    auto p = agent_period(ctx);
    if (!p) return p.to_response();
    json report = json::object();
    // The paged part comes first, so a bad page, type or search is refused before the figures are
    // fetched. Without page, report stays an empty object.
    if (ctx.req.query_value("page")) {
        auto part = report_part(ctx, *p);
        if (!part) return part.to_response();
        report = std::move(*part);
    }
    auto f = ctx.svc.store.tickets().participant_figures(ctx.workspace->id, p->bounds, top_participants);
    auto trend = json::array();
    // Returning is what remains of the active after the new ones: 12 active with 5 new leave 7.
    // This relies on the store counting the new within the active.
    for (size_t i = 0; i < f.days.size(); ++i) {
        trend.push_back({{"date", p->labels[i]},
                         {"iso_date", p->iso_dates[i]},
                         {"active", f.days[i].active},
                         {"new", f.days[i].fresh},
                         {"returning", f.days[i].active - f.days[i].fresh}});
    }
    auto top = json::array();
    for (const auto& t : f.top) {
        top.push_back({{"user_name", t.name},
                       {"user_email", t.email},
                       {"type", t.type},
                       {"ticket_count", t.tickets},
                       {"open_count", t.open},
                       {"pending_count", t.pending},
                       {"closed_count", t.closed}});
    }
    json data = {{"total", f.people},
                 {"active", f.active},
                 {"new_count", f.fresh},
                 {"agent_count", f.agents},
                 {"requester_count", f.requesters},
                 {"open_tickets", f.open},
                 {"pending_tickets", f.pending},
                 {"closed_tickets", f.closed},
                 {"total_tickets", f.open + f.pending + f.closed},
                 {"trend", trend},
                 {"top_participants", top},
                 {"from", p->iso_dates.front()},
                 {"to", p->iso_dates.back()}};
    // update replaces equal keys, so the names used in report_part must stay apart from those
    // above; ticket_total there and total_tickets here are different figures. An empty report
    // changes nothing.
    data.update(report);
    return answer(std::move(data));
}

}  // namespace

// The handlers read ctx.workspace without checking it, so it must be set by the time they run. A
// report added here needs the same permission guard in front of its handler.
void register_period_routes(router& r) {
    r.get("/api/insights/tickets", need("insights", "read"), tickets_for_range);
    r.get("/api/insights/tickets/day", need("insights", "read"), tickets_for_day);
    r.get("/api/insights/tickets/range", need("insights", "read"), tickets_for_window);
    r.get("/api/insights/agents", need("insights", "read"), agents);
    r.get("/api/insights/participants", need("insights", "read"), participants);
    r.get("/api/insights/sla", need("insights", "read"), sla);
}

}  // namespace quelt::insights
