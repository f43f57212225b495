// Usage: tickets_bench_store DATA_DIR [COUNT]
// Seeds the demo data and COUNT more tickets (default 100000) into DATA_DIR, then prints the server
// time of a 50-item page for every filter type and for searches, each as a ratio to a ticket lookup
// by id in the same run, and the query plans of the list statements.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/services.h"
#include "auth/crypto.h"
#include "bulk_tickets.h"
#include "demo/seed.h"
#include "storage/sqlite/ticket_sql.h"
#include "tickets/list_query.h"

namespace {

using clock_type = std::chrono::steady_clock;

double median_ms(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = clock_type::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct named_query {
    std::string name;
    quelt::ticket_query query;
};

std::vector<named_query> queries() {
    std::vector<named_query> out;
    for (const char* wire :
         {"all", "open", "open_status", "new", "my_tickets", "participant_tickets", "unread", "recently",
          "pending", "high", "urgent", "resolved", "closed", "waiting_customer"}) {
        quelt::ticket_query q;
        q.kind = *quelt::tickets::kind_from_wire(wire);
        out.push_back({std::string("filter_type=") + wire, q});
    }
    quelt::ticket_query breached;
    breached.kind = quelt::ticket_list_kind::active;
    breached.sla_breached = true;
    out.push_back({"open + sla_breached", breached});
    quelt::ticket_query nearing = breached;
    nearing.sla_breached = false;
    nearing.sla_nearing_minutes = 60;
    out.push_back({"open + sla_nearing", nearing});
    for (const char* text : {"printer", "TKT-0420", "Счёт", "no such words anywhere"}) {
        quelt::ticket_query q;
        q.search = text;
        out.push_back({std::string("search q=") + text, q});
    }
    return out;
}

void print_plan(const std::filesystem::path& file, const std::string& title, const std::string& sql,
                const std::function<void(quelt::sqlite::statement&)>& bind) {
    quelt::sqlite::database db(file, 1);
    db.read([&](quelt::sqlite::connection& c) {
        auto s = c.prepare("EXPLAIN QUERY PLAN " + sql);
        bind(s);
        std::printf("  %s\n", title.c_str());
        while (s.step()) std::printf("    %s\n", s.text(3).c_str());
        return 0;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tickets_bench_store DATA_DIR [COUNT]\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    int count = argc > 2 ? std::stoi(argv[2]) : 100000;
    if (!quelt::crypto_init()) return 1;
    auto store = quelt::open_sqlite_storage(dir, 4);
    quelt::services svc{{}, *store, quelt::jwt_signer(quelt::random_bytes(32)), quelt::system_now};
    svc.config.app_id = "7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47";
    int64_t now = quelt::system_now();
    quelt::seed_demo(svc, argc > 3 ? argv[3] : "bench-password");
    auto ws = store->workspaces().find_workspace_by_nick("demo")->id;
    auto me = store->auth().find_user_by_login("admin@demo.test")->id;
    auto& tickets = store->tickets();
    // A data directory filled by an earlier run is measured as it is.
    bool filled = tickets.list_tickets(ws, me, {}, 1, 1, now).total >= count;
    auto seeding = filled ? 0.0 : median_ms(1, [&] { add_bulk_tickets(dir / "quelt.db", count, now); });
    auto sample = tickets.list_tickets(ws, me, {}, 1, 1, now).items.at(0).id;
    std::printf("tickets in the workspace: %lld (bulk insert %.0f ms)\n",
                static_cast<long long>(tickets.list_tickets(ws, me, {}, 1, 1, now).total), seeding);

    double baseline = median_ms(201, [&] { tickets.find_ticket(ws, sample, me); });
    std::printf("\nbaseline: one ticket by id   %8.3f ms\n\n%-34s %10s %8s %10s\n", baseline, "50-item page",
                "ms", "x base", "matches");
    for (const auto& [name, q] : queries()) {
        int64_t total = 0;
        double ms = median_ms(15, [&] { total = tickets.list_tickets(ws, me, q, 1, 50, now).total; });
        std::printf("%-34s %10.2f %8.1f %10lld\n", name.c_str(), ms, ms / baseline,
                    static_cast<long long>(total));
    }
    double counts = median_ms(9, [&] { tickets.count_tickets(ws, me, now); });
    std::printf("%-34s %10.2f %8.1f\n", "counts (all 14 kinds)", counts, counts / baseline);
    std::vector<int64_t> months;
    for (int i = 6; i > 0; --i) months.push_back(now - i * 30 * 86400);
    double figures = median_ms(9, [&] { tickets.figures(ws, me, now, now - 86400, months); });
    std::printf("%-34s %10.2f %8.1f\n", "dashboard figures", figures, figures / baseline);

    std::printf("\nquery plans\n");
    for (const auto& [name, q] : queries()) {
        if (name != "filter_type=all" && name != "filter_type=open_status" &&
            name != "filter_type=my_tickets" && name != "filter_type=unread" && name != "filter_type=new" &&
            name != "filter_type=pending" && name != "filter_type=participant_tickets" &&
            name != "open + sla_breached" && name != "open + sla_nearing" && name != "search q=printer")
            continue;
        auto filter = quelt::sqlite::ticket_where(ws, me, q, now);
        if (!filter.search_phrase.empty()) {
            print_plan(dir / "quelt.db", name + " (index matches)", quelt::sqlite::index_hits_sql(filter),
                       [&](auto& s) { quelt::sqlite::bind_hits(filter, s); });
            continue;
        }
        print_plan(dir / "quelt.db", name + " (page)", quelt::sqlite::page_sql(filter),
                   [&](auto& s) { filter.bind_page(s, me, 50, 0); });
        print_plan(dir / "quelt.db", name + " (count)", quelt::sqlite::count_sql(filter),
                   [&](auto& s) { filter.bind_count(s); });
    }
    return 0;
}
