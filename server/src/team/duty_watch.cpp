#include "team/duty_watch.h"

#include <algorithm>

#include "chat/system_messages.h"
#include "tickets/ticket_json.h"

namespace quelt::team {
namespace {

constexpr int dispatch_batch = 100;

}  // namespace

duty_watch::duty_watch(services& svc)
    : m_svc(svc),
      m_worker(
          "duty watch", [this] { run(); }, std::chrono::milliseconds(1000)) {}

void duty_watch::run() {
    if (!m_svc.cluster->leads("duty watch")) {
        // Whoever leads next starts the grace of every member afresh.
        m_seen.clear();
        return;
    }
    if (m_seen.empty()) m_svc.store.team().start_dispatch(m_svc.now());
    check_out_vanished();
    hand_out_new_tickets();
}

void duty_watch::check_out_vanished() {
    auto now = m_svc.now();
    std::map<std::pair<std::string, std::string>, int64_t> still;
    for (auto& m : m_svc.store.team().checked_in()) {
        auto key = std::make_pair(m.workspace_id, m.user_id);
        auto seen = m_seen.find(key);
        // A member first looked at (also after a restart) gets the whole grace from now.
        int64_t last = seen == m_seen.end() ? now : seen->second;
        if (m_svc.member_online && m_svc.member_online(m.workspace_id, m.user_id)) last = now;
        if (now - last >= m_svc.config.duty_offline_grace) {
            m_svc.store.team().set_availability(m.workspace_id, m.user_id, false, "offline", now);
            continue;
        }
        still.emplace(std::move(key), last);
    }
    // Keeps the map non-empty after the first pass so the dispatch cursors start only once.
    still.emplace(std::make_pair(std::string(), std::string()), now);
    m_seen = std::move(still);
}

void duty_watch::hand_out_new_tickets() {
    auto& team = m_svc.store.team();
    while (true) {
        auto batch = team.undispatched(dispatch_batch);
        if (batch.empty()) return;
        for (const auto& c : batch) {
            auto now = m_svc.now();
            std::optional<ticket_row> row;
            if (c.unassigned && !c.ticket_id.empty())
                row = m_svc.store.tickets().find_ticket(c.workspace_id, c.ticket_id, "");
            auto waiting = c;
            waiting.unassigned = row && !row->assigned_agent_id;
            unstaffed_notice notice;
            if (row) {
                auto ws = m_svc.store.workspaces().find_workspace(c.workspace_id);
                // Like every notification, none for the one who caused it: an owner making the ticket knows.
                std::string owner = ws && row->created_by != ws->owner_user_id ? ws->owner_user_id : "";
                notice = {owner, row->id, row->ticket_number + " · nobody is checked in",
                          row->ticket_number + " · every checked-in agent is at the open-ticket limit",
                          row->title};
            }
            auto agent = team.dispatch(waiting, m_svc.config.duty_open_ticket_limit, notice, now);
            if (!agent) continue;
            m_svc.store.tickets().assign_ticket(c.workspace_id, c.ticket_id, *agent, *agent, now,
                                                chat::noted_change_events("", "Round robin", now));
        }
        if (batch.size() < static_cast<size_t>(dispatch_batch)) return;
    }
}

}  // namespace quelt::team
