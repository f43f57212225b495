#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelt {

// What the instances sharing one database agree on through it. Sockets, rate limits and answer
// caches stay per instance; background jobs run on one instance at a time, and every instance hears
// of the others' commits.
class cluster {
public:
    virtual ~cluster() = default;
    // Whether this instance runs the named background job now. Takes or renews the job's lease as
    // needed: call it at the start of every pass and before every item that reaches outside.
    virtual bool leads(std::string_view job) = 0;
    // Rises whenever another instance may have committed: answers cached at one value of it (and of
    // the store's own count) stay current while it does not move.
    virtual uint64_t foreign_changes() const = 0;
    // Called on a thread of the cluster's own when another instance may have committed; must be
    // cheap and must not throw. Setting it waits for a call in progress.
    virtual void set_change_listener(std::function<void()> listener) = 0;

    using member = std::pair<std::string, std::string>;  // workspace id, user id
    // Who holds sockets on this instance, asked now and then and told to the other instances; empty
    // to stop. Setting it waits for a call in progress.
    virtual void set_presence_source(std::function<std::vector<member>()> source) = 0;
    // Whether the member held a socket on another instance when that instance last told.
    virtual bool online_elsewhere(const std::string& workspace_id, const std::string& user_id) const = 0;
};

// One instance alone on its database (SQLite in its data directory): it runs every job and no one
// else writes.
class lone_instance final : public cluster {
public:
    bool leads(std::string_view) override { return true; }
    uint64_t foreign_changes() const override { return 0; }
    void set_change_listener(std::function<void()>) override {}
    void set_presence_source(std::function<std::vector<member>()>) override {}
    bool online_elsewhere(const std::string&, const std::string&) const override { return false; }
};

}  // namespace quelt
