// Usage: contacts_bench_store DATA_DIR [COUNT] [DEMO_PASSWORD]
// Seeds the demo data and imports COUNT more contacts (default 100000) of all three kinds into DATA_DIR
// through the store's import (the ERP import's path, batch by batch), then
// prints the store time of list and search pages, each as a ratio to a contact lookup by id in the same
// run, and the query plans of the statements behind them.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench_store.h"
#include "storage/sqlite/contact_sql.h"

namespace {

using quelt::bench::median_ms;
using quelt::bench::print_plan;

const char* const firsts[] = {"Ada",  "Noor",  "Lena", "Omar", "Grace",  "Yusuf",  "Mei", "Ivan",
                              "Sara", "Tomás", "Aiko", "Lars", "Zainab", "Pierre", "Olu", "Hana"};
const char* const lasts[] = {"Haddad", "Moreau", "Okafor", "Schmidt", "Tanaka", "Silva",  "Novak",
                             "Khan",   "Larsen", "Rossi",  "Nguyen",  "Petrov", "Mensah", "Dubois"};

// The ERP import's batch limit: the bench loads as users' imports do, one transaction a batch.
constexpr int import_batch = 20000;

// The index fixes the kind and the code: remainders 0 to 7 by ten give type 0, 8 gives type 1 and
// 9 gives type 2. So 428 becomes BCUS-000428 and 4240 becomes BCONT-004240, the two codes that
// main looks for.
quelt::contact_record bench_contact(int i, std::mt19937& rnd) {
    quelt::contact_record r;
    r.type = i % 10 < 8 ? 0 : i % 10 == 8 ? 1 : 2;
    // Each contact draws first name, last name and phone number in separate statements. That keeps
    // the order of draws fixed, so the same seed gives the same contacts.
    std::string first = firsts[rnd() % std::size(firsts)];
    std::string last = lasts[rnd() % std::size(lasts)];
    // The remainder makes company names repeat: contacts 5 and 1002 both end in 5, so names are
    // shared among contacts while codes stay distinct.
    r.company_name = last + (r.type == 2 ? " Supplies " : " Trading ") + std::to_string(i % 997);
    r.name = r.type == 0 ? first + " " + last : r.company_name;
    r.display_name = r.name;
    if (r.type == 0) r.first_name = first, r.last_name = last;
    const char* prefixes[] = {"BCONT-", "BCUS-", "BSUP-"};
    char code[32];
    std::snprintf(code, sizeof code, "%s%06d", prefixes[r.type], i);
    r.code = code;
    r.external_id = "bench-" + std::to_string(i);
    std::string mail = first + "." + last + std::to_string(i) + "@bench.test";
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the UTF-8 bytes of a name like Tomás would be in a signed char.
    std::transform(mail.begin(), mail.end(), mail.begin(), [](unsigned char ch) { return std::tolower(ch); });
    r.emails.push_back({"37e32dbd-0769-44c6-8a70-818f94c0daa9", std::nullopt, mail, true});
    // Adding 1000000 to a remainder below 9000000 gives seven digits for any draw.
    r.phones.push_back({"d019d7f3-c5ae-4d85-8ed1-223a6087ffea", std::nullopt, std::nullopt,
                        "+49 30 " + std::to_string(1000000 + static_cast<int>(rnd() % 9000000)), true});
    return r;
}

// Through the store's import, batch by batch: rows, entries, codes and search text are what users'
// imports make.
void import_bench_contacts(quelt::contact_store& contacts, const std::string& ws, int count, int64_t now) {
    // One generator runs through all batches, so a contact depends on its index and on the draws
    // before it, not on where the batches are cut.
    std::mt19937 rnd(11);
    // The inner bound cuts the last batch short: a count of 50000 is imported as 20000, 20000 and
    // 10000.
    for (int start = 0; start < count; start += import_batch) {
        std::vector<quelt::contact_record> batch;
        for (int i = start; i < std::min(count, start + import_batch); ++i)
            batch.push_back(bench_contact(i, rnd));
        // Each batch gets an earlier time than the one before: the second, starting at 20000, is
        // stamped now - 20000.
        contacts.import_contacts(ws, "bench", batch, now - start);
    }
}

// One timed page request. An empty `types` asks for every kind and an empty `search` for the plain
// list.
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
    quelt::bench::seeded_store seeded(dir, argc > 3 ? argv[3] : "bench-password");
    const auto& ws = seeded.workspace_id();
    auto& contacts = seeded.store().contacts();
    // Asks for a page of one row and ignores that row, because the returned total of matches is
    // what is wanted.
    auto held = [&] { return contacts.visit_contacts(ws, {}, 1, 1, [](const auto&) {}); };
    int64_t now = quelt::system_now();
    // A data directory filled by an earlier run is measured as it is.
    double seeding =
        held() >= count ? 0.0 : median_ms(1, [&] { import_bench_contacts(contacts, ws, count, now); });
    // A seeding time of 0.0 means that the import was skipped, and the rate is then printed as 0
    // without dividing by it. Otherwise the import ran exactly once, as median_ms was given a
    // single run.
    std::printf("contacts in the workspace: %lld (import %.0f ms, %.0f contacts/s)\n",
                static_cast<long long>(held()), seeding, seeding > 0 ? count / (seeding / 1000) : 0.0);

    // Contact 4240 is an individual, so its code carries the BCONT prefix; the import makes it
    // when COUNT is above 4240. The id is copied into a string that outlives the visit and feeds
    // the baseline below.
    std::string sample;
    contacts.visit_contacts(ws, {0}, "BCONT-004240", 1, 1,
                            [&](const auto& v) { sample = std::string(v.id); });
    // This median divides each page time below, so the "x base" column compares runs on different
    // machines better than raw milliseconds do.
    double baseline = median_ms(201, [&] { contacts.find_contact(ws, sample); });
    std::printf("\nbaseline: one contact by id   %8.3f ms\n\n%-40s %10s %8s %10s\n", baseline, "50-item page",
                "ms", "x base", "matches");
    // The cases cover both ends of the work: short lists of one kind, page 100 that lies behind
    // 4950 earlier rows, exact codes, fragments, a two-character text and a text meant to match
    // nothing.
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
        // Each run overwrites `total`, so the printed number of matches comes from the last of the
        // 15 runs.
        double ms = median_ms(15, [&] {
            total = contacts.visit_contacts(ws, pc.types, pc.search, pc.page, 50, [](const auto&) {});
        });
        std::printf("%-40s %10.2f %8.1f %10lld\n", pc.name, ms, ms / baseline, static_cast<long long>(total));
    }

    std::printf("\nquery plans\n");
    // The last value is a mask with one bit per type: 1 selects type 0, 2 selects type 1, and 7
    // selects all three.
    for (const auto& [title, text, mask] :
         std::vector<std::tuple<std::string, std::string, int64_t>>{{"list of individuals", "", 1},
                                                                    {"list of organizations", "", 2},
                                                                    {"search \"haddad\"", "haddad", 7},
                                                                    {"search \"Om\"", "Om", 1}}) {
        auto plan = quelt::sqlite::contact_sql::search_plan(quelt::sqlite::sql_dialect::sqlite, text, mask);
        // Placeholders are bound by position. When the plan carries a search term it takes
        // position 1 and the workspace moves to 2; without one the workspace is at 1.
        auto bind = [&](quelt::sqlite::statement& s) {
            int i = 1;
            if (!plan.term.empty()) s.bind(i++, plan.term);
            s.bind(i++, ws);
        };
        // Both statements are built around the same `from` text and add no placeholders of their
        // own, which is why one `bind` serves the count and the page.
        print_plan(seeded.db_file(), title + " (count)", "SELECT COUNT(*)" + plan.from, bind);
        print_plan(seeded.db_file(), title + " (page)",
                   "SELECT c.id" + plan.from + " ORDER BY c.name, c.id LIMIT 50", bind);
    }
    return 0;
}
