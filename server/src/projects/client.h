#pragma once

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "settings.h"

namespace quelt::projects {

// Why a call to the project-tracking app gave nothing: the texts the interface reads as `reason`.
namespace reason {
inline constexpr const char* not_configured = "connect_client_not_configured";
inline constexpr const char* not_granted = "not_granted";
inline constexpr const char* not_found = "remote_not_found";
inline constexpr const char* unavailable = "remote_unavailable";
inline constexpr const char* busy = "remote_busy";
}  // namespace reason

struct call_result {
    bool ok = false;
    nlohmann::json body;  // the parsed answer when ok
    std::string reason;   // one of `reason` when not ok
    std::string message;  // for people
};

// The service's client of the project-tracking app: bearer token, a bounded wait per call, calls
// made on threads of their own (a waiting request's fiber holds no network thread), and a cap on
// calls in flight.
class client {
public:
    client(std::string base_url, std::string token, int64_t timeout_ms, int max_in_flight);

    bool configured() const { return !m_base.empty(); }
    call_result list_projects(const std::string& workspace_id);
    call_result create_issue(const std::string& workspace_id, const std::string& project_id,
                             const nlohmann::json& issue);
    call_result get_issue(const std::string& workspace_id, const std::string& key);

private:
    call_result call(const char* method, const std::string& path, const std::string& workspace_id,
                     const std::optional<nlohmann::json>& body);
    call_result perform(const char* method, const std::string& path, const std::string& workspace_id,
                        const std::optional<nlohmann::json>& body);

    std::string m_base;
    std::string m_token;
    int64_t m_timeout_ms;
    int m_max_in_flight;
    std::atomic<int> m_in_flight{0};
};

// The process's client, made from the settings on first use.
client& client_for(const settings& config);

// "sha256=<hex>" of HMAC-SHA256(secret, timestamp + "." + body): what the app signs its webhooks with.
std::string webhook_signature(const std::string& secret, const std::string& timestamp,
                              const std::string& body);

}  // namespace quelt::projects
