/*
 * Declares the SQLite versions of two storage interfaces: one for the event outbox, automation
 * rules and app connections, the other for webhook endpoints and their deliveries. Each holds
 * nothing but a reference to the database, so all state lives in the tables and several stores can
 * share one database object.
 */
#pragma once

#include "storage/bridge_store.h"
#include "storage/sqlite/database.h"

namespace quelt::sqlite {

// The outbox rows served here are not created by a method of this class. enqueue_bridge_event
// inserts them inside the transaction that changes the ticket.
class sqlite_bridge_store final : public bridge_store {
public:
    explicit sqlite_bridge_store(database& db) : m_db(db) {}
    std::vector<outbox_row> unsent(int limit) override;
    void mark_published(const std::vector<int64_t>& ids, int64_t now) override;
    void mark_attempt_failed(int64_t id, const std::string& error, int max_attempts, int64_t now) override;
    outbox_counts counts(const std::string& workspace_id) override;
    std::vector<outbox_failure> recent_failures(const std::string& workspace_id, int limit) override;
    void prune_published(int64_t before) override;
    std::vector<automation_rule> rules(const std::string& workspace_id) override;
    std::optional<automation_rule> enabled_rule(const std::string& workspace_id,
                                                const std::string& source_app,
                                                const std::string& event_type) override;
    // The result can differ from the argument, since an existing rule for the same action keeps
    // its id and creation time.
    automation_rule save_rule(const automation_rule& rule) override;
    bool delete_rule(const std::string& workspace_id, const std::string& id) override;
    std::vector<delivery_record> deliveries(const std::string& workspace_id, int limit) override;
    // Returns false, without calling work, when the event was already recorded. The callback runs
    // inside the write transaction, so slow work there holds it open.
    bool record_delivery(delivery_record& d, const std::function<void(delivery_record&)>& work) override;
    std::vector<std::string> connected_apps(const std::string& workspace_id) override;
    std::vector<catalogue_app> app_catalogue() override;
    bool save_catalogue_app(const catalogue_app& app, int64_t now) override;
    bool remove_catalogue_app(const std::string& id) override;
    void set_connected(const std::string& workspace_id, const std::string& app_id, bool connected,
                       int64_t now) override;

private:
    // Not owned: the database must outlive the store.
    database& m_db;
};

class sqlite_webhook_store final : public webhook_store {
public:
    explicit sqlite_webhook_store(database& db) : m_db(db) {}
    void create_endpoint(const webhook_endpoint& e) override;
    std::vector<webhook_endpoint> endpoints(const std::string& workspace_id) override;
    bool delete_endpoint(const std::string& workspace_id, const std::string& id) override;
    std::vector<webhook_delivery> deliveries(const std::string& workspace_id, const std::string& endpoint_id,
                                             int limit) override;
    std::vector<webhook_delivery> take_due(int64_t now, int64_t lease_until, int limit) override;
    // Both status and retry_at may be empty, so an attempt can be recorded without a status code
    // or without a next try.
    void record_attempt(const std::string& id, std::optional<int> status, const std::string& answer,
                        bool delivered, std::optional<int64_t> retry_at, int64_t now) override;
    bool resend(const std::string& workspace_id, const std::string& id, int64_t now) override;

private:
    // Borrowed in the same way as in the class above.
    database& m_db;
};

}  // namespace quelt::sqlite
