#include "notifications/feeder.h"

#include "notifications/rules.h"

namespace quelt::notifications {
namespace {

constexpr int batch = 500;
constexpr auto prune_every = std::chrono::minutes(1);

}  // namespace

feeder::feeder(notification_store& notes, event_store& events, int64_t keep_events,
               std::function<bool()> leads)
    : m_notes(notes),
      m_events(events),
      m_keep(std::max<int64_t>(1, keep_events)),
      m_leads(std::move(leads)),
      m_next_prune(std::chrono::steady_clock::now()),
      m_worker(
          "notification feeder", [this] { run(); }, std::chrono::seconds(30)) {}

void feeder::run() {
    if (!m_leads()) return;
    while (auto consumed = m_notes.consume_events(notifications_for, batch)) m_since_prune += consumed;
    // Pruning commits, and every commit wakes this thread again: only now and then, or it never rests.
    auto now = std::chrono::steady_clock::now();
    if (now < m_next_prune && m_since_prune < m_keep) return;
    m_next_prune = now + prune_every;
    m_since_prune = 0;
    m_events.prune(m_keep);
}

}  // namespace quelt::notifications
