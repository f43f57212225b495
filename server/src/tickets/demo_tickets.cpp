/*
 * Fills the demo workspace with statuses, SLA policies and 64 tickets that have conversations,
 * assignments and read marks. seed_demo_tickets first creates the statuses and collects the
 * people, because seed_one picks from those lists by index. One sequence object runs through all
 * the tickets, so adding, removing or moving a draw changes everything generated after it. Times
 * are counted back from a single reading of the clock, and later steps are held to that moment so
 * that nothing is dated in the future.
 */
#include "accounts/workspace_setup.h"
#include "auth/crypto.h"
#include "demo/seed.h"

namespace quelt {
namespace {

// Picked by ticket index modulo the list length, so the 64 tickets go through the 18 subjects
// three times and then use the first ten again.
const char* const subjects[] = {
    "Cannot sign in after password reset",
    "Invoice shows the wrong VAT rate",
    "Delivery arrived damaged",
    "Export to spreadsheet is empty",
    "Request for a second user licence",
    "App crashes when uploading a photo",
    "Refund not received yet",
    "Change of billing address",
    "Printer driver for the label printer",
    "Order stuck in processing",
    "Question about the annual plan",
    "Two-factor codes arrive late",
    "Не работает принтер в офисе",
    "Adresse de livraison incorrecte",
    "請求書の再発行をお願いします",
    "API rate limit reached every morning",
    "Missing items in the last shipment",
    "Cannot change the account owner",
};
const char* const customer_lines[] = {"Hello, this started this morning and blocks our team.",
                                      "Could you please have a look today?",
                                      "We tried again and it still happens.", "Any update on this?",
                                      "Thanks, that helped, but one thing is left."};
const char* const agent_lines[] = {
    "Thanks for reaching out, I am looking into it now.", "Could you send us a screenshot of the error?",
    "We have found the cause and a fix is on its way.", "This should be solved now; please confirm."};

// Small deterministic generator so every demo start looks the same.
struct sequence {
    uint32_t state = 20261231;
    uint32_t next(uint32_t bound) {
        // Unsigned arithmetic wraps at 32 bits, which is well defined and serves as the modulus
        // here. The low bits of such a generator repeat after short periods, so the shift drops
        // eight of them. The bound must not be zero, since it is a divisor.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

std::vector<std::string> contact_ids(services& svc, const std::string& workspace_id, int type) {
    std::vector<std::string> out;
    // Asks for the first page of 100, so larger contact lists are used only in part.
    for (const auto& c : svc.store.contacts().list_contacts(workspace_id, {type}, 1, 100).items)
        out.push_back(c.id);
    return out;
}

// agents and names run in parallel: names[i] belongs to agents[i], and seed_one reads both with
// one index.
struct people {
    std::vector<std::string> agents;
    std::vector<std::string> names;
    std::vector<std::string> contacts;
    std::vector<std::string> customers;
};

void seed_one(services& svc, const std::string& ws, const std::vector<std::string>& status_ids,
              const people& p, sequence& rnd, int index, int64_t now) {
    auto& store = svc.store.tickets();
    // Spread over six months, the newest in the last hours so today's figures are not empty.
    int64_t age =
        index < 6 ? int64_t{rnd.next(20) + 1} * 1800 : int64_t{rnd.next(180) + 1} * 86400 + rnd.next(86400);
    int64_t created = now - age;
    new_ticket t;
    t.id = new_uuid();
    t.workspace_id = ws;
    t.title = subjects[static_cast<size_t>(index) % std::size(subjects)];
    t.description = "Reported through the support form.";
    t.priority = static_cast<int>(rnd.next(4));
    size_t who = rnd.next(static_cast<uint32_t>(p.contacts.size()));
    t.contact_id = p.contacts[who];
    // The contact's index, wrapped to the length of the customer list, chooses the customer, so
    // one contact keeps the same customer on every ticket.
    t.customer_id = p.customers[who % p.customers.size()];
    t.created_by = p.agents[rnd.next(static_cast<uint32_t>(p.agents.size()))];
    auto w = store.create_ticket(t, created, {});
    if (!w.row) return;

    int64_t at = created;
    int replies = static_cast<int>(rnd.next(4));
    // Makes one to four messages, 5 to 244 minutes apart. Even turns are the customer's, so each
    // conversation opens with the customer and then alternates.
    for (int i = 0; i <= replies; ++i) {
        at += int64_t{rnd.next(240) + 5} * 60;
        // Stops before a message would lie in the future. The time in at may then be past now,
        // which is why the later steps take the minimum with now.
        if (at >= now) break;
        bool from_agent = i % 2 == 1;
        size_t agent = rnd.next(static_cast<uint32_t>(p.agents.size()));
        new_message m{new_uuid(), t.id, std::nullopt, std::nullopt, "Customer", "", false};
        if (from_agent) {
            m.sender_user_id = p.agents[agent];
            m.sender_name = p.names[agent];
            m.content = agent_lines[rnd.next(std::size(agent_lines))];
        } else {
            m.sender_contact_id = *t.contact_id;
            m.content = customer_lines[rnd.next(std::size(customer_lines))];
        }
        store.add_message(ws, m, at, {});
    }
    // The bound is one more than the number of agents. With three agents the draw is 0 to 3, and 3
    // leaves the ticket unassigned.
    uint32_t agent = rnd.next(static_cast<uint32_t>(p.agents.size()) + 1);
    if (agent < p.agents.size())
        store.assign_ticket(ws, t.id, p.agents[agent], p.agents[agent], created + 600, {});
    // Older tickets are mostly finished; recent ones mostly still being worked.
    uint32_t category = age > 30 * 86400 ? 3 + rnd.next(2) : rnd.next(5);
    if (category > 0) {
        ticket_patch patch;
        patch.status_id = status_ids[category];
        int64_t when = std::min(now, at + int64_t{rnd.next(600) + 30} * 60);
        store.update_ticket(ws, t.id, patch, t.created_by.value_or(""), when, {});
    }
    // Agents have read older conversations; the newest ones are still unread.
    if (age > 3 * 86400) {
        for (const auto& id : p.agents) store.mark_read(ws, t.id, id, std::min(now, at + 60), {});
    }
}

}  // namespace

void seed_demo_tickets(services& svc, const demo_ids& ids) {
    auto demo_statuses = accounts::create_default_statuses(svc, ids.demo_workspace);
    accounts::create_default_statuses(svc, ids.northwind_workspace);
    // The board's kanban has an "In Review" column; the demo workspace holds that status (before
    // Resolved) so every column can be tried.
    svc.store.workflow().create_status(ids.demo_workspace, new_uuid(), {"In Review", 4, 1, std::nullopt},
                                       svc.now());
    accounts::create_default_sla_policies(svc, ids.demo_workspace);
    people p;
    p.agents = {ids.admin_user, ids.agent_users[0], ids.agent_users[1]};
    for (const auto& id : p.agents) {
        auto u = svc.store.auth().find_user(id);
        p.names.push_back(u ? u->first_name + " " + u->last_name : "Agent");
    }
    p.contacts = contact_ids(svc, ids.demo_workspace, 0);
    p.customers = contact_ids(svc, ids.demo_workspace, 1);
    // Without this return seed_one would draw with a bound of zero and divide by it. The statuses
    // and policies made above stay in place.
    if (p.contacts.empty() || p.customers.empty()) return;
    sequence rnd;
    int64_t now = svc.now();
    for (int i = 0; i < 64; ++i) seed_one(svc, ids.demo_workspace, demo_statuses, p, rnd, i, now);
}

}  // namespace quelt
