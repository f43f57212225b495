#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

inline constexpr const char* default_app_id = "7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47";

// The WhatsApp webhook belongs to the server, shared by every workspace on the business account.
struct whatsapp_settings {
    std::string webhook_url;  // the callback address Meta calls
    std::string verify_token;
    std::string access_token;
    std::string app_secret;
    std::string business_account_id;
    std::string graph_version = "v21.0";
    std::string graph_url = "https://graph.facebook.com";
    // Business phone number id → workspace nickname.
    std::vector<std::pair<std::string, std::string>> routes;
    int64_t retry_base_ms = 2000;  // first retry delay of a reply; doubles up to retry_max_ms
    int64_t retry_max_ms = 5 * 60 * 1000;
    // How long a reply whose send was cut off waits for Meta's status callback before it is sent again.
    int64_t confirm_ms = 60 * 1000;
};

// The message broker (NATS with JetStream) the event bridge publishes to and consumes from; no URL
// keeps every outgoing event pending in the outbox.
struct broker_settings {
    std::string url;                               // nats://host:port
    std::string stream = "QUELT_DESK";             // where this service's ticket events go
    std::string subject_prefix = "quelt.desk";     // <prefix>.<workspace id>.<event type>
    std::string inbound_stream = "QUELT_CONNECT";  // other apps' events
    std::string inbound_subjects =
        "quelt.connect.>";  // quelt.connect.<workspace id>.<source app>.<event type>
    std::string consumer = "quelt-desk-automations";  // durable consumer name
    int64_t duplicate_window_s = 600;                 // how long the broker remembers message ids
};

struct settings {
    std::string listen_host = "127.0.0.1";
    uint16_t listen_port = 8470;
    std::string public_url;  // empty: http://<listen address> once bound
    std::filesystem::path data_dir = "./quelt-data";
    std::string database_url;  // postgres://…; empty: SQLite in data_dir
    bool demo = false;
    std::string demo_password;  // empty: generated at start
    std::vector<std::string> web_origins;
    int64_t access_token_ttl = 900;
    int64_t refresh_grace = 30;
    int64_t event_keep = 10000;  // newest live events kept per workspace for resuming sockets
    int64_t auth_code_ttl = 60;
    int64_t sla_check_seconds = 15;
    // A checked-in agent whose sockets have all been gone this long is checked out ("offline").
    int64_t duty_offline_grace = 120;
    // New unassigned tickets skip checked-in agents holding this many open tickets (0: no limit).
    int64_t duty_open_ticket_limit = 20;
    int64_t refresh_token_ttl = 30 * 24 * 3600;
    int64_t browser_session_ttl = 12 * 3600;
    size_t max_body = 10 * 1024 * 1024;
    std::string app_id = default_app_id;
    std::filesystem::path updates_dir;
    whatsapp_settings whatsapp;
    // The project-tracking app: none configured leaves linked work without live details or hand-off.
    std::string projects_url;
    std::string projects_token;
    std::string projects_webhook_secret;  // empty: the service polls open issues instead
    int64_t projects_poll_seconds = 30;
    int64_t projects_timeout_ms = 3000;
    // The ERP the directory imports contacts from; none configured refuses the imports.
    std::string erp_url;
    std::string erp_token;
    int64_t erp_timeout_ms = 5000;
    // Raster map tiles the address map picker shows, addressed by {z}/{x}/{y}.
    std::string map_tile_url = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    std::string map_attribution = "&copy; OpenStreetMap contributors";
    int64_t sign_in_limit_account = 5;   // failed sign-ins per login before delays start
    int64_t sign_in_limit_address = 20;  // failed sign-ins per client address before delays start
    int64_t sign_in_max_delay = 300;     // seconds; delays double up to this and stop there
    // The mail relay; none configured writes each message into <data-dir>/outbox/ instead.
    std::string smtp_url;  // smtp://host:port (STARTTLS) or smtps://host:port
    std::string smtp_user;
    std::string smtp_password;
    std::string mail_from = "Quelt Desk <no-reply@quelt.invalid>";
    int64_t mail_retry_ms = 1000;  // first retry delay of a mail the relay refused; doubles up to a minute
    broker_settings broker;
    int64_t api_rate_per_minute = 600;
    bool webhooks_to_private = false;  // webhook endpoints on loopback/private addresses allowed
    int64_t webhook_retry_s = 30;  // first retry delay of a webhook delivery; doubles up to an hour  // calls
                                   // per API token per minute, in bursts of up to as many
    // The token signing key shared by several instances; empty: the database's (PostgreSQL) or
    // <data-dir>/signing.key (SQLite).
    std::filesystem::path signing_key_file;
    // How long a background job stays with the instance that ran it last, should that one vanish.
    int64_t job_lease_seconds = 30;
};

using env_lookup = std::optional<std::string> (*)(const char* name);

// Flags win over their QUELT_SERVER_<NAME> environment twins, which win over defaults.
// Returns the settings, or fills `error` (usage text for --help).
std::optional<settings> parse_settings(int argc, const char* const* argv, env_lookup env, std::string& error);
std::string usage_text();

}  // namespace quelt
