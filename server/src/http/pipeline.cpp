#include "http/pipeline.h"

#include <chrono>
#include <cstdio>
#include <exception>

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
    std::fwrite(line.data(), 1, line.size(), stderr);
}

response run_app(const request_handler& app, request& req) {
    auto parsed = parse_form(req.query_string);
    if (!parsed) return error_response(400, "Malformed query string");
    req.query = std::move(*parsed);
    try {
        return app(req);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "internal error on %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "internal error on %s %s\n", req.method.c_str(), req.path.c_str());
    }
    return error_response(500, "Internal server error");
}

}  // namespace

request_handler make_pipeline(cors_policy cors, request_handler app) {
    return [cors = std::move(cors), app = std::move(app)](request& req) {
        auto started = std::chrono::steady_clock::now();
        response res;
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
