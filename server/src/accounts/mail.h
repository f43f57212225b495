#pragma once

#include <memory>
#include <string>

#include "app/services.h"
#include "events/worker.h"
#include "storage/account_store.h"

namespace quelt::accounts {

mail_message make_mail(const std::string& recipient, const std::string& subject, const std::string& body);
// The message as it goes on the wire or into the outbox, lines ended by CRLF.
std::string render_mail(const settings& config, const mail_message& mail, int64_t now);

// Hands queued mail to the relay, or to <data-dir>/outbox/ when none is configured. A message is
// marked sent right after the relay accepts it; it keeps its Message-ID across retries.
class mailer {
public:
    explicit mailer(services& svc);
    void poke();
    // One pass over the due messages; what the worker runs.
    void send_due();

private:
    bool deliver(const mail_message& mail, std::string& error);
    int64_t retry_at(const mail_message& mail) const;

    services& m_svc;
    std::unique_ptr<events::worker> m_worker;
};

}  // namespace quelt::accounts
