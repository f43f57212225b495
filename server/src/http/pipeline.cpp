/*
 * Wraps the application's handlers with query parsing, cross-origin headers, logging and error
 * answers for exceptions. make_pipeline() serves complete requests, while make_stream_pipeline()
 * serves those decided from the head alone. An accepted streamed request gets a logged_sink around
 * its own sink, since its status and duration are known only at the end. An empty plan from the
 * stream side is neither answered nor logged there, so the request can still take the ordinary
 * path without a second log line.
 */
#include "http/pipeline.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "async/worker_pool.h"
#include "http/url.h"

namespace quelt::http {
namespace {

void log_request(const request& req, int status, std::chrono::steady_clock::duration took) {
    double ms = std::chrono::duration<double, std::milli>(took).count();
    // Only the path: queries may carry socket tokens or codes.
    std::string line = req.method + " " + req.path + " " + std::to_string(status) + " ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fms\n", ms);
    line += buf;
    // The line goes out in one call, so that output from other threads does not land in the middle
    // of it.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

response run_app(const request_handler& app, request& req) {
    auto parsed = parse_form(req.query_string);
    if (!parsed) return error_response(400, "Malformed query string");
    req.query = std::move(*parsed);
    try {
        return app(req);
    } catch (const async::overloaded&) {
        // A full worker pool passes, so the client is told to retry. This handler has to stay
        // ahead of the general ones, which would report an internal error.
        auto res = error_response(503, "The service is busy; try again shortly");
        res.set_header("Retry-After", "1");
        return res;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "internal error on %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "internal error on %s %s\n", req.method.c_str(), req.path.c_str());
    }
    return error_response(500, "Internal server error");
}

// Turns an exception from the inner sink into a 500, so finish() and refusal() still have a
// response to decorate and log.
template <class F>
response contained(const request& req, F&& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "internal error on %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "internal error on %s %s\n", req.method.c_str(), req.path.c_str());
    }
    return error_response(500, "Internal server error");
}

class logged_sink final : public body_sink {
public:
    logged_sink(request head, std::shared_ptr<const cors_policy> cors, std::unique_ptr<body_sink> inner)
        : m_head(std::move(head)),
          m_cors(std::move(cors)),
          m_inner(std::move(inner)),
          m_started(std::chrono::steady_clock::now()) {}
    ~logged_sink() override {
        // The sink was dropped before finish() or refusal() gave an answer. The 499 appears only
        // in the log and is not sent.
        if (!m_answered) log_request(m_head, 499, std::chrono::steady_clock::now() - m_started);
    }
    bool write(std::string_view chunk) override {
        try {
            return m_inner->write(chunk);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "internal error on %s %s: %s\n", m_head.method.c_str(), m_head.path.c_str(),
                         e.what());
            // write() can only report false, so this flag lets refusal() tell an exception from a
            // refusal by the inner sink, and answer 500.
            m_failed = true;
            return false;
        }
    }
    response finish() override {
        return answer(contained(m_head, [&] { return m_inner->finish(); }));
    }
    response refusal() override {
        if (m_failed) return answer(error_response(500, "Internal server error"));
        return answer(contained(m_head, [&] { return m_inner->refusal(); }));
    }

private:
    response answer(response res) {
        m_cors->decorate(m_head, res);
        log_request(m_head, res.status, std::chrono::steady_clock::now() - m_started);
        // Keeps the destructor from logging the same request again.
        m_answered = true;
        return res;
    }

    // A copy, because the sink lives on after the decider call that was given the head by
    // reference.
    request m_head;
    std::shared_ptr<const cors_policy> m_cors;
    std::unique_ptr<body_sink> m_inner;
    std::chrono::steady_clock::time_point m_started;
    bool m_failed = false;
    bool m_answered = false;
};

}  // namespace

stream_decider make_stream_pipeline(cors_policy cors, stream_decider app) {
    // Shared between the decider and its sinks, so a sink can still decorate its answer if the
    // decider is gone.
    auto policy = std::make_shared<cors_policy>(std::move(cors));
    return [policy, app = std::move(app)](request& head) -> stream_plan {
        auto parsed = parse_form(head.query_string);
        // On the ordinary path, run_app() gives the 400 for a malformed query and preflight()
        // handles OPTIONS.
        if (!parsed || head.method == "OPTIONS") return {};  // answered by the ordinary path
        head.query = std::move(*parsed);
        stream_plan plan;
        try {
            plan = app(head);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "internal error on %s %s: %s\n", head.method.c_str(), head.path.c_str(),
                         e.what());
            plan = {nullptr, error_response(500, "Internal server error")};
        }
        if (plan.refusal) {
            policy->decorate(head, *plan.refusal);
            // The request was refused on its head alone and no time was measured, so the log shows
            // 0.0ms.
            log_request(head, plan.refusal->status, std::chrono::steady_clock::duration{});
        }
        if (plan.sink) plan.sink = std::make_unique<logged_sink>(head, policy, std::move(plan.sink));
        return plan;
    };
}

request_handler make_pipeline(cors_policy cors, request_handler app) {
    return [cors = std::move(cors), app = std::move(app)](request& req) {
        auto started = std::chrono::steady_clock::now();
        response res;
        // A preflight is answered without calling the app. preflight() adds the origin headers
        // itself when it accepts, so only the other branch calls decorate().
        if (auto preflight = cors.preflight(req)) {
            res = std::move(*preflight);
        } else {
            res = run_app(app, req);
            cors.decorate(req, res);
        }
        log_request(req, res.status, std::chrono::steady_clock::now() - started);
        return res;
    };
}

}  // namespace quelt::http
