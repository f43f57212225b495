/*
 * Keeps webhook endpoints and the queue of deliveries to them. An event becomes one pending
 * delivery for each endpoint subscribed to it; a sender leases due deliveries with take_due and
 * reports each result with record_attempt, which settles the delivery or schedules another try.
 * The pair of status and next_attempt_at drives the queue: only pending rows whose time has come
 * are handed out.
 */
#include <nlohmann/json.hpp>

#include "auth/crypto.h"
#include "storage/sqlite/bridge_sql.h"
#include "storage/sqlite/bridge_store.h"

namespace quelt::sqlite {
namespace {

// read_delivery reads these by position, so a change of order here must be made there too. Queries
// must name the deliveries d and the endpoints e.
constexpr const char* delivery_columns =
    "d.id, d.endpoint_id, d.workspace_id, d.event_type, d.payload, d.status, d.attempt_count, "
    "d.next_attempt_at, "
    "d.last_status, d.last_answer, d.created_at, e.url, e.secret";

webhook_delivery read_delivery(statement& s) {
    webhook_delivery d;
    d.id = s.text(0);
    d.endpoint_id = s.text(1);
    d.workspace_id = s.text(2);
    d.event_type = s.text(3);
    d.payload = s.text(4);
    d.status = s.text(5);
    d.attempt_count = static_cast<int>(s.integer(6));
    d.next_attempt_at = s.integer(7);
    // Stays empty while the column is NULL, as record_attempt leaves it when an attempt brought no
    // status.
    if (auto v = s.optional_integer(8)) d.last_status = static_cast<int>(*v);
    d.last_answer = s.text(9);
    d.created_at = s.integer(10);
    d.url = s.text(11);
    d.secret = s.text(12);
    return d;
}

}  // namespace

// Works on the caller's connection, so inside an open transaction the deliveries commit or roll
// back together with the change that caused them.
void enqueue_webhook_deliveries(connection& c, const std::string& workspace_id, const std::string& event_type,
                                const std::string& payload, int64_t now) {
    // The targets are collected in a scope of their own, so the select is finished before the
    // inserts begin.
    std::vector<std::string> targets;
    {
        auto s = c.prepare("SELECT id, event_types FROM webhook_endpoints WHERE workspace_id = ?");
        s.bind(1, workspace_id);
        while (s.step()) {
            // With exceptions turned off, unreadable JSON gives a value that is not an array, and
            // the endpoint is skipped instead of failing the caller's write.
            auto types = nlohmann::json::parse(s.text(1), nullptr, false);
            if (types.is_array() && std::find(types.begin(), types.end(), event_type) != types.end())
                targets.push_back(s.text(0));
        }
    }
    for (const auto& endpoint : targets) {
        auto s = c.prepare(
            "INSERT INTO webhook_deliveries (id, endpoint_id, workspace_id, event_type, payload, "
            "next_attempt_at, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, new_uuid()).bind(2, endpoint).bind(3, workspace_id).bind(4, event_type).bind(5, payload);
        // A next_attempt_at of now makes the delivery due at once. The status and attempt count
        // are left to the table's defaults.
        s.bind(6, now).bind(7, now).bind(8, now).run();
    }
}

void sqlite_webhook_store::create_endpoint(const webhook_endpoint& e) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO webhook_endpoints (id, workspace_id, url, event_types, secret, created_at) VALUES "
            "(?, ?, ?, ?, ?, ?)");
        // The event types are stored as the text of a JSON array, the form
        // enqueue_webhook_deliveries and endpoints parse back.
        s.bind(1, e.id).bind(2, e.workspace_id).bind(3, e.url).bind(4, nlohmann::json(e.event_types).dump());
        s.bind(5, e.secret).bind(6, e.created_at).run();
    });
}

std::vector<webhook_endpoint> sqlite_webhook_store::endpoints(const std::string& workspace_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT id, workspace_id, url, event_types, created_at FROM webhook_endpoints WHERE workspace_id "
            "= ? ORDER BY "
            "created_at, id");
        s.bind(1, workspace_id);
        std::vector<webhook_endpoint> out;
        while (s.step()) {
            // The secret is not selected and stays empty in listings.
            webhook_endpoint e{s.text(0), s.text(1), s.text(2), {}, "", s.integer(4)};
            auto types = nlohmann::json::parse(s.text(3), nullptr, false);
            if (types.is_array())
                for (const auto& t : types)
                    if (t.is_string()) e.event_types.push_back(t.get<std::string>());
            out.push_back(std::move(e));
        }
        return out;
    });
}

// The workspace is part of the match, so an id from another workspace deletes nothing and gives
// false. Deliveries are read through a join with their endpoint, so none is listed or sent once it
// is gone.
bool sqlite_webhook_store::delete_endpoint(const std::string& workspace_id, const std::string& id) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM webhook_endpoints WHERE workspace_id = ? AND id = ?");
        s.bind(1, workspace_id).bind(2, id).run();
        return s.changes() > 0;
    });
}

std::vector<webhook_delivery> sqlite_webhook_store::deliveries(const std::string& workspace_id,
                                                               const std::string& endpoint_id, int limit) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            std::string("SELECT ") + delivery_columns +
            " FROM webhook_deliveries d JOIN webhook_endpoints e ON e.id = d.endpoint_id WHERE "
            "d.workspace_id = ? AND d.endpoint_id = ? ORDER BY d.created_at DESC, d.rowid DESC LIMIT ?");
        s.bind(1, workspace_id).bind(2, endpoint_id).bind(3, limit);
        std::vector<webhook_delivery> out;
        while (s.step()) {
            out.push_back(read_delivery(s));
            // The shared column list includes the endpoint's secret, which is needed for sending
            // but not for a listing.
            out.back().secret.clear();
        }
        return out;
    });
}

std::vector<webhook_delivery> sqlite_webhook_store::take_due(int64_t now, int64_t lease_until, int limit) {
    // Every sender asks once a second and after each commit: asking takes the write lock only when
    // something is due.
    bool any = m_db.read([&](connection& c) {
        return c
            .prepare(
                "SELECT 1 FROM webhook_deliveries WHERE status = 'pending' AND next_attempt_at <= ? LIMIT 1")
            .bind(1, now)
            .step();
    });
    if (!any) return {};
    // The select is repeated under the write, since another sender may have leased the rows after
    // the first look; the result can then be empty.
    return m_db.write([&](connection& c) {
        auto s = c.prepare(
            std::string("SELECT ") + delivery_columns +
            " FROM webhook_deliveries d JOIN webhook_endpoints e ON e.id = d.endpoint_id WHERE d.status = "
            "'pending' AND d.next_attempt_at <= ? ORDER BY d.next_attempt_at, d.rowid LIMIT ?");
        s.bind(1, now).bind(2, limit);
        std::vector<webhook_delivery> out;
        while (s.step()) out.push_back(read_delivery(s));
        s.run();
        // The lease only moves next_attempt_at; the status stays pending. With lease_until 1060, a
        // call at 1030 passes the row over, and one at 1060 takes it again if no result was
        // recorded, so a sender that dies loses nothing.
        for (const auto& d : out)
            c.prepare("UPDATE webhook_deliveries SET next_attempt_at = ? WHERE id = ?")
                .bind(1, lease_until)
                .bind(2, d.id)
                .run();
        return out;
    });
}

void sqlite_webhook_store::record_attempt(const std::string& id, std::optional<int> status,
                                          const std::string& answer, bool delivered,
                                          std::optional<int64_t> retry_at, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "UPDATE webhook_deliveries SET attempt_count = attempt_count + 1, last_status = ?, last_answer = "
            "?, status = ?, "
            "next_attempt_at = ?, updated_at = ? WHERE id = ?");
        if (status)
            s.bind(1, *status);
        else
            s.bind(1, nullptr);
        // Success wins over a retry time. Without either the delivery has failed for good, and the
        // now stored below as next_attempt_at has no effect, because take_due reads only pending
        // rows.
        s.bind(2, answer).bind(3, delivered ? "delivered" : retry_at ? "pending" : "failed");
        s.bind(4, retry_at.value_or(now)).bind(5, now).bind(6, id).run();
    });
}

bool sqlite_webhook_store::resend(const std::string& workspace_id, const std::string& id, int64_t now) {
    return m_db.write([&](connection& c) {
        // A resent delivery gets a fresh day of retries.
        auto s = c.prepare(
            "UPDATE webhook_deliveries SET status = 'pending', next_attempt_at = ?, created_at = ?, "
            "updated_at = ? WHERE "
            "workspace_id = ? AND id = ?");
        // The new created_at also moves the delivery to the top of the listing. The attempt count
        // and last answer are kept.
        s.bind(1, now).bind(2, now).bind(3, now).bind(4, workspace_id).bind(5, id).run();
        return s.changes() > 0;
    });
}

}  // namespace quelt::sqlite
