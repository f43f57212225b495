#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

struct outbox_row {
    int64_t id = 0;
    std::string workspace_id;
    int64_t seq = 0;
    std::string event_type;
    std::string payload;
    int attempt_count = 0;
};

struct outbox_counts {
    int64_t published = 0, pending = 0, failed = 0;
};

struct outbox_failure {
    std::string workspace_id;
    int64_t seq = 0;
    std::string event_type;
    int attempt_count = 0;
    std::string last_error;
    int64_t updated_at = 0;
};

struct automation_rule {
    std::string id;
    std::string workspace_id;
    std::string action_key;
    std::string source_app;
    std::string source_event_type;
    std::string config = "{}";  // JSON object text
    bool enabled = false;
    int64_t created_at = 0;
    int64_t updated_at = 0;
};

struct delivery_record {
    std::string id;
    std::string workspace_id;
    std::string source_app;
    std::string event_type;
    std::string source_ref;
    std::string outcome;
    std::string error;
    std::string target_ref;
    int64_t processed_at = 0;
};

// An app of the catalogue this authentication server offers to connect with.
struct catalogue_app {
    std::string id;  // the app's application id
    std::string slug, name, description;
    std::optional<std::string> logo_url, region;
    std::vector<std::string> event_types, scopes;
    bool connectable = true;
    int position = 0;
};

// The event bridge: the outbox of ticket events for the broker, automation rules for other apps'
// events, the record of each incoming event, and which apps a workspace is connected with.
class bridge_store {
public:
    virtual ~bridge_store() = default;
    // Unsent rows (pending, attempts below the limit), oldest first.
    virtual std::vector<outbox_row> unsent(int limit) = 0;
    virtual void mark_published(const std::vector<int64_t>& ids, int64_t now) = 0;
    // Counts the attempt; at `max_attempts` the row is given up as failed.
    virtual void mark_attempt_failed(int64_t id, const std::string& error, int max_attempts, int64_t now) = 0;
    virtual outbox_counts counts(const std::string& workspace_id) = 0;
    virtual std::vector<outbox_failure> recent_failures(const std::string& workspace_id, int limit) = 0;
    // Removes published rows older than `before`.
    virtual void prune_published(int64_t before) = 0;

    virtual std::vector<automation_rule> rules(const std::string& workspace_id) = 0;
    virtual std::optional<automation_rule> enabled_rule(const std::string& workspace_id,
                                                        const std::string& source_app,
                                                        const std::string& event_type) = 0;
    // Creates or replaces the workspace's rule for its action; returns the stored rule.
    virtual automation_rule save_rule(const automation_rule& rule) = 0;
    virtual bool delete_rule(const std::string& workspace_id, const std::string& id) = 0;

    virtual std::vector<delivery_record> deliveries(const std::string& workspace_id, int limit) = 0;
    // Runs `work` and stores the delivery it fills, in one transaction, unless this event (source app and
    // reference) was already recorded: then nothing runs and false is returned.
    virtual bool record_delivery(delivery_record& d, const std::function<void(delivery_record&)>& work) = 0;

    virtual std::vector<std::string> connected_apps(const std::string& workspace_id) = 0;
    virtual void set_connected(const std::string& workspace_id, const std::string& app_id, bool connected,
                               int64_t now) = 0;

    // The app catalogue in its order (position, then name).
    virtual std::vector<catalogue_app> app_catalogue() = 0;
    // Creates or replaces the app with this id; false (nothing written) when another app has the slug.
    virtual bool save_catalogue_app(const catalogue_app& app, int64_t now) = 0;
    // Withdraws the app and every workspace's connection with it; false when there was none.
    virtual bool remove_catalogue_app(const std::string& id) = 0;
};

}  // namespace quelt

namespace quelt {

struct webhook_endpoint {
    std::string id;
    std::string workspace_id;
    std::string url;
    std::vector<std::string> event_types;
    std::string secret;
    int64_t created_at = 0;
};

struct webhook_delivery {
    std::string id;
    std::string endpoint_id;
    std::string workspace_id;
    std::string event_type;
    std::string payload;
    std::string status;
    int attempt_count = 0;
    int64_t next_attempt_at = 0;
    std::optional<int> last_status;
    std::string last_answer;
    int64_t created_at = 0;
    std::string url;     // the endpoint's, for sending
    std::string secret;  // the endpoint's, for signing
};

// Customers' webhook endpoints and the deliveries queued for them.
class webhook_store {
public:
    virtual ~webhook_store() = default;
    virtual void create_endpoint(const webhook_endpoint& e) = 0;
    virtual std::vector<webhook_endpoint> endpoints(const std::string& workspace_id) = 0;
    virtual bool delete_endpoint(const std::string& workspace_id, const std::string& id) = 0;
    virtual std::vector<webhook_delivery> deliveries(const std::string& workspace_id,
                                                     const std::string& endpoint_id, int limit) = 0;
    // Takes up to `limit` due deliveries, leasing each until `lease_until`.
    virtual std::vector<webhook_delivery> take_due(int64_t now, int64_t lease_until, int limit) = 0;
    virtual void record_attempt(const std::string& id, std::optional<int> status, const std::string& answer,
                                bool delivered, std::optional<int64_t> retry_at, int64_t now) = 0;
    // Queues the delivery again now (from the page); false when it is not the workspace's.
    virtual bool resend(const std::string& workspace_id, const std::string& id, int64_t now) = 0;
};

}  // namespace quelt
