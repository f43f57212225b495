#pragma once

#include <memory>

#include "app/services.h"
#include "events/worker.h"

namespace quelt::accounts {

// Erases closed accounts whose 30 days are up: at start and then every ten minutes.
class account_purge {
public:
    explicit account_purge(services& svc);

private:
    services& m_svc;
    std::unique_ptr<events::worker> m_worker;
};

}  // namespace quelt::accounts
