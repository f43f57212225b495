/*
 * Fills the demo workspace with generated tickets by writing rows straight into the SQLite tables.
 * It first reads the ids that tickets refer to, such as statuses, members, contacts and policies,
 * and then inserts tickets whose fields are drawn from a generator with a fixed seed. Some tickets
 * also get a message, and recent ones among those get unread marks. Numbering continues after the
 * highest existing ticket, and the counter row is brought up to date at the end, all within one
 * write call.
 */
#include "bulk_tickets.h"

#include <cstdio>
#include <random>
#include <vector>

#include "storage/sqlite/database.h"

namespace {

using quelt::sqlite::connection;

// Expects a statement with a single placeholder, for the workspace, and collects its first result
// column as text in the order of the query.
std::vector<std::string> column(connection& c, const std::string& sql, const std::string& ws) {
    auto s = c.prepare(sql);
    s.bind(1, ws);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

const char* const words[] = {"printer", "invoice", "refund",   "login", "delivery", "password",
                             "export",  "licence", "shipment", "crash", "billing",  "upgrade",
                             "access",  "report",  "Счёт",     "配送"};

}  // namespace

void add_bulk_tickets(const std::filesystem::path& db_file, int count, int64_t now) {
    quelt::sqlite::database db(db_file, 1);
    db.write([&](connection& c) {
        std::string ws;
        {
            auto s = c.prepare("SELECT id FROM workspaces WHERE nick_name = 'demo'");
            if (!s.step()) throw quelt::sqlite::storage_error("no demo workspace");
            ws = s.text(0);
        }
        // Ordered because the position matters: a category from 0 to 4 is used below as an index
        // into this list, so the workspace needs at least five statuses.
        auto statuses =
            column(c, "SELECT id FROM ticket_statuses WHERE workspace_id = ? ORDER BY order_number", ws);
        // Members, contacts and customers are picked at random by a remainder of the list size, so
        // none of these lists may be empty.
        auto agents = column(c, "SELECT user_id FROM memberships WHERE workspace_id = ?", ws);
        auto contacts = column(c, "SELECT id FROM contacts WHERE workspace_id = ? AND type = 0", ws);
        auto customers = column(c, "SELECT id FROM contacts WHERE workspace_id = ? AND type = 1", ws);
        // Sorted by priority so that a ticket's priority, 0 to 3, is also the index of its policy.
        // That takes at least four policies.
        auto policies = column(c, "SELECT id FROM sla_policies WHERE workspace_id = ? ORDER BY priority", ws);
        // COALESCE turns the missing maximum of an empty table into 0, so numbering starts at 1.
        // With a highest number of 120 it starts at 121. Ids are built from the number, so
        // continuing here keeps them apart as well.
        int64_t first = 0;
        {
            auto s = c.prepare("SELECT COALESCE(MAX(number), 0) FROM tickets WHERE workspace_id = ?");
            s.bind(1, ws);
            s.step();
            first = s.integer(0) + 1;
        }
        std::mt19937 rnd(7);
        // Returns a value from 0 to n - 1; n must not be 0.
        auto pick = [&](size_t n) { return static_cast<size_t>(rnd() % n); };
        // Minutes to the response and to the resolution, indexed by priority. They are multiplied
        // by 60 below because times are in seconds: priority 3 is due for a response after 900 s
        // and for resolution after 14400 s.
        const int64_t targets[4][2] = {{480, 4320}, {240, 1440}, {60, 480}, {15, 240}};
        for (int i = 0; i < count; ++i) {
            int64_t number = first + i;
            int64_t created = now - static_cast<int64_t>(rnd() % (365 * 86400));
            int priority = static_cast<int>(pick(4));
            // Most of a year's tickets are finished; about one in eight is still being worked.
            int category = pick(8) == 0 ? static_cast<int>(pick(3)) : 3 + static_cast<int>(pick(2));
            // About one ticket in five has a message. Its time lies less than two hours after
            // creation and is drawn even when no message follows.
            bool has_message = pick(5) == 0;
            int64_t message_at = created + static_cast<int64_t>(pick(7200));
            char label[32];
            // Pads to five digits and grows beyond them: 421 gives TKT-00421 and 123456 gives
            // TKT-123456.
            std::snprintf(label, sizeof label, "TKT-%05lld", static_cast<long long>(number));
            std::string title = std::string(words[pick(std::size(words))]) + " issue " +
                                words[pick(std::size(words))] + " #" + std::to_string(number);
            char id_text[48];
            // Puts the number into the last twelve digits of a UUID-shaped id, so distinct numbers
            // give distinct ids. The text is 36 characters and fits the buffer with its
            // terminator.
            std::snprintf(id_text, sizeof id_text, "b0000000-0000-4000-8000-%012lld",
                          static_cast<long long>(number));
            std::string id = id_text;
            // The description is a literal in the statement, so from `priority` on a parameter's
            // index is one lower than the position of its column.
            auto s = c.prepare(
                "INSERT INTO tickets (id, workspace_id, number, ticket_number, title, description, priority, "
                "status_id, "
                "system_status, assigned_agent_id, contact_id, customer_id, created_by, sla_policy_id, "
                "response_due_at, "
                "resolution_due_at, responded_at, resolved_at, created_at, updated_at, last_message_at, "
                "last_message_preview, activity_at, message_count) "
                "VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            s.bind(1, id).bind(2, ws).bind(3, number).bind(4, label).bind(5, title).bind(6, priority);
            s.bind(7, statuses[static_cast<size_t>(category)]).bind(8, category);
            // The one extra value stands for an unassigned ticket: with four agents, about one
            // ticket in five gets a null agent.
            size_t agent = pick(agents.size() + 1);
            if (agent < agents.size())
                s.bind(9, agents[agent]);
            else
                s.bind(9, nullptr);
            s.bind(10, contacts[pick(contacts.size())]).bind(11, customers[pick(customers.size())]);
            s.bind(12, agents[pick(agents.size())]).bind(13, policies[static_cast<size_t>(priority)]);
            s.bind(14, created + targets[priority][0] * 60).bind(15, created + targets[priority][1] * 60);
            // The timestamps follow the category: 0 has no response yet, 1 and 2 were answered
            // half an hour after creation, and 3 and 4 were also resolved after a day.
            if (category >= 1)
                s.bind(16, created + 1800);
            else
                s.bind(16, nullptr);
            if (category >= 3)
                s.bind(17, created + 86400);
            else
                s.bind(17, nullptr);
            s.bind(18, created).bind(19, created);
            if (has_message)
                s.bind(20, message_at).bind(21, "Any news on this?");
            else
                s.bind(20, nullptr).bind(21, nullptr);
            // These fields repeat what the message row says, so they must agree with the insert
            // below: with a message the activity time is the message's and the count is 1, without
            // one it is the creation time and 0.
            s.bind(22, has_message ? message_at : created).bind(23, has_message ? 1 : 0).run();
            if (has_message) {
                auto m = c.prepare(
                    "INSERT INTO ticket_messages (id, ticket_id, sender_name, content, created_at) VALUES "
                    "(?, ?, ?, ?, ?)");
                std::string message_id = id;
                // The message id reuses the ticket's digits and differs in its first character,
                // which ties the two together for a reader of the table.
                message_id[0] = 'c';
                std::string content = "Hello, the ";
                content += words[pick(std::size(words))];
                content += " still fails.";
                m.bind(1, message_id)
                    .bind(2, id)
                    .bind(3, "Customer")
                    .bind(4, content)
                    .bind(5, message_at)
                    .run();
                // Agents keep up with their inbox: only the last two weeks' conversations are unread.
                if (created > now - 14 * 86400) {
                    // Each member of the workspace gets a row, not just the assigned agent, so the
                    // number of unread rows grows with the number of members.
                    for (const auto& agent_id : agents) {
                        auto u = c.prepare(
                            "INSERT INTO ticket_unread (user_id, ticket_id, unread_count) VALUES (?, ?, 1)");
                        u.bind(1, agent_id).bind(2, id).run();
                    }
                }
            }
        }
        // Stores the last number handed out, in step with the rows above: starting at 121, a count
        // of 100 leaves 220 here.
        auto counter =
            c.prepare("INSERT OR REPLACE INTO ticket_counters (workspace_id, last_number) VALUES (?, ?)");
        counter.bind(1, ws).bind(2, first + count - 1).run();
    });
}
