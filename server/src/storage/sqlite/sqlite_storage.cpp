/*
 * Ties the separate stores into one storage object over a single shared database. The two open
 * functions differ in the database they build, a file in the data directory or a PostgreSQL
 * address, and then use the same sql_storage class. Its constructor brings the schema up to date
 * before the object reaches a caller, so the stores can count on their tables. Whoever holds the
 * storage owns the database and the stores with it.
 */
#include <system_error>

#include "storage/sqlite/account_store.h"
#include "storage/sqlite/bridge_store.h"
#include "storage/sqlite/channel_store.h"
#include "storage/sqlite/chat_store.h"
#include "storage/sqlite/integration_store.h"
#include "storage/sqlite/knowledge_store.h"
#include "storage/sqlite/migrations.h"
#include "storage/sqlite/stores.h"
#include "storage/sqlite/team_store.h"
#include "storage/sqlite/ticket_store.h"
#include "storage/sqlite/usage_store.h"
#include "storage/sqlite/workflow_store.h"

namespace quelt {
namespace {

// The stores run on either database; the database underneath decides the dialect.
class sql_storage final : public storage {
public:
    // The stores take m_db, so m_owned and m_db have to be set first. Members are initialised in
    // the order they are declared, not in the order of this list.
    explicit sql_storage(std::unique_ptr<sqlite::database> db)
        : m_owned(std::move(db)),
          m_db(*m_owned),
          m_auth(m_db),
          m_workspaces(m_db),
          m_events(m_db),
          m_contacts(m_db),
          m_fields(m_db),
          m_tickets(m_db),
          m_notifications(m_db),
          m_workflow(m_db),
          m_channel(m_db),
          m_usage(m_db),
          m_team(m_db),
          m_chat(m_db),
          m_accounts(m_db),
          m_integrations(m_db),
          m_knowledge(m_db),
          m_bridge(m_db),
          m_webhooks(m_db) {
        // The dialect picks the set of migrations. If migrating throws, construction fails and the
        // caller gets no storage.
        sqlite::migrate(m_db, sqlite::migrations_for(m_db.dialect()));
    }
    // The accessors return references into this object, which are valid as long as the storage
    // itself.
    auth_store& auth() override { return m_auth; }
    workspace_store& workspaces() override { return m_workspaces; }
    event_store& events() override { return m_events; }
    contact_store& contacts() override { return m_contacts; }
    field_store& fields() override { return m_fields; }
    ticket_store& tickets() override { return m_tickets; }
    notification_store& notifications() override { return m_notifications; }
    workflow_store& workflow() override { return m_workflow; }
    channel_store& channel() override { return m_channel; }
    usage_store& usage() override { return m_usage; }
    team_store& team() override { return m_team; }
    chat_store& chat() override { return m_chat; }
    account_store& accounts() override { return m_accounts; }
    integration_store& integrations() override { return m_integrations; }
    knowledge_store& knowledge() override { return m_knowledge; }
    // Counts commits of the shared database, so the number is not tied to a single store.
    uint64_t change_count() const override { return m_db.commits(); }
    // Writes from inside a write join its transaction, so the stores' own writes nest here.
    void atomically(const std::function<void()>& work) override {
        // The connection is not passed on, because work takes no argument; it reaches the database
        // through the stores.
        m_db.write([&](sqlite::connection&) { work(); });
    }
    bridge_store& bridge() override { return m_bridge; }
    webhook_store& webhooks() override { return m_webhooks; }

private:
    // Declared ahead of the stores on purpose: members are destroyed in reverse order, so the
    // database goes last, after the stores that refer to it.
    std::unique_ptr<sqlite::database> m_owned;
    sqlite::database& m_db;
    sqlite::sqlite_auth_store m_auth;
    sqlite::sqlite_workspace_store m_workspaces;
    sqlite::sqlite_event_store m_events;
    sqlite::sqlite_contact_store m_contacts;
    sqlite::sqlite_field_store m_fields;
    sqlite::sqlite_ticket_store m_tickets;
    sqlite::sqlite_notification_store m_notifications;
    sqlite::sqlite_workflow_store m_workflow;
    sqlite::sqlite_channel_store m_channel;
    sqlite::sqlite_usage_store m_usage;
    sqlite::sqlite_team_store m_team;
    sqlite::sqlite_chat_store m_chat;
    sqlite::sqlite_account_store m_accounts;
    sqlite::sqlite_integration_store m_integrations;
    sqlite::sqlite_knowledge_store m_knowledge;
    sqlite::sqlite_bridge_store m_bridge;
    sqlite::sqlite_webhook_store m_webhooks;
};

}  // namespace

std::unique_ptr<storage> open_sqlite_storage(const std::filesystem::path& data_dir, size_t max_connections) {
    std::error_code ec;
    // A directory that already exists is no error. The error_code form is used so that a failure
    // can be rethrown as storage_error with the path in its message.
    std::filesystem::create_directories(data_dir, ec);
    if (ec) throw sqlite::storage_error("cannot create " + data_dir.string() + ": " + ec.message());
    return std::make_unique<sql_storage>(
        std::make_unique<sqlite::database>(data_dir / "quelt.db", max_connections));
}

// The postgres_address wrapper selects the constructor: a bare string would convert to a
// filesystem path and be opened as a file. No directory is needed here.
std::unique_ptr<storage> open_postgres_storage(const std::string& url, size_t max_connections) {
    return std::make_unique<sql_storage>(
        std::make_unique<sqlite::database>(sqlite::postgres_address{url}, max_connections));
}

}  // namespace quelt
