/*
 * Reports how much attachment storage a workspace uses, and fills in attachment sizes that were
 * not recorded. The route handler reads the usage of the workspace in its context and turns it
 * into JSON. backfill_sizes() runs without a request: the usage store passes it keys, and it looks
 * up the size of each in the object store.
 */
#include "files/usage_routes.h"

#include <cstdio>

#include "tickets/wire_values.h"

namespace quelt::files {
namespace {

http::response usage(context& ctx) {
    int top = 10;
    if (auto given = ctx.req.query_value("top")) {
        try {
            // std::stoi throws both for text that starts with no number and for one too large for
            // an int; either way the answer is 400.
            top = std::stoi(*given);
        } catch (...) {
            return http::error_response(400, "top must be a number");
        }
        if (top < 0 || top > 100) return http::error_response(400, "top must be between 0 and 100");
    }
    auto u = ctx.svc.store.usage().workspace_usage(ctx.workspace->id, top);
    nlohmann::json files = nlohmann::json::array();
    for (const auto& f : u.largest) {
        // A file without a ticket gets the all-zero UUID, so ticket_id is not sent empty.
        files.push_back(
            {{"id", f.id},
             {"file_name", f.file_name},
             {"mime_type", f.mime_type},
             {"created_at", tickets::iso_time(f.created_at)},
             {"size_bytes", f.size_bytes},
             {"ticket_id", f.ticket_id.empty() ? "00000000-0000-0000-0000-000000000000" : f.ticket_id}});
    }
    return http::json_response(200, {{"success", true},
                                     {"data",
                                      {{"used_bytes", u.used_bytes},
                                       {"file_count", u.file_count},
                                       {"unsized_files", u.unsized_files},
                                       {"largest_files", std::move(files)}}}});
}

}  // namespace

void register_usage_routes(router& r) {
    r.get("/api/organizations/{wid}/storage", need("organization", "read"), usage);
}

int backfill_sizes(services& svc) {
    if (!svc.objects) return 1;
    int64_t missing = 0;
    // Keys without a stored file are counted and reported as -1, because 0 is a valid size for an
    // empty file.
    auto done = svc.store.usage().backfill_sizes([&](const std::string& key) -> int64_t {
        auto info = svc.objects->stat(key);
        if (!info) ++missing;
        return info ? static_cast<int64_t>(info->size) : -1;
    });
    std::printf("backfill-sizes: %lld attachments sized, %lld without a stored file\n",
                static_cast<long long>(done), static_cast<long long>(missing));
    return 0;
}

}  // namespace quelt::files
