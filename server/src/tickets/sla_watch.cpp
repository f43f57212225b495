#include "tickets/sla_watch.h"

#include "tickets/ticket_json.h"

namespace quelt::tickets {

sla_watch::sla_watch(services& svc)
    : m_svc(svc),
      m_worker(
          "SLA watch", [this] { run(); }, std::chrono::seconds(svc.config.sla_check_seconds)) {
    // The first look starts the watch at once, so crossings from now on are told.
    m_worker.poke();
}

void sla_watch::run() {
    if (!m_svc.cluster->leads("sla watch")) return;
    m_svc.store.tickets().record_sla_crossings(m_svc.now(), sla_event);
}

}  // namespace quelt::tickets
