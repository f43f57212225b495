#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/event_store.h"

namespace quelt {

struct notification_record {
    std::string id;
    std::string workspace_id;
    std::string user_id;
    std::string type;
    std::string title;
    std::string body;
    std::optional<std::string> ticket_id;
    int64_t created_at = 0;
    std::optional<int64_t> read_at;
};

struct notification_page {
    std::vector<notification_record> items;
    int64_t total = 0;   // of the listed kind
    int64_t unread = 0;  // of the user in the workspace, whatever was listed
};

struct notification_draft {
    std::string user_id;
    std::string type;
    std::string title;
    std::string body;
    std::optional<std::string> ticket_id;
};

// Who an event may concern, read inside the transaction that consumes it.
class event_audience {
public:
    virtual ~event_audience() = default;
    virtual std::vector<std::string> members() = 0;
    // The assignee (when any) and the participants of a ticket of the workspace.
    virtual std::vector<std::string> ticket_people(const std::string& ticket_id) = 0;
};

using notification_rule =
    std::function<std::vector<notification_draft>(const stored_event&, event_audience&)>;

// A user's notifications are reached only through that user's id: another user's id finds nothing.
class notification_store {
public:
    virtual ~notification_store() = default;
    virtual notification_page list_notifications(const std::string& workspace_id, const std::string& user_id,
                                                 bool unread_only, int page, int limit) = 0;
    virtual std::optional<notification_record> find_notification(const std::string& id,
                                                                 const std::string& user_id) = 0;
    virtual void mark_read(const std::string& id, const std::string& user_id, int64_t now) = 0;
    virtual void mark_all_read(const std::string& workspace_id, const std::string& user_id, int64_t now) = 0;
    virtual int64_t clear(const std::string& workspace_id, const std::string& user_id, bool read_only) = 0;
    virtual void remove(const std::string& id, const std::string& user_id) = 0;
    // Turns the events recorded since the previous call into notifications, exactly once each, at most
    // `limit` events per workspace and call. Returns how many events it consumed.
    virtual int64_t consume_events(const notification_rule& rule, int limit) = 0;
};

}  // namespace quelt
