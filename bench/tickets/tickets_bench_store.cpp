// Usage: tickets_bench_store DATA_DIR [COUNT]
// Seeds the demo data and COUNT more tickets (default 100000) into DATA_DIR, then prints the server
// time of a 50-item page for every filter type and for searches, each as a ratio to a ticket lookup
// by id in the same run, and the query plans of the list statements.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_store.h"
#include "bulk_tickets.h"
#include "storage/sqlite/ticket_sql.h"
#include "tickets/list_query.h"

namespace {

using quelt::bench::median_ms;
using quelt::bench::print_plan;

struct named_query {
    std::string name;
    quelt::ticket_query query;
};

// Called twice by main, once for timing and once for plans. The names are more than labels,
// because main chooses by name which plans to print.
std::vector<named_query> queries() {
    std::vector<named_query> out;
    for (const char* wire :
         {"all", "open", "open_status", "new", "my_tickets", "participant_tickets", "unread", "recently",
          "pending", "high", "urgent", "resolved", "closed", "waiting_customer"}) {
        quelt::ticket_query q;
        // The result is dereferenced unchecked, so each name in the list must be one that
        // kind_from_wire knows.
        q.kind = *quelt::tickets::kind_from_wire(wire);
        out.push_back({std::string("filter_type=") + wire, q});
    }
    quelt::ticket_query breached;
    breached.kind = quelt::ticket_list_kind::active;
    breached.sla_breached = true;
    out.push_back({"open + sla_breached", breached});
    // Starts as a copy to keep the active kind, then clears the breached flag so that the two
    // deadline filters are measured apart.
    quelt::ticket_query nearing = breached;
    nearing.sla_breached = false;
    nearing.sla_nearing_minutes = 60;
    out.push_back({"open + sla_nearing", nearing});
    // These keep the default kind and set just the text. Two are words that the bulk titles use,
    // one of them in Cyrillic; TKT-0420 is the beginning of labels such as TKT-04200 to TKT-04209;
    // the last is meant to find nothing.
    for (const char* text : {"printer", "TKT-0420", "Счёт", "no such words anywhere"}) {
        quelt::ticket_query q;
        q.search = text;
        out.push_back({std::string("search q=") + text, q});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tickets_bench_store DATA_DIR [COUNT]\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    int count = argc > 2 ? std::stoi(argv[2]) : 100000;
    quelt::bench::seeded_store seeded(dir, argc > 3 ? argv[3] : "bench-password");
    // Read once and passed to every call, so that filters depending on the time see the same
    // moment in the timings and in the plans.
    int64_t now = quelt::system_now();
    const auto& ws = seeded.workspace_id();
    // Lists such as my_tickets and unread depend on who asks, so all measurements run as this one
    // user.
    auto me = seeded.store().auth().find_user_by_login("admin@demo.test")->id;
    auto& tickets = seeded.store().tickets();
    // A data directory filled by an earlier run is measured as it is.
    bool filled = tickets.list_tickets(ws, me, {}, 1, 1, now).total >= count;
    // A single run, because each call adds COUNT more tickets. It writes through its own handle on
    // the store's file, and 0.0 stands for a skipped insert.
    auto seeding = filled ? 0.0 : median_ms(1, [&] { add_bulk_tickets(seeded.db_file(), count, now); });
    // Taken after the insert, so the baseline looks up a ticket in the filled table; at() throws
    // if the list is empty.
    auto sample = tickets.list_tickets(ws, me, {}, 1, 1, now).items.at(0).id;
    std::printf("tickets in the workspace: %lld (bulk insert %.0f ms)\n",
                static_cast<long long>(tickets.list_tickets(ws, me, {}, 1, 1, now).total), seeding);

    // One lookup is short, so it is repeated 201 times; the median then divides every time printed
    // below.
    double baseline = median_ms(201, [&] { tickets.find_ticket(ws, sample, me); });
    std::printf("\nbaseline: one ticket by id   %8.3f ms\n\n%-34s %10s %8s %10s\n", baseline, "50-item page",
                "ms", "x base", "matches");
    for (const auto& [name, q] : queries()) {
        int64_t total = 0;
        // The measured call returns the page together with the total, so the time covers both
        // parts that the plans below show as separate statements.
        double ms = median_ms(15, [&] { total = tickets.list_tickets(ws, me, q, 1, 50, now).total; });
        std::printf("%-34s %10.2f %8.1f %10lld\n", name.c_str(), ms, ms / baseline,
                    static_cast<long long>(total));
    }
    double counts = median_ms(9, [&] { tickets.count_tickets(ws, me, now); });
    std::printf("%-34s %10.2f %8.1f\n", "counts (all 14 kinds)", counts, counts / baseline);
    std::vector<int64_t> months;
    // Gives six points 30 days apart, oldest first: from 180 days before now up to 30 days before
    // it.
    for (int i = 6; i > 0; --i) months.push_back(now - i * 30 * 86400);
    double figures = median_ms(9, [&] { tickets.figures(ws, me, now, now - 86400, months); });
    std::printf("%-34s %10.2f %8.1f\n", "dashboard figures", figures, figures / baseline);

    std::printf("\nquery plans\n");
    for (const auto& [name, q] : queries()) {
        // Prints plans for a selection of the queries. The names are compared as text, so a query
        // renamed in queries() without a change here would silently lose its plan.
        if (name != "filter_type=all" && name != "filter_type=open_status" &&
            name != "filter_type=my_tickets" && name != "filter_type=unread" && name != "filter_type=new" &&
            name != "filter_type=pending" && name != "filter_type=participant_tickets" &&
            name != "open + sla_breached" && name != "open + sla_nearing" && name != "search q=printer")
            continue;
        auto filter = quelt::sqlite::ticket_where(quelt::sqlite::sql_dialect::sqlite, ws, me, q, now);
        // A search is explained by its index statement alone. It has its own way of binding, and
        // the `continue` skips the page and count plans that the other queries get.
        if (!filter.search_phrase.empty()) {
            print_plan(seeded.db_file(), name + " (index matches)", quelt::sqlite::index_hits_sql(filter),
                       [&](auto& s) { quelt::sqlite::bind_hits(filter, s); });
            continue;
        }
        // The page statement also needs the user, the page size and the offset, while the count
        // below needs just the filter's own values, hence two ways of binding.
        print_plan(seeded.db_file(), name + " (page)", quelt::sqlite::page_sql(filter),
                   [&](auto& s) { filter.bind_page(s, me, 50, 0); });
        print_plan(seeded.db_file(), name + " (count)", quelt::sqlite::count_sql(filter),
                   [&](auto& s) { filter.bind_count(s); });
    }
    return 0;
}
