/*
 * Pulls contacts from the configured ERP into the workspace's directory on request. Both POST
 * routes run the same function and differ only in the source tag and the ERP path they pass. The
 * batch is fetched in full, stripped of unknown currencies, and only then handed to the store, so
 * a failed fetch writes nothing.
 */
#include <set>

#include "directory/erp_import.h"
#include "directory/routes.h"

namespace quelt::directory {
namespace {

// The two import actions read different ERP books into the same directory.
http::response sync(context& ctx, const char* source, const char* path) {
    auto batch = fetch_erp_contacts(ctx.svc.config, path, ctx.workspace->id);
    if (!batch.error.empty()) {
        // An error text that begins with "No ERP" answers 503 and any other answers 502, so
        // rewording that prefix in the fetch changes the status.
        int status = batch.error.rfind("No ERP", 0) == 0 ? 503 : 502;
        return http::error_response(status, batch.error + "; nothing was imported");
    }
    // A currency the directory does not know is left out rather than refusing the batch.
    std::set<std::string> known;
    for (const auto& c : ctx.svc.store.contacts().currencies()) known.insert(c.id);
    for (auto& r : batch.records) {
        if (r.currency_id && !known.count(*r.currency_id)) r.currency_id.reset();
    }
    auto figures =
        ctx.svc.store.contacts().import_contacts(ctx.workspace->id, source, batch.records, ctx.now());
    return http::json_response(
        200, {{"success", true},
              {"message", "Imported " + std::to_string(figures.created) + " new and updated " +
                              std::to_string(figures.updated) + " records"},
              {"data", {{"created", figures.created}, {"updated", figures.updated}}}});
}

}  // namespace

void register_erp_routes(router& r) {
    // The source tag is stored with the import, apart from the path it was read from.
    r.post("/api/erp/sync/contacts", need("contact", "create"),
           [](context& ctx) { return sync(ctx, "erp", "/api/v1/contacts"); });
    r.post("/api/erp/sync/qx-contacts", need("contact", "create"),
           [](context& ctx) { return sync(ctx, "books", "/api/v1/books/contacts"); });
}

}  // namespace quelt::directory
