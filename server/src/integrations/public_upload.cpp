/*
 * Lets a client of the public API attach files to a ticket by multipart upload, while the body is
 * still arriving. The stream decider claims a request by its path, then checks method, access and
 * ticket in that order, so a refused request never gets a sink. An accepted body goes chunk by
 * chunk into the sink chosen by the chat code's multipart plan. A thin wrapper around that sink
 * leaves refusals and failures alone and rewrites just the 201 answer.
 */
#include "chat/routes.h"
#include "integrations/api_tokens.h"
#include "integrations/routes.h"
#include "tickets/route_helpers.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

// The ticket id of `/api/v1/tickets/{ticket_id}/attachments`, or empty.
std::string attachment_ticket(const std::string& path) {
    constexpr std::string_view head = "/api/v1/tickets/", tail = "/attachments";
    // The length test also keeps the subtraction below from wrapping.
    // "/api/v1/tickets/attachments" has 27 characters and passes both prefix and suffix tests,
    // because they share one slash, but head and tail need 28.
    if (path.size() <= head.size() + tail.size() || path.rfind(head, 0) != 0 ||
        path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
        return "";
    auto id = path.substr(head.size(), path.size() - head.size() - tail.size());
    // An id containing a slash means a deeper path, which is not this route.
    return id.find('/') == std::string::npos ? id : "";
}

// The conversation's upload, answered in the public interface's shape.
class public_answer_sink final : public http::body_sink {
public:
    explicit public_answer_sink(std::unique_ptr<http::body_sink> inner) : m_inner(std::move(inner)) {}
    bool write(std::string_view chunk) override { return m_inner->write(chunk); }
    http::response refusal() override { return m_inner->refusal(); }
    http::response finish() override {
        auto res = m_inner->finish();
        if (res.status != 201) return res;
        auto m = json::parse(res.body, nullptr, false)["data"];
        json files = json::array();
        int n = 0;
        // Files have no id of their own in this answer, so each gets the message id and its
        // position: message "m" with two files yields "m:0" and "m:1".
        for (const auto& f : m["attachments"])
            files.push_back({{"id", m["id"].get<std::string>() + ":" + std::to_string(n++)},
                             {"file_name", f["file_name"]},
                             {"file_url", f["file_url"]},
                             {"mime_type", f["mime_type"]}});
        return http::json_response(201, {{"success", true},
                                         {"message", "Attachment uploaded successfully"},
                                         {"data",
                                          {{"id", m["id"]},
                                           {"ticket_id", m["ticket_id"]},
                                           {"content", m["content"]},
                                           {"attachments", std::move(files)}}}});
    }

private:
    std::unique_ptr<http::body_sink> m_inner;
};

}  // namespace

http::stream_decider public_upload_streams(services& svc) {
    return [&svc](http::request& req) -> http::stream_plan {
        auto ticket = attachment_ticket(req.path);
        // An empty plan means "not mine", and streamed_bodies then asks the next decider.
        if (ticket.empty()) return {};
        if (req.method != "POST") return {nullptr, http::error_response(405, "Method not allowed")};
        const http::route_params no_params;
        context ctx{req, no_params, svc, std::nullopt, std::nullopt, std::nullopt};
        // This must come before the ticket lookup, which dereferences the workspace and user of
        // ctx; both start out empty.
        if (auto no = admit(ctx, "desk.tickets.write")) return {nullptr, std::move(*no)};
        // The uuid test runs first, so a malformed id never reaches the store, and both cases give
        // the same 404.
        if (!tickets::is_uuid(ticket) ||
            !svc.store.tickets().find_ticket(ctx.workspace->id, ticket, ctx.user->user_id))
            return {nullptr, http::error_response(404, "Ticket not found")};
        auto plan = chat::multipart_message_plan(svc, req, {ticket, ctx.workspace->id}, ctx.user->user_id,
                                                 tickets::actor_name(ctx));
        if (plan.sink) plan.sink = std::make_unique<public_answer_sink>(std::move(plan.sink));
        return plan;
    };
}

}  // namespace quelt::integrations
