/*
 * Serves the read side of tickets: lists, single tickets, status history, counts, the next number
 * and the report. List handlers only fill a ticket_query; run_list then does the paging, looks for
 * a kept answer and asks the store if there is none. The report goes to the store directly, since
 * it adds custom field values to its rows. Lookups take the workspace id from the context, and the
 * ones that depend on the reader take the user id too. Handlers that take an id check its form
 * first and answer 400 before touching the store.
 */
#include "app/paging.h"
#include "storage/storage.h"
#include "tickets/list_query.h"
#include "tickets/route_helpers.h"
#include "tickets/routes.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"

namespace quelt::tickets {
namespace {

ticket_store& store(context& ctx) { return ctx.svc.store.tickets(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }
const std::string& me(const context& ctx) { return ctx.user->user_id; }

// The board's kanban takes up to 500 tickets in one page.
constexpr int max_list_limit = 500;

// An inbox polls and refetches the same pages over and over, often many agents at once: one answer
// serves them all until something is written or the second changes (the SLA clocks read the time).
http::response run_list(context& ctx, const ticket_query& query, int default_limit) {
    auto paging = read_paging(ctx.req, default_limit, max_list_limit);
    if (!paging) return paging.to_response();
    // Read once, so the lookup of a kept answer, the query and the clocks in the rows all use the
    // same instant.
    auto now = ctx.now();
    // Read before the list: a write landing meanwhile moves the count and retires this answer.
    auto changes = ctx.svc.change_count();
    // The user id is part of the key because the store's list depends on who asks; without it one
    // agent could get another's page. The path is in it because the same query string means
    // different lists under different routes, and it also settles which default limit applied.
    auto key = ws(ctx) + '\n' + me(ctx) + '\n' + ctx.req.path + '?' + ctx.req.query_string;
    if (auto kept = ctx.svc.answers->find(key, changes, now)) return std::move(*kept);
    auto page = store(ctx).list_tickets(ws(ctx), me(ctx), query, paging->page, paging->limit, now);
    auto answer = page_answer(page, paging->page, paging->limit, now);
    // The answer is stored under the count read before the query, not the present one, and its
    // time span ends one second after now: built at 1000, it is given 1001 as its end.
    ctx.svc.answers->keep(key, changes, now, now + 1, answer);
    return answer;
}

http::response list_tickets(context& ctx) {
    auto query = read_list_query(ctx.req);
    if (!query) return query.to_response();
    return run_list(ctx, *query, 20);
}

http::response unread_tickets(context& ctx) {
    ticket_query query;
    query.kind = ticket_list_kind::unread;
    return run_list(ctx, query, 10);
}

http::response count_tickets(context& ctx) {
    nlohmann::json counts = nlohmann::json::object();
    // Only the kinds the store returns become keys. Starting from an explicit object means an
    // empty result is sent as {} and not as null.
    for (auto [kind, n] : store(ctx).count_tickets(ws(ctx), me(ctx), ctx.now())) counts[counts_key(kind)] = n;
    return http::json_response(200, {{"success", true}, {"data", counts}});
}

http::response get_ticket(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    auto row = store(ctx).find_ticket(ws(ctx), *id, me(ctx));
    if (!row) return http::error_response(404, "Ticket not found");
    return ticket_answer(*row, ctx.now(), "Ticket found");
}

http::response status_history(context& ctx) {
    auto id = id_param(ctx, "ticket_id", "ticket");
    if (!id) return id.to_response();
    // The history lookup below takes only the ticket id, so this check is what ties the ticket to
    // the workspace. Without it the history of another workspace's ticket could be read by its id.
    if (!store(ctx).find_ticket(ws(ctx), *id, me(ctx))) return http::error_response(404, "Ticket not found");
    auto entries = nlohmann::json::array();
    for (const auto& h : store(ctx).status_history(*id)) {
        // A change without a known name still carries changed_by_name, as null, so clients can
        // rely on the key.
        entries.push_back(
            {{"ticket_status_id", h.status_id},
             {"status_name", h.status_name},
             {"changed_at", iso_time(h.changed_at)},
             {"changed_by_name", h.changed_by_name ? nlohmann::json(*h.changed_by_name) : nlohmann::json()}});
    }
    return http::json_response(200, {{"success", true}, {"data", entries}});
}

http::response next_number(context& ctx) {
    auto n = store(ctx).next_number(ws(ctx));
    char code[32];
    // Five digits is a minimum width, not a limit: 42 gives TKT-00042 and 123456 gives TKT-123456.
    // The buffer holds even the longest 64-bit number with its prefix.
    std::snprintf(code, sizeof code, "TKT-%05lld", static_cast<long long>(n));
    return http::json_response(200, {{"success", true}, {"data", {{"code", code}, {"number", n}}}});
}

// Tickets of one directory record, which must be of the workspace and of the given kind.
http::response directory_tickets(context& ctx, const char* param, bool customer) {
    auto id = id_param(ctx, param, customer ? "customer organization" : "contact");
    if (!id) return id.to_response();
    auto type = store(ctx).contact_type(ws(ctx), *id);
    // Type 1 is a customer organization and every other type counts as a contact. A record of type
    // 1 asked for through the contact route therefore gets the same 404 as one the workspace does
    // not have.
    if (!type || (customer ? *type != 1 : *type == 1)) {
        return http::error_response(404, customer ? "Customer organization not found" : "Contact not found");
    }
    // Exactly one of the two filters is set; the other stays as ticket_query leaves it.
    ticket_query query;
    (customer ? query.customer_id : query.contact_id) = *id;
    return run_list(ctx, query, 20);
}

// A stored value as the report shows it: option values by their labels.
std::string display_value(const field_definition& d, const std::string& value) {
    if (d.options.empty()) return value;
    std::string out;
    size_t start = 0;
    // The bound is inclusive so that an empty value still makes one pass, which lets an option
    // with an empty value show its label.
    while (start <= value.size()) {
        // Only multi_select values are split at commas. With labels Red and Blue for r and b,
        // "r,b" becomes "Red, Blue"; in any other field type "r,b" is looked up as one value.
        auto end = d.field_type == "multi_select" ? value.find(',', start) : std::string::npos;
        auto part = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A part that matches no option is shown as stored, so a value whose option is gone does
        // not vanish from the report.
        auto shown = part;
        for (const auto& o : d.options)
            if (o.value == part) shown = o.label;
        out += (out.empty() ? "" : ", ") + shown;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Pairs stored values with their definitions, in the order of the values. A value whose definition
// is not in the given list is left out, and a ticket without stored values gives an empty array.
nlohmann::json field_values_of(context& ctx, const std::vector<field_definition>& fields,
                               const std::string& id) {
    auto out = nlohmann::json::array();
    auto values = ctx.svc.store.fields().values(ws(ctx), "ticket", id);
    if (!values) return out;
    for (const auto& v : *values) {
        for (const auto& d : fields) {
            if (d.id != v.field_definition_id) continue;
            out.push_back({{"field_label", d.label.empty() ? d.name : d.label},
                           {"display_value", display_value(d, v.value)}});
        }
    }
    return out;
}

// Reports read every page of a period: up to 200 tickets a page.
constexpr int max_report_limit = 200;

http::response report(context& ctx) {
    auto query = read_report_query(ctx.req);
    if (!query) return query.to_response();
    auto paging = read_paging(ctx.req, 100, max_report_limit);
    if (!paging) return paging.to_response();
    auto now = ctx.now();
    auto page = store(ctx).list_tickets(ws(ctx), me(ctx), *query, paging->page, paging->limit, now);
    auto fields = ctx.svc.store.fields().definitions(ws(ctx), "ticket", false);
    auto items = nlohmann::json::array();
    for (const auto& row : page.items) {
        auto item = report_json(row, now);
        // The key is left out altogether when the workspace has no field definitions. Otherwise
        // each row costs one more store lookup, so a page of 100 tickets makes 100 of them.
        if (!fields.empty()) item["custom_field_values"] = field_values_of(ctx, fields, row.id);
        items.push_back(std::move(item));
    }
    return http::json_response(200, list_envelope(std::move(items), *paging, page.total));
}

}  // namespace

// Fixed paths such as /api/tickets/unread also fit the pattern /api/tickets/{ticket_id} and are
// registered ahead of it. If the pattern took such a request, id_param would refuse "unread" with
// a 400. The report asks for a permission of its own, so reading tickets is not enough to run it.
void register_read_routes(router& r) {
    r.get("/api/tickets", need("ticket", "read"), list_tickets);
    r.get("/api/tickets/search", need("ticket", "read"), list_tickets);
    r.get("/api/tickets/unread", need("ticket", "read"), unread_tickets);
    r.get("/api/tickets/counts", need("ticket", "read"), count_tickets);
    r.get("/api/tickets/next-number", need("ticket", "read"), next_number);
    r.get("/api/tickets/report", need("report", "read"), report);
    r.get("/api/tickets/{ticket_id}", need("ticket", "read"), get_ticket);
    r.get("/api/tickets/{ticket_id}/status-history", need("ticket", "read"), status_history);
    r.get("/api/tickets/contact/{contact_id}", need("ticket", "read"),
          [](context& ctx) { return directory_tickets(ctx, "contact_id", false); });
    r.get("/api/tickets/organization/{customer_id}", need("ticket", "read"),
          [](context& ctx) { return directory_tickets(ctx, "customer_id", true); });
}

}  // namespace quelt::tickets
