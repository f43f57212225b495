// Usage: contacts_bench_store DATA_DIR [COUNT] [DEMO_PASSWORD]
// Seeds the demo data and COUNT more contacts (default 100000) of all three kinds into DATA_DIR, then
// prints the store time of list and search pages, each as a ratio to a contact lookup by id in the same
// run, and the query plans of the statements behind them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/services.h"
#include "auth/crypto.h"
#include "demo/seed.h"
#include "storage/sqlite/contact_sql.h"
#include "storage/sqlite/database.h"

namespace {

using clock_type = std::chrono::steady_clock;
using quelt::sqlite::connection;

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

const char* const firsts[] = {"Ada",  "Noor",  "Lena", "Omar", "Grace",  "Yusuf",  "Mei", "Ivan",
                              "Sara", "Tomás", "Aiko", "Lars", "Zainab", "Pierre", "Olu", "Hana"};
const char* const lasts[] = {"Haddad", "Moreau", "Okafor", "Schmidt", "Tanaka", "Silva",  "Novak",
                             "Khan",   "Larsen", "Rossi",  "Nguyen",  "Petrov", "Mensah", "Dubois"};

// Records written by the store's own row writers, so rows, entries and search text are what it makes.
void add_bulk_contacts(const std::filesystem::path& db_file, int count, int64_t now) {
    quelt::sqlite::database db(db_file, 1);
    db.write([&](connection& c) {
        std::string ws;
        {
            auto s = c.prepare("SELECT id FROM workspaces WHERE nick_name = 'demo'");
            if (!s.step()) throw quelt::sqlite::storage_error("no demo workspace");
            ws = s.text(0);
        }
        std::mt19937 rnd(11);
        const char* prefixes[] = {"BCONT-", "BCUS-", "BSUP-"};
        for (int i = 0; i < count; ++i) {
            quelt::contact_record r;
            r.type = i % 10 < 8 ? 0 : i % 10 == 8 ? 1 : 2;
            std::string first = firsts[rnd() % std::size(firsts)];
            std::string last = lasts[rnd() % std::size(lasts)];
            r.company_name = last + (r.type == 2 ? " Supplies " : " Trading ") + std::to_string(i % 997);
            r.name = r.type == 0 ? first + " " + last : r.company_name;
            r.display_name = r.name;
            if (r.type == 0) r.first_name = first, r.last_name = last;
            char text[48];
            std::snprintf(text, sizeof text, "b0000000-0000-4000-8000-%012d", i);
            r.id = text;
            std::snprintf(text, sizeof text, "%s%06d", prefixes[r.type], i);
            r.code = text;
            r.workspace_id = ws;
            std::string mail = first + "." + last + std::to_string(i) + "@bench.test";
            std::transform(mail.begin(), mail.end(), mail.begin(),
                           [](unsigned char ch) { return std::tolower(ch); });
            r.emails.push_back({"37e32dbd-0769-44c6-8a70-818f94c0daa9", std::nullopt, mail, true});
            r.phones.push_back({"d019d7f3-c5ae-4d85-8ed1-223a6087ffea", std::nullopt, std::nullopt,
                                "+49 30 " + std::to_string(1000000 + static_cast<int>(rnd() % 9000000)),
                                true});
            r.email = mail;
            r.phone = r.phones[0].number;
            quelt::sqlite::contact_sql::insert_row(c, r, now - i);
            quelt::sqlite::contact_sql::write_entries(c, r);
            quelt::sqlite::contact_sql::index_search(c, r);
        }
        return 0;
    });
}

void print_plan(const std::filesystem::path& file, const std::string& title, const std::string& sql,
                const std::function<void(quelt::sqlite::statement&)>& bind) {
    quelt::sqlite::database db(file, 1);
    db.read([&](connection& c) {
        auto s = c.prepare("EXPLAIN QUERY PLAN " + sql);
        bind(s);
        std::printf("  %s\n", title.c_str());
        while (s.step()) std::printf("    %s\n", s.text(3).c_str());
        return 0;
    });
}

struct page_case {
    const char* name;
    std::vector<int> types;
    const char* search;
    int page;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: contacts_bench_store DATA_DIR [COUNT] [DEMO_PASSWORD]\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    int count = argc > 2 ? std::stoi(argv[2]) : 100000;
    if (!quelt::crypto_init()) return 1;
    auto store = quelt::open_sqlite_storage(dir, 4);
    quelt::services svc{{}, *store, quelt::jwt_signer(quelt::random_bytes(32)), quelt::system_now};
    svc.config.app_id = "7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47";
    quelt::seed_demo(svc, argc > 3 ? argv[3] : "bench-password");
    int64_t now = quelt::system_now();
    auto seeding = median_ms(1, [&] { add_bulk_contacts(dir / "quelt.db", count, now); });
    auto ws = store->workspaces().find_workspace_by_nick("demo")->id;
    auto& contacts = store->contacts();
    std::printf("contacts in the workspace: %lld (bulk insert %.0f ms)\n",
                static_cast<long long>(contacts.visit_contacts(ws, {}, 1, 1, [](const auto&) {})), seeding);

    const char* sample = "b0000000-0000-4000-8000-000000004242";
    double baseline = median_ms(201, [&] { contacts.find_contact(ws, sample); });
    std::printf("\nbaseline: one contact by id   %8.3f ms\n\n%-40s %10s %8s %10s\n", baseline, "50-item page",
                "ms", "x base", "matches");
    const std::vector<page_case> cases = {
        {"list, every kind, page 1", {}, "", 1},
        {"list, individuals, page 1", {0}, "", 1},
        {"list, organizations, page 1", {1}, "", 1},
        {"list, individuals, page 100", {0}, "", 100},
        {"search \"Noor Haddad\" (individuals)", {0}, "Noor Haddad", 1},
        {"search \"haddad\" (every kind)", {}, "haddad", 1},
        {"search code BCUS-000428", {1}, "BCUS-000428", 1},
        {"search e-mail fragment", {0}, "lena.moreau42", 1},
        {"search phone digits 30123", {}, "30123", 1},
        {"search 2 chars \"Om\"", {0}, "Om", 1},
        {"search no match", {}, "zzzqqq", 1},
    };
    for (const auto& pc : cases) {
        int64_t total = 0;
        double ms = median_ms(15, [&] {
            total = contacts.visit_contacts(ws, pc.types, pc.search, pc.page, 50, [](const auto&) {});
        });
        std::printf("%-40s %10.2f %8.1f %10lld\n", pc.name, ms, ms / baseline, static_cast<long long>(total));
    }

    std::printf("\nquery plans\n");
    for (const auto& [title, text, mask] :
         std::vector<std::tuple<std::string, std::string, int64_t>>{{"list of individuals", "", 1},
                                                                    {"search \"haddad\"", "haddad", 7},
                                                                    {"search \"Om\"", "Om", 1}}) {
        auto plan = quelt::sqlite::contact_sql::search_plan(text);
        auto bind = [&](quelt::sqlite::statement& s) {
            int i = 1;
            if (!plan.term.empty()) s.bind(i++, plan.term);
            s.bind(i++, ws).bind(i++, mask);
        };
        print_plan(dir / "quelt.db", title + " (count)", "SELECT COUNT(*)" + plan.from, bind);
        print_plan(dir / "quelt.db", title + " (page)",
                   "SELECT c.id" + plan.from + " ORDER BY c.name, c.id LIMIT 50", bind);
    }
    return 0;
}
