/*
 * Hands the current time to the store on a worker, which erases the closed accounts that are due;
 * a pass ends at once unless this node leads "account purge".
 */
#include "accounts/account_purge.h"

#include <cstdio>

namespace quelt::accounts {

account_purge::account_purge(services& svc) : m_svc(svc) {
    m_worker = std::make_unique<events::worker>(
        "account purge",
        [this] {
            if (!m_svc.cluster->leads("account purge")) return;
            int erased = m_svc.store.accounts().purge_closed_accounts(m_svc.now());
            if (erased > 0) std::fprintf(stderr, "erased %d closed account(s)\n", erased);
        },
        std::chrono::minutes(10));
    m_worker->poke();
}

}  // namespace quelt::accounts
