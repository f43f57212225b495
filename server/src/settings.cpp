/*
 * Turns the environment and the command line into one settings object, driven by a single table of
 * options. Each row pairs a flag with the function that checks its text and stores it, and the
 * same table yields the environment names, the help text and the flag lookup. parse_settings
 * starts from the defaults, applies the environment in table order and then the arguments from
 * left to right, so a flag wins over its environment twin. The first value that a row refuses ends
 * parsing with a message and no settings.
 */
#include "settings.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace quelt {
namespace {

// One row of the table. apply returns false to refuse its text and may already have written to the
// settings by then; parse_settings drops the whole object on a refusal, so the half-made change
// goes no further. The last two members have defaults, so a row that needs neither can end after
// help.
struct option {
    const char* flag;  // without the leading dashes
    // When false, the flag stands alone and apply gets an empty string from the command line.
    bool takes_value;
    std::function<bool(settings&, const std::string&)> apply;
    const char* help;
    bool repeatable = false;          // the environment twin is a comma-separated list
    const char* alias_env = nullptr;  // a second environment name, read when the twin is unset
};

// Accepts text only if all of it is a decimal number that fits T and is at least min; otherwise
// out keeps its old value. from_chars skips no spaces and takes no plus sign, so "30" passes while
// " 30", "+30" and "30s" fail. T is deduced from both out and min, which is why callers write
// int64_t{1}: a plain 1 would not compile against an int64_t field.
template <class T>
bool parse_number(const std::string& text, T& out, T min) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // These tests catch, in turn, text that is empty, not a number or too large for T, then
    // leftover characters, then a number below min.
    if (ec != std::errc{} || end != text.data() + text.size() || value < min) return false;
    out = value;
    return true;
}

bool parse_listen(settings& s, const std::string& value) {
    auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    uint32_t port = 0;
    // Without the upper bound, 65536 would turn into port 0 in the cast below.
    if (!parse_number(value.substr(colon + 1), port, 0u) || port > 65535) return false;
    s.listen_host = value.substr(0, colon);
    s.listen_port = static_cast<uint16_t>(port);
    return true;
}

bool strip_trailing_slash(std::string& url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return !url.empty();
}

// Stores first and tests afterwards, so an empty value empties the field and returns false. Rows
// must pass that result on, or an empty text would count as accepted.
bool set_text(std::string& field, const std::string& value) {
    field = value;
    return !value.empty();
}

// Tests the scheme only, in lower case. With position 0, rfind can match nowhere but at the start,
// which makes it a prefix test.
bool is_http_url(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// PHONE_NUMBER_ID=nickname
bool add_whatsapp_route(settings& s, const std::string& value) {
    // The first equals sign splits, so a later one belongs to the nickname: "12=a=b" gives "12"
    // and "a=b". An empty side is refused. Routes are appended in the order given, and a number
    // that comes twice is not merged here.
    auto eq = value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) return false;
    s.whatsapp.routes.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    return true;
}

// Returns the rows by value for options() to move behind its own. Most rows here name a second
// environment variable without the QUELT_SERVER_ prefix; since alias_env follows repeatable in the
// struct, those rows must spell out false first.
std::vector<option> whatsapp_options() {
    return {
        {"whatsapp-webhook-url", true,
         [](settings& s, const std::string& v) {
             s.whatsapp.webhook_url = v;
             return is_http_url(v);
         },
         "the webhook callback URL Meta calls", false, "WHATSAPP_WEBHOOK_URL"},
        {"whatsapp-verify-token", true,
         [](settings& s, const std::string& v) { return set_text(s.whatsapp.verify_token, v); },
         "token Meta echoes in the webhook verification", false, "WHATSAPP_VERIFY_TOKEN"},
        {"whatsapp-access-token", true,
         [](settings& s, const std::string& v) { return set_text(s.whatsapp.access_token, v); },
         "Graph API access token (prefer the environment: flags show in process lists)", false,
         "WHATSAPP_ACCESS_TOKEN"},
        {"whatsapp-app-secret", true,
         [](settings& s, const std::string& v) { return set_text(s.whatsapp.app_secret, v); },
         "app secret that signs Meta's deliveries (prefer the environment)", false, "WHATSAPP_APP_SECRET"},
        {"whatsapp-business-account-id", true,
         [](settings& s, const std::string& v) { return set_text(s.whatsapp.business_account_id, v); },
         "the WhatsApp Business Account id", false, "WHATSAPP_BUSINESS_ACCOUNT_ID"},
        {"whatsapp-graph-version", true,
         [](settings& s, const std::string& v) { return set_text(s.whatsapp.graph_version, v); },
         "Graph API version (default v21.0)", false, "WHATSAPP_GRAPH_API_VERSION"},
        {"whatsapp-graph-url", true,
         [](settings& s, const std::string& v) {
             s.whatsapp.graph_url = v;
             return strip_trailing_slash(s.whatsapp.graph_url) && is_http_url(v);
         },
         "Graph API base address (default https://graph.facebook.com)", false, "WHATSAPP_GRAPH_URL"},
        {"whatsapp-route", true, add_whatsapp_route,
         "PHONE_NUMBER_ID=nickname: the business number's messages go to that workspace (repeatable)", true},
        {"whatsapp-retry-base-ms", true,
         [](settings& s, const std::string& v) {
             return parse_number(v, s.whatsapp.retry_base_ms, int64_t{1});
         },
         "first retry delay of a reply in ms, doubled up to the maximum (default 2000)"},
        {"whatsapp-retry-max-ms", true,
         [](settings& s, const std::string& v) {
             return parse_number(v, s.whatsapp.retry_max_ms, int64_t{1});
         },
         "longest retry delay of a reply in ms (default 300000)"},
        {"whatsapp-confirm-ms", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.whatsapp.confirm_ms, int64_t{0}); },
         "how long a reply cut off by a crash waits for Meta's status callback before it is sent again, in "
         "ms "
         "(default 60000)"},
    };
}

// Credentials never travel in clear beyond this machine.
bool valid_projects_url(std::string& url) {
    if (!strip_trailing_slash(url)) return false;
    if (url.rfind("https://", 0) == 0) return url.size() > 8;
    for (const char* local : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        std::string prefix = local;
        if (url.rfind(prefix, 0) == 0 &&
            (url.size() == prefix.size() || url[prefix.size()] == ':' || url[prefix.size()] == '/'))
            return true;
    }
    return false;
}

// Tiles load in the user's window: http(s) only, and the three place holders must all be there.
bool valid_tile_url(const std::string& url) {
    if (!is_http_url(url) || url.find_first_of(" \r\n\"'<>") != std::string::npos) return false;
    // Each place holder is searched for from the start, so their order is free and {y} may come
    // before {x}.
    return url.find("{z}") != std::string::npos && url.find("{x}") != std::string::npos &&
           url.find("{y}") != std::string::npos;
}

// Built on the first call and not changed afterwards, so the pointers from find_option stay good
// while the program runs. Row order is the order of the help text and of reading the environment.
// Flags must be unique, because find_option returns the first match.
const std::vector<option>& options() {
    static const std::vector<option> all = {
        {"listen", true, parse_listen, "ADDR:PORT to listen on (default 127.0.0.1:8470; port 0 picks one)"},
        {"public-url", true,
         [](settings& s, const std::string& v) {
             s.public_url = v;
             return strip_trailing_slash(s.public_url);
         },
         "base URL announced as server_url (default http://<listen>)"},
        {"data-dir", true,
         [](settings& s, const std::string& v) {
             s.data_dir = v;
             return !v.empty();
         },
         "directory of the database and signing key (default ./quelt-data)"},
        {"database", true,
         [](settings& s, const std::string& v) {
             s.database_url = v;
             return v.starts_with("postgres://") || v.starts_with("postgresql://");
         },
         "PostgreSQL database as a postgres:// URL (default: SQLite in the data directory)"},
        {"demo", false,
         [](settings& s, const std::string&) {
             // Switch rows ignore the text they get and only turn things on, so parse_settings has
             // to decide from an environment value whether to call them at all.
             s.demo = true;
             return true;
         },
         "seed demo data"},
        {"demo-password", true,
         [](settings& s, const std::string& v) {
             s.demo_password = v;
             return !v.empty();
         },
         "password of the demo users (default: generated and printed)"},
        {"web-origin", true,
         [](settings& s, const std::string& v) {
             // Works on a copy, so that only a trimmed, non-empty origin reaches the list. The
             // Origin header a browser sends has no trailing slash either.
             std::string origin = v;
             if (!strip_trailing_slash(origin)) return false;
             s.web_origins.push_back(origin);
             return true;
         },
         "allowed browser origin for CORS and sign-in redirects (repeatable)", true},
        {"access-token-ttl", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.access_token_ttl, int64_t{0}); },
         "access token lifetime in seconds (default 900)"},
        {"refresh-grace", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.refresh_grace, int64_t{0}); },
         "seconds a rotated refresh token is only refused, not treated as stolen (default 30)"},
        {"event-keep", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.event_keep, int64_t{1}); },
         "newest live events kept per workspace for sockets that resume (default 10000)"},
        {"sla-check-interval", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.sla_check_seconds, int64_t{1}); },
         "seconds between looks for SLA clocks that reached their warning or due time (default 15)"},
        {"duty-offline-grace", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.duty_offline_grace, int64_t{1}); },
         "seconds without sockets after which a checked-in agent is checked out (default 120)"},
        {"duty-open-ticket-limit", true,
         [](settings& s, const std::string& v) {
             // The minimum is 0 here, unlike the sign-in limits below, because 0 means no limit.
             return parse_number(v, s.duty_open_ticket_limit, int64_t{0});
         },
         "open tickets at which a checked-in agent gets no more new ones; 0 for no limit (default 20)"},
        {"sign-in-limit-account", true,
         [](settings& s, const std::string& v) {
             return parse_number(v, s.sign_in_limit_account, int64_t{1});
         },
         "failed sign-ins per login before each further one waits (default 5)"},
        {"sign-in-limit-address", true,
         [](settings& s, const std::string& v) {
             return parse_number(v, s.sign_in_limit_address, int64_t{1});
         },
         "failed sign-ins per client address before each further one waits (default 20)"},
        {"sign-in-max-delay", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.sign_in_max_delay, int64_t{1}); },
         "longest wait in seconds between failed sign-ins; the wait doubles up to it (default 300)"},
        {"auth-code-ttl", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.auth_code_ttl, int64_t{0}); },
         "authorization code lifetime in seconds (default 60)"},
        {"max-body", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.max_body, size_t{1}); },
         "largest accepted request body in bytes (default 10485760)"},
        {"app-id", true,
         [](settings& s, const std::string& v) {
             s.app_id = v;
             return !v.empty();
         },
         "id of this product's application (default 7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47)"},
        {"updates-dir", true,
         [](settings& s, const std::string& v) {
             s.updates_dir = v;
             return !v.empty();
         },
         "directory served under /downloads/desk/updater/"},
        {"projects-url", true,
         [](settings& s, const std::string& v) {
             // The check must get the field and not v, because it trims the string it is given.
             s.projects_url = v;
             return valid_projects_url(s.projects_url);
         },
         "base URL of the project-tracking app (https, or http on the loopback address)"},
        {"projects-token", true,
         [](settings& s, const std::string& v) {
             s.projects_token = v;
             return !v.empty();
         },
         "bearer token the service presents to the project-tracking app"},
        {"projects-webhook-secret", true,
         [](settings& s, const std::string& v) {
             s.projects_webhook_secret = v;
             // Any non-empty secret keeps link_watch from polling, so a short one is refused
             // instead of ignored: 15 characters end parsing, 16 pass.
             return v.size() >= 16;
         },
         "shared secret (16+ characters) that signs the project app's webhooks; without it open issues are "
         "polled"},
        {"projects-poll", true,
         [](settings& s, const std::string& v) {
             return parse_number(v, s.projects_poll_seconds, int64_t{1});
         },
         "seconds between polls of open issues when no webhook secret is set (default 30)"},
        {"projects-timeout-ms", true,
         [](settings& s, const std::string& v) {
             return parse_number(v, s.projects_timeout_ms, int64_t{100});
         },
         "longest wait for one answer of the project-tracking app, in milliseconds (default 3000)"},
        {"smtp-url", true,
         [](settings& s, const std::string& v) {
             s.smtp_url = v;
             return v.rfind("smtp://", 0) == 0 || v.rfind("smtps://", 0) == 0;
         },
         "mail relay, smtp://host:port (STARTTLS when offered, required with credentials) or "
         "smtps://host:port; "
         "none writes mail into <data-dir>/outbox/"},
        {"smtp-user", true, [](settings& s, const std::string& v) { return set_text(s.smtp_user, v); },
         "user name for the mail relay"},
        {"smtp-password", true,
         [](settings& s, const std::string& v) { return set_text(s.smtp_password, v); },
         "password for the mail relay (prefer the environment)"},
        {"mail-from", true,
         [](settings& s, const std::string& v) {
             // CR and LF end a header line in mail, so a sender with either is refused. An @
             // anywhere is enough, which lets the form with a display name through.
             s.mail_from = v;
             return !v.empty() && v.find_first_of("\r\n") == std::string::npos &&
                    v.find('@') != std::string::npos;
         },
         "sender address of the service's mail (default \"Quelt Desk <no-reply@quelt.invalid>\")"},
        {"mail-retry-ms", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.mail_retry_ms, int64_t{10}); },
         "first retry delay of a mail the relay did not take, in milliseconds; doubles up to a minute "
         "(default 1000)"},
        {"nats-url", true,
         [](settings& s, const std::string& v) {
             s.broker.url = v;
             return v.rfind("nats://", 0) == 0 || v.rfind("tls://", 0) == 0;
         },
         "NATS server with JetStream for the event bridge (nats://host:port); none keeps events pending"},
        {"nats-stream", true, [](settings& s, const std::string& v) { return set_text(s.broker.stream, v); },
         "JetStream stream of this service's ticket events (default QUELT_DESK)"},
        {"nats-subject-prefix", true,
         [](settings& s, const std::string& v) { return set_text(s.broker.subject_prefix, v); },
         "subject prefix of published events, <prefix>.<workspace id>.<event type> (default quelt.desk)"},
        {"nats-inbound-stream", true,
         [](settings& s, const std::string& v) { return set_text(s.broker.inbound_stream, v); },
         "JetStream stream of other apps' events (default QUELT_CONNECT)"},
        {"nats-inbound-subjects", true,
         [](settings& s, const std::string& v) { return set_text(s.broker.inbound_subjects, v); },
         "subjects of other apps' events (default quelt.connect.>)"},
        {"nats-consumer", true,
         [](settings& s, const std::string& v) { return set_text(s.broker.consumer, v); },
         "durable consumer name for other apps' events (default quelt-desk-automations)"},
        {"webhook-retry", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.webhook_retry_s, int64_t{1}); },
         "seconds before a failed webhook delivery is tried again; doubles up to an hour, for a day (default "
         "30)"},
        {"webhooks-to-private", false,
         [](settings& s, const std::string&) {
             s.webhooks_to_private = true;
             return true;
         },
         "let webhooks go to loopback and private addresses, over http too (tests and local trials only; "
         "outside them such an endpoint could reach the service's own network)"},
        {"api-rate-limit", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.api_rate_per_minute, int64_t{1}); },
         "calls a minute each API token may make on /api/v1 (default 600)"},
        {"signing-key-file", true,
         [](settings& s, const std::string& v) {
             s.signing_key_file = v;
             return !v.empty();
         },
         "token signing key file, made (0600) when missing (default: the database's, or "
         "<data-dir>/signing.key)"},
        {"job-lease", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.job_lease_seconds, int64_t{3}); },
         "seconds a background job stays with its instance after that instance was last heard of (default "
         "30)"},
        {"erp-url", true,
         [](settings& s, const std::string& v) {
             s.erp_url = v;
             return valid_projects_url(s.erp_url);
         },
         "base URL of the ERP that contacts are imported from (https, or http on the loopback address)"},
        {"erp-token", true,
         [](settings& s, const std::string& v) {
             s.erp_token = v;
             return !v.empty();
         },
         "bearer token the service presents to the ERP"},
        {"erp-timeout-ms", true,
         [](settings& s, const std::string& v) { return parse_number(v, s.erp_timeout_ms, int64_t{100}); },
         "longest wait for one answer of the ERP, in milliseconds (default 5000)"},
        {"map-tile-url", true,
         [](settings& s, const std::string& v) {
             s.map_tile_url = v;
             return valid_tile_url(v);
         },
         "raster map tiles for the address picker, with {z}, {x} and {y} (default the OpenStreetMap tiles)"},
        {"map-attribution", true,
         [](settings& s, const std::string& v) { return set_text(s.map_attribution, v); },
         "attribution shown on the address picker's map"},
    };
    // Copies the rows above and moves the WhatsApp rows in after them, once. It has to be static
    // because the function returns a reference to it.
    static const std::vector<option> with_whatsapp = [] {
        auto out = all;
        for (auto& o : whatsapp_options()) out.push_back(std::move(o));
        return out;
    }();
    return with_whatsapp;
}

// Upper-cases the flag and turns dashes into underscores: "max-body" becomes
// QUELT_SERVER_MAX_BODY. Renaming a flag therefore renames its variable too.
std::string env_name(const char* flag) {
    std::string name = "QUELT_SERVER_";
    for (const char* p = flag; *p; ++p) name.push_back(*p == '-' ? '_' : static_cast<char>(std::toupper(*p)));
    return name;
}

// Credentials are never echoed back, not even in an error.
std::string shown(const option& o, const std::string& value) {
    // Goes by the flag's name, not by the value. A new option that holds a credential is hidden
    // only if its name contains one of these words or is added here, as "database" is, whose URL
    // can carry a password. The words match anywhere in the name, so a bad access-token-ttl is
    // hidden as well.
    std::string_view flag = o.flag;
    bool secret = flag.find("token") != std::string_view::npos ||
                  flag.find("secret") != std::string_view::npos ||
                  flag.find("password") != std::string_view::npos || flag == "database";
    return secret ? std::string("(hidden)") : value;
}

// Compares whole names, case included, so "data" does not find "data-dir". An unknown flag gives
// nullptr.
const option* find_option(std::string_view flag) {
    for (const auto& o : options()) {
        if (flag == o.flag) return &o;
    }
    return nullptr;
}

}  // namespace

// The demo row, for example, gives "  --demo" on one line, then its help and "[env
// QUELT_SERVER_DEMO]" on the next; rows that take a value get VALUE after the flag.
std::string usage_text() {
    std::string text = "usage: quelt-server [options]\n";
    for (const auto& o : options()) {
        text += "  --" + std::string(o.flag) + (o.takes_value ? " VALUE" : "") + "\n      " + o.help +
                " [env " + env_name(o.flag) + "]\n";
    }
    return text;
}

// Returns the settings and leaves error alone, or returns nothing and fills error. A request for
// help takes the second way too, with the usage text in error, so the missing result alone does
// not mean bad input. The environment is checked in full before the arguments are looked at: a bad
// variable ends parsing even if a flag would have replaced it.
std::optional<settings> parse_settings(int argc, const char* const* argv, env_lookup env,
                                       std::string& error) {
    settings s;
    for (const auto& o : options()) {
        auto value = env(env_name(o.flag).c_str());
        // An empty variable counts as unset, for the twin and the alias alike, and leaves the
        // default in place. WHATSAPP_APP_SECRET is thus read only when
        // QUELT_SERVER_WHATSAPP_APP_SECRET is missing or empty.
        if ((!value || value->empty()) && o.alias_env) value = env(o.alias_env);
        if (!value || value->empty()) continue;
        if (!o.takes_value) {
            // Other text, such as "0" or "yes", leaves the switch off without an error.
            if (*value == "1" || *value == "true") o.apply(s, *value);
            continue;
        }
        // Repeatable settings take a comma-separated list from the environment.
        if (o.repeatable) {
            size_t start = 0;
            // Empty items are skipped. For "a,,b" start goes 0, 2, 3 and the items are "a", "" and
            // "b". After a trailing comma start equals the size, where substr still gives an empty
            // string, and the missing comma then ends the loop.
            while (start <= value->size()) {
                auto comma = value->find(',', start);
                auto item =
                    value->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!item.empty() && !o.apply(s, item)) {
                    error = "invalid " + env_name(o.flag) + ": " + shown(o, *value);
                    return std::nullopt;
                }
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            continue;
        }
        if (!o.apply(s, *value)) {
            error = "invalid " + env_name(o.flag) + ": " + shown(o, *value);
            return std::nullopt;
        }
    }
    std::vector<std::string> lists_from_flags;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            error = usage_text();
            return std::nullopt;
        }
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument " + arg + "\n" + usage_text();
            return std::nullopt;
        }
        std::string flag = arg.substr(2);
        std::optional<std::string> inline_value;
        // Cuts at the first equals sign only, so a value may hold more: "--whatsapp-route=12=desk"
        // gives the flag "whatsapp-route" and the value "12=desk".
        if (auto eq = flag.find('='); eq != std::string::npos) {
            inline_value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        const option* o = find_option(flag);
        if (!o) {
            error = "unknown option --" + flag + "\n" + usage_text();
            return std::nullopt;
        }
        std::string value;
        if (o->takes_value) {
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it looks like: "--data-dir --demo" makes
                // "--demo" the directory. Moving i on keeps the loop from reading the value as a
                // flag.
                value = argv[++i];
            } else {
                error = "--" + flag + " needs a value";
                return std::nullopt;
            }
        }
        // Flags replace the environment's list instead of adding to it.
        if (o->repeatable &&
            std::find(lists_from_flags.begin(), lists_from_flags.end(), flag) == lists_from_flags.end()) {
            // Cleared only at the first use of each flag. With origins a and b from the
            // environment, "--web-origin c --web-origin d" empties the list, adds c, then finds
            // the flag in lists_from_flags and just adds d. A new repeatable option needs its own
            // line here, or its flags would add to the environment's list.
            if (flag == "web-origin") s.web_origins.clear();
            if (flag == "whatsapp-route") s.whatsapp.routes.clear();
            lists_from_flags.push_back(flag);
        }
        // A flag given twice keeps the later value unless it is repeatable. Rows that take a value
        // all refuse an empty one, so "--projects-url=" is an error and not a way to unset what
        // the environment gave.
        if (!o->apply(s, value)) {
            error = "invalid value for --" + flag + ": " + shown(*o, value);
            return std::nullopt;
        }
    }
    return s;
}

}  // namespace quelt
