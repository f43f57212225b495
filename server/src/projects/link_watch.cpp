/*
 * Asks the remote app about up to 200 unfinished links a pass, only while this instance leads, and
 * hands apply_remote just the issues whose status differs from the stored one.
 */
#include "projects/link_watch.h"

#include "projects/link_json.h"

namespace quelt::projects {

link_watch::link_watch(services& svc) : m_svc(svc) {
    const auto& c = svc.config;
    if (c.projects_url.empty() || !c.projects_webhook_secret.empty()) return;
    // The callback holds this, so the object must stay at its address while the worker exists.
    m_worker = std::make_unique<events::worker>(
        "project links", [this] { poll_once(); }, std::chrono::seconds(c.projects_poll_seconds));
}

void link_watch::poll_once() {
    if (!m_svc.cluster->leads("project links")) return;
    auto& remote = client_for(m_svc.config);
    auto& store = m_svc.store.workflow();
    for (const auto& link : store.unfinished_links(app_name, 200)) {
        auto answer = remote.get_issue(link.workspace_id, link.remote_ref);
        // A failed request or an unreadable answer leaves this link as it was, and the pass goes
        // on.
        if (!answer.ok) continue;
        auto issue = issue_fields(answer.body);
        if (issue.is_null()) continue;
        auto state = issue_state(issue);
        if (state.status == link.remote_status) continue;
        apply_remote(store, link.workspace_id, link.remote_ref, state, m_svc.now());
    }
}

}  // namespace quelt::projects
