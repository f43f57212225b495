#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "storage/account_store.h"
#include "storage/auth_store.h"
#include "storage/bridge_store.h"
#include "storage/channel_store.h"
#include "storage/chat_store.h"
#include "storage/contact_store.h"
#include "storage/event_store.h"
#include "storage/field_store.h"
#include "storage/integration_store.h"
#include "storage/knowledge_store.h"
#include "storage/notification_store.h"
#include "storage/team_store.h"
#include "storage/ticket_store.h"
#include "storage/usage_store.h"
#include "storage/workflow_store.h"
#include "storage/workspace_store.h"

namespace quelt {

// Everything the handlers may ask of storage; each area reaches only its own store. A store for
// another database implements these same interfaces.
class storage {
public:
    virtual ~storage() = default;
    virtual auth_store& auth() = 0;
    virtual workspace_store& workspaces() = 0;
    virtual event_store& events() = 0;
    virtual contact_store& contacts() = 0;
    virtual field_store& fields() = 0;
    virtual ticket_store& tickets() = 0;
    virtual notification_store& notifications() = 0;
    virtual workflow_store& workflow() = 0;
    virtual channel_store& channel() = 0;
    virtual usage_store& usage() = 0;
    virtual team_store& team() = 0;
    virtual chat_store& chat() = 0;
    virtual account_store& accounts() = 0;
    virtual integration_store& integrations() = 0;
    virtual knowledge_store& knowledge() = 0;
    // Rises with every committed write to any store; answers cached at one value stay current while
    // it does not move.
    virtual uint64_t change_count() const = 0;
    // Runs work so that the store writes it makes, through any of the stores above, are committed
    // together, or none of them when it throws (the exception is passed on).
    virtual void atomically(const std::function<void()>& work) = 0;
    virtual bridge_store& bridge() = 0;
    virtual webhook_store& webhooks() = 0;
};

// Opens (creating and migrating) the SQLite store in data_dir.
std::unique_ptr<storage> open_sqlite_storage(const std::filesystem::path& data_dir, size_t max_connections);
// Opens (migrating) the store in a PostgreSQL database, given as a postgres:// URL or libpq
// connection string; max_connections bounds both the connections and the threads that use them.
std::unique_ptr<storage> open_postgres_storage(const std::string& url, size_t max_connections);

}  // namespace quelt
