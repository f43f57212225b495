#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelt {

struct stored_event {
    int64_t seq = 0;
    std::string type;
    std::string data;  // JSON object text, as recorded
    int64_t created_at = 0;
};

// Live events of a workspace are numbered without gaps or repeats, across restarts.
//
// What every implementation must keep, on any database:
// - Numbers come from one counter row per workspace, raised in the transaction that records the
//   event (`... DO UPDATE SET last_seq = last_seq + 1 RETURNING`). The row lock makes concurrent
//   writers, on one instance or several, wait for each other, so numbers are gapless, never repeat,
//   and become visible in number order: a reader that saw seq N committed has seen every seq below N.
// - An event is written with the change it reports, in one transaction (take_event_sequence), and the
//   broker outbox row of a ticket event in that same transaction too (bridge_store).
// - The commit listener is called only after a commit, never for work that was rolled back.
class event_store {
public:
    virtual ~event_store() = default;
    virtual int64_t next_sequence(const std::string& workspace_id) = 0;
    virtual int64_t last_sequence(const std::string& workspace_id) = 0;
    // Committed events with seq > after, oldest first.
    virtual std::vector<stored_event> events_after(const std::string& workspace_id, int64_t after,
                                                   int limit) = 0;
    // Keeps only the newest `keep` events of every workspace.
    virtual void prune(int64_t keep) = 0;
    // Called after every committed write (events or not); must be cheap and must not throw.
    virtual void set_commit_listener(std::function<void()> listener) = 0;
};

}  // namespace quelt
