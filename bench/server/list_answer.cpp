// Usage: list_answer_bench [ROUNDS]
// Server time of one 50-item contacts answer over the demo data: built as a document and dumped
// (how it used to be answered, the baseline), streamed from the rows (how it is answered now), and
// the storage read alone with nothing written. Rounds interleave the three; medians are reported
// as ratios to the baseline of the same run.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/paging.h"
#include "app/services.h"
#include "auth/crypto.h"
#include "demo/seed.h"
#include "directory/contact_list.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Microseconds per call over a batch, so clock reads do not dominate.
double batch_us(int calls, const std::function<void()>& work) {
    // Dividing the whole batch by `calls` spreads the two clock reads: over 200 calls each answer
    // carries a two-hundredth of their cost.
    auto start = clock_type::now();
    for (int i = 0; i < calls; ++i) work();
    return std::chrono::duration<double, std::micro>(clock_type::now() - start).count() / calls;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The baseline way: every row becomes a JSON object in memory before anything is serialized. Its
// body must equal the streamed one byte for byte, which main checks. The order of assignments
// below does not affect the output, since nlohmann::json keeps object keys sorted by default.
std::string document_answer(quelt::contact_store& store, const std::string& ws, const quelt::paging& p) {
    auto found = store.list_contacts(ws, {}, p.page, p.limit);
    auto items = nlohmann::json::array();
    // The reference is not const so that the strings can be moved out of the rows instead of
    // copied. `found.total` is untouched by this and is still read after the loop.
    for (auto& c : found.items) {
        nlohmann::json out = nlohmann::json::object();
        out["id"] = std::move(c.id);
        out["type"] = c.type;
        out["code"] = std::move(c.code);
        out["name"] = std::move(c.name);
        out["display_name"] = std::move(c.display_name);
        out["email"] = std::move(c.email);
        out["phone"] = std::move(c.phone);
        // A contact without a parent keeps the key with a JSON null; leaving the key out would
        // make the body differ from one that writes it.
        out["parent_id"] = c.parent_id ? nlohmann::json(std::move(*c.parent_id)) : nlohmann::json();
        items.push_back(std::move(out));
    }
    return quelt::http::json_response(200, quelt::list_envelope(std::move(items), p, found.total)).body;
}

}  // namespace

int main(int argc, char** argv) {
    // std::atoi gives 0 for text that is not a number, and the lower bound turns that into one
    // round, so the medians have at least one value.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (!quelt::crypto_init()) return 1;
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quelt-list-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::filesystem::path dir = pattern;
    int status = 0;
    {
        // The store lives in this inner block so that it is destroyed before the directory under
        // it is removed.
        auto store = quelt::open_sqlite_storage(dir, 2);
        quelt::services svc{{}, *store, quelt::jwt_signer(quelt::random_bytes(32)), quelt::system_now};
        svc.config.app_id = "7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47";
        quelt::seed_demo(svc, "bench-password");
        auto ws = store->workspaces().find_workspace_by_nick("demo")->id;
        auto& contacts = store->contacts();
        quelt::paging page{1, 50};

        // Compares the two bodies once before timing, since the ratios mean little if the two ways
        // answer differently. A mismatch sets the exit status, but the rounds still run and print.
        auto streamed = quelt::directory::contact_list_response(contacts, ws, {}, page).body;
        if (streamed != document_answer(contacts, ws, page)) {
            std::fprintf(stderr, "the streamed answer differs from the document\n");
            status = 1;
        }
        // With the default 15 rounds, each way answers 3000 times.
        const int calls = 200;
        std::vector<double> document, stream, read_only;
        for (int r = 0; r < rounds; ++r) {
            document.push_back(batch_us(calls, [&] { document_answer(contacts, ws, page); }));
            stream.push_back(
                batch_us(calls, [&] { quelt::directory::contact_list_response(contacts, ws, {}, page); }));
            // The visitor does nothing, so this leaves the cost of the query and of reading its
            // rows. What streaming takes beyond it is the price of writing the answer.
            read_only.push_back(
                batch_us(calls, [&] { contacts.visit_contacts(ws, {}, 1, 50, [](const auto&) {}); }));
        }
        double base = median(document);
        std::printf("50-item contacts answer (%zu bytes), %d rounds of %d calls, medians\n", streamed.size(),
                    rounds, calls);
        std::printf("%-34s %10s %8s\n", "", "us/answer", "x base");
        std::printf("%-34s %10.1f %8.2f\n", "document + dump (baseline)", base, 1.0);
        std::printf("%-34s %10.1f %8.2f\n", "streamed from the rows", median(stream), median(stream) / base);
        std::printf("%-34s %10.1f %8.2f\n", "storage read alone", median(read_only),
                    median(read_only) / base);
    }
    // The error code keeps a failed cleanup from throwing, so the exit status still tells the
    // result of the comparison.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
