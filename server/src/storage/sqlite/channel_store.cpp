/*
 * Keeps the WhatsApp channel's state in SQLite: routes from phone numbers to workspaces, inbound
 * messages, ticket conversations and the outbox of replies. record_delivery stores a message once,
 * pending_inbound offers it until finish_inbound closes it, and queue_bot_reply or
 * link_conversation puts replies in the outbox. A reply then goes from due_replies through
 * begin_attempt to finish_attempt, while status callbacks may move the same row at any time.
 * recover_interrupted picks up sends that never reached finish_attempt. next_attempt_at is in
 * milliseconds, whereas the now arguments and created_at are in seconds.
 */
#include "storage/sqlite/channel_store.h"

#include "storage/sqlite/message_rows.h"

namespace quelt::sqlite {
namespace {

// read_outbox takes these by position, so a new column belongs at the end, together with a new
// line there.
constexpr const char* outbox_columns =
    "id, workspace_id, ticket_id, message_id, inbound_id, phone_number_id, to_mobile, body, state, attempts, "
    "next_attempt_at, created_at, provider_message_id, last_error, parts_sent";

outbox_item read_outbox(const statement& s) {
    outbox_item o;
    o.id = s.integer(0);
    o.workspace_id = s.text(1);
    o.ticket_id = s.text(2);
    // A bot reply is queued with inbound_id and an agent's reply with message_id, so the one that
    // is set tells the two kinds apart.
    o.message_id = s.optional_text(3);
    o.inbound_id = s.optional_text(4);
    o.phone_number_id = s.text(5);
    o.to_mobile = s.text(6);
    o.body = s.text(7);
    o.state = s.text(8);
    o.attempts = static_cast<int>(s.integer(9));
    o.next_attempt_at = s.integer(10);
    o.created_at = s.integer(11);
    o.provider_message_id = s.optional_text(12);
    o.last_error = s.optional_text(13);
    o.parts_sent = static_cast<int>(s.integer(14));
    return o;
}

// Stores an absent number as SQL NULL, so that "no value" stays distinct from 0.
void bind_optional(statement& s, int index, const std::optional<int64_t>& value) {
    if (value) {
        s.bind(index, *value);
    } else {
        s.bind(index, nullptr);
    }
}

// Meta reports sent, delivered and read in that order, but not always delivered in that order: a state
// only moves forward, and a failure stands unless the customer has already read the message.
void apply_status(connection& c, const delivery_status& st, int64_t now) {
    // The reply this callback names may not know its Meta id yet: its attempt was cut off by a crash.
    if (st.callback_data && st.callback_data->rfind("reply-", 0) == 0) {
        // The prefix is six characters long, so "reply-42" leaves "42", which the query casts to
        // outbox id 42.
        auto id = st.callback_data->substr(6);
        // This must run before the update below, which finds its row by provider_message_id. Take
        // a reply left 'unknown' by a crash: a "delivered" callback first gives it the id and
        // makes it 'sent', then the second update makes it 'delivered'. The IS NULL test keeps an
        // id that is already known from being replaced.
        auto s = c.prepare(
            "UPDATE whatsapp_outbox SET provider_message_id = ?1, state = CASE WHEN state IN ('pending', "
            "'retry', "
            "'sending', 'unknown') THEN 'sent' ELSE state END, updated_at = ?2 WHERE id = CAST(?3 AS "
            "INTEGER) AND "
            "provider_message_id IS NULL");
        s.bind(1, st.provider_message_id).bind(2, now).bind(3, id).run();
    }
    const char* sql = nullptr;
    if (st.status == "sent") {
        // Only states from before a confirmed send are listed, so a late "sent" cannot pull a
        // delivered or read reply back.
        sql =
            "UPDATE whatsapp_outbox SET state = 'sent', updated_at = ?2 WHERE provider_message_id = ?1 "
            "AND state IN ('sending', 'unknown', 'retry', 'pending')";
    } else if (st.status == "delivered") {
        sql =
            "UPDATE whatsapp_outbox SET state = 'delivered', updated_at = ?2 WHERE provider_message_id = ?1 "
            "AND state NOT IN ('delivered', 'read')";
    } else if (st.status == "read") {
        sql = "UPDATE whatsapp_outbox SET state = 'read', updated_at = ?2 WHERE provider_message_id = ?1";
    } else if (st.status == "failed") {
        sql =
            "UPDATE whatsapp_outbox SET state = 'refused', last_error = ?3, updated_at = ?2 "
            "WHERE provider_message_id = ?1 AND state != 'read'";
    }
    // A status with no statement leaves the state alone, though an id learned from the callback
    // above stays recorded.
    if (!sql) return;
    auto s = c.prepare(sql);
    s.bind(1, st.provider_message_id).bind(2, now);
    // Only the "failed" statement has a third parameter, so binding it for the others would be out
    // of range.
    if (st.status == "failed") s.bind(3, st.error.value_or("failed"));
    s.run();
}

}  // namespace

bool sqlite_channel_store::is_platform_operator(const std::string& user_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare("SELECT 1 FROM platform_operators WHERE user_id = ?");
        s.bind(1, user_id);
        return s.step();
    });
}

void sqlite_channel_store::add_platform_operator(const std::string& user_id, int64_t now) {
    m_db.write([&](connection& c) {
        // Adding the same user again is harmless and keeps the first created_at.
        c.prepare("INSERT INTO platform_operators (user_id, created_at) VALUES (?, ?) ON CONFLICT DO NOTHING")
            .bind(1, user_id)
            .bind(2, now)
            .run();
    });
}

void sqlite_channel_store::set_route(const std::string& phone_number_id, const std::string& workspace_id,
                                     int64_t now) {
    m_db.write([&](connection& c) {
        // A phone number leads to one workspace at a time. Setting it again moves the number to
        // the new workspace and leaves created_at as it was.
        c.prepare(
             "INSERT INTO whatsapp_routes (phone_number_id, workspace_id, created_at) VALUES (?, ?, ?) "
             "ON CONFLICT (phone_number_id) DO UPDATE SET workspace_id = excluded.workspace_id")
            .bind(1, phone_number_id)
            .bind(2, workspace_id)
            .bind(3, now)
            .run();
    });
}

std::optional<std::string> sqlite_channel_store::route_workspace(const std::string& phone_number_id) {
    return m_db.read([&](connection& c) -> std::optional<std::string> {
        auto s = c.prepare("SELECT workspace_id FROM whatsapp_routes WHERE phone_number_id = ?");
        s.bind(1, phone_number_id);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    });
}

std::vector<channel_route> sqlite_channel_store::routes() {
    return m_db.read([&](connection& c) {
        // The join drops a route whose workspace row does not exist, although route_workspace
        // would still return it.
        auto s = c.prepare(
            "SELECT r.phone_number_id, r.workspace_id, w.nick_name, w.name, r.created_at FROM "
            "whatsapp_routes r "
            "JOIN workspaces w ON w.id = r.workspace_id ORDER BY r.phone_number_id");
        std::vector<channel_route> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4)});
        return out;
    });
}

bool sqlite_channel_store::remove_route(const std::string& phone_number_id) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM whatsapp_routes WHERE phone_number_id = ?");
        s.bind(1, phone_number_id).run();
        return s.changes() > 0;
    });
}

int sqlite_channel_store::record_delivery(const std::vector<inbound_message>& messages,
                                          const std::vector<delivery_status>& statuses, int64_t now) {
    // Messages and statuses of one callback share a single write, so a failure part way does not
    // leave half of it stored.
    return m_db.write([&](connection& c) {
        int fresh = 0;
        for (const auto& m : messages) {
            auto s = c.prepare(
                "INSERT INTO whatsapp_inbound (provider_message_id, phone_number_id, mobile, "
                "message_type, "
                "profile_name, text, payload, sent_at, received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT DO NOTHING");
            s.bind(1, m.provider_message_id)
                .bind(2, m.phone_number_id)
                .bind(3, m.mobile)
                .bind(4, m.message_type);
            s.bind(5, m.profile_name)
                .bind(6, m.text)
                .bind(7, m.payload)
                .bind(8, m.sent_at)
                .bind(9, m.received_at);
            s.run();
            // A message that is already stored changes no row and adds 0: three messages with one
            // repeat give 2. finish_inbound empties rows but does not delete them, so a repeat is
            // recognised even after processing.
            fresh += s.changes();
        }
        for (const auto& st : statuses) apply_status(c, st, now);
        return fresh;
    });
}

std::vector<stored_inbound> sqlite_channel_store::pending_inbound(int limit) {
    return m_db.read([&](connection& c) {
        // Reading does not claim a message; it comes back on each call until finish_inbound sets
        // processed_at. The failure count is handed over but filters nothing, so the caller
        // decides when to give up.
        auto s = c.prepare(
            "SELECT provider_message_id, phone_number_id, mobile, message_type, profile_name, text, payload, "
            "sent_at, "
            "received_at, failures FROM whatsapp_inbound WHERE processed_at IS NULL ORDER BY id LIMIT ?");
        s.bind(1, limit);
        std::vector<stored_inbound> out;
        while (s.step()) {
            stored_inbound r;
            auto& m = r.message;
            m.provider_message_id = s.text(0);
            m.phone_number_id = s.text(1);
            m.mobile = s.text(2);
            m.message_type = s.text(3);
            m.profile_name = s.optional_text(4);
            m.text = s.optional_text(5);
            // A missing payload becomes an empty JSON object, so the caller can parse it without a
            // special case.
            m.payload = s.optional_text(6).value_or("{}");
            m.sent_at = s.integer(7);
            m.received_at = s.integer(8);
            r.failures = static_cast<int>(s.integer(9));
            out.push_back(std::move(r));
        }
        return out;
    });
}

void sqlite_channel_store::finish_inbound(const std::string& id, const inbound_outcome& o, int64_t now) {
    m_db.write([&](connection& c) {
        // Setting processed_at takes the message out of pending_inbound. The customer's text, name
        // and payload are wiped in the same step, so anything needed from them must be saved
        // before this call. The number, times and links remain for recent_inbound.
        auto s = c.prepare(
            "UPDATE whatsapp_inbound SET processed_at = ?, workspace_id = ?, ticket_id = ?, message_id = ?, "
            "reply_status = ?, text = NULL, profile_name = NULL, payload = NULL WHERE provider_message_id = "
            "?");
        s.bind(1, now)
            .bind(2, o.workspace_id)
            .bind(3, o.ticket_id)
            .bind(4, o.message_id)
            .bind(5, o.reply_status);
        s.bind(6, id).run();
    });
}

void sqlite_channel_store::note_inbound_failure(const std::string& id) {
    m_db.write([&](connection& c) {
        // Only the counter changes, so the message stays pending and will be offered again.
        c.prepare("UPDATE whatsapp_inbound SET failures = failures + 1 WHERE provider_message_id = ?")
            .bind(1, id)
            .run();
    });
}

std::vector<inbound_summary> sqlite_channel_store::recent_inbound(int limit) {
    return m_db.read([&](connection& c) {
        // The left join keeps messages that got no reply. Where a reply is in the outbox its
        // current state wins over reply_status, which was fixed when the message was finished.
        auto s = c.prepare(
            "SELECT i.provider_message_id, i.phone_number_id, i.mobile, i.message_type, i.sent_at, "
            "i.received_at, "
            "i.processed_at, COALESCE(o.state, i.reply_status), o.attempts, i.ticket_id FROM "
            "whatsapp_inbound i "
            "LEFT JOIN whatsapp_outbox o ON o.inbound_id = i.provider_message_id ORDER BY i.id DESC LIMIT ?");
        s.bind(1, limit);
        std::vector<inbound_summary> out;
        while (s.step()) {
            inbound_summary r;
            r.provider_message_id = s.text(0);
            r.phone_number_id = s.text(1);
            r.mobile = s.text(2);
            r.message_type = s.text(3);
            r.sent_at = s.integer(4);
            r.received_at = s.integer(5);
            r.processed_at = s.optional_integer(6);
            r.reply_status = s.optional_text(7);
            // The operators' words for a reply's states: waiting again after a failure is "retry".
            auto attempts = s.optional_integer(8).value_or(0);
            // An empty reply_status equals none of these strings and passes through unchanged. A
            // missing outbox row counts as 0 attempts, so "retry" is shown as "sending" until at
            // least one attempt has begun.
            if (r.reply_status == "pending") r.reply_status = "sending";
            if (r.reply_status == "retry" && attempts == 0) r.reply_status = "sending";
            // Delivery and reading are folded into "sent" for this list; ticket_replies still
            // gives the exact state.
            if (r.reply_status == "delivered" || r.reply_status == "read") r.reply_status = "sent";
            r.ticket_id = s.optional_text(9);
            out.push_back(std::move(r));
        }
        return out;
    });
}

std::optional<std::string> sqlite_channel_store::open_conversation(const std::string& workspace_id,
                                                                   const std::string& mobile) {
    return m_db.read([&](connection& c) -> std::optional<std::string> {
        // Open, in progress and waiting for the customer are active; resolved and closed are not.
        auto s = c.prepare(
            "SELECT c.ticket_id FROM whatsapp_conversations c JOIN tickets t ON t.id = c.ticket_id "
            "WHERE c.workspace_id = ? AND c.mobile = ? AND t.system_status < 3 ORDER BY c.created_at DESC "
            "LIMIT 1");
        s.bind(1, workspace_id).bind(2, mobile);
        // Nothing comes back both when the number was never linked and when each ticket linked to
        // it is resolved or closed. If several are active, the newest link is chosen.
        if (!s.step()) return std::nullopt;
        return s.text(0);
    });
}

void sqlite_channel_store::link_conversation(const std::string& ticket_id, const std::string& workspace_id,
                                             const std::string& phone_number_id, const std::string& mobile,
                                             const std::optional<std::string>& contact_id, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO whatsapp_conversations (ticket_id, workspace_id, phone_number_id, mobile, "
            "contact_id, created_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
        s.bind(1, ticket_id)
            .bind(2, workspace_id)
            .bind(3, phone_number_id)
            .bind(4, mobile)
            .bind(5, contact_id);
        s.bind(6, now).run();
        // A link that was already there ends the call, so the catch-up below runs only together
        // with the insert that created the link.
        if (s.changes() == 0) return;
        // The ticket exists a moment before it is linked (and longer when a crash falls between): an
        // agent's reply stored in that gap missed the outbox trigger, so it is queued here.
        auto q = c.prepare(
            "INSERT INTO whatsapp_outbox (workspace_id, ticket_id, message_id, phone_number_id, "
            "to_mobile, body, next_attempt_at, created_at, updated_at) "
            "SELECT ?2, m.ticket_id, m.id, ?3, ?4, m.content, m.created_at * 1000, m.created_at, "
            "m.created_at "
            "FROM ticket_messages m WHERE m.ticket_id = ?1 AND m.sender_user_id IS NOT NULL AND "
            "m.is_internal = 0 AND m.type = 1 ORDER BY m.seq ON CONFLICT DO NOTHING");
        // Only public messages of type 1 with a sending user are picked up, and the conflict
        // clause skips any already in the outbox. The due time is the message's own time in
        // milliseconds, 1700000000 becoming 1700000000000, so older replies come due first. SQLite
        // also needs the SELECT's WHERE clause, or it could read ON CONFLICT as part of a join.
        q.bind(1, ticket_id).bind(2, workspace_id).bind(3, phone_number_id).bind(4, mobile).run();
    });
}

bool sqlite_channel_store::message_exists(const std::string& message_id) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare("SELECT 1 FROM ticket_messages WHERE id = ?");
        s.bind(1, message_id);
        return s.step();
    });
}

void sqlite_channel_store::queue_bot_reply(const outbox_item& r, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO whatsapp_outbox (workspace_id, ticket_id, inbound_id, phone_number_id, "
            "to_mobile, "
            "body, next_attempt_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT "
            "DO NOTHING");
        s.bind(1, r.workspace_id).bind(2, r.ticket_id).bind(3, r.inbound_id).bind(4, r.phone_number_id);
        // The time is turned into milliseconds for next_attempt_at, which makes the reply due at
        // once.
        s.bind(5, r.to_mobile).bind(6, r.body).bind(7, now * 1000).bind(8, now).bind(9, now).run();
        // A reply that was already queued must not push others aside again, so a repeat call stops
        // here.
        if (s.changes() == 0) return;
        // The newest bot reply replaces older ones on the ticket that nobody has tried to send. If
        // the answer to message A still waits with 0 attempts when the answer to B is queued, A
        // becomes 'superseded' and due_replies passes it over. One already attempted may have
        // reached the customer and is left alone, as are agents' replies, whose inbound_id is
        // NULL.
        auto sup = c.prepare(
            "UPDATE whatsapp_outbox SET state = 'superseded', updated_at = ? WHERE ticket_id = ? AND "
            "inbound_id IS NOT "
            "NULL AND inbound_id != ? AND state = 'pending' AND attempts = 0");
        sup.bind(1, now).bind(2, r.ticket_id).bind(3, r.inbound_id).run();
    });
}

std::vector<outbox_item> sqlite_channel_store::due_replies(int64_t now_ms, int limit) {
    return m_db.read([&](connection& c) {
        // A row in 'sending' is left out, so a reply being sent is not picked up a second time.
        // That protection starts only at begin_attempt, since this read marks nothing. 'unknown'
        // is included so that interrupted sends get another try.
        auto s = c.prepare(
            std::string("SELECT ") + outbox_columns +
            " FROM whatsapp_outbox WHERE state IN ('pending', 'retry', 'unknown') AND next_attempt_at <= ? "
            "ORDER BY next_attempt_at, id LIMIT ?");
        s.bind(1, now_ms).bind(2, limit);
        std::vector<outbox_item> out;
        while (s.step()) out.push_back(read_outbox(s));
        return out;
    });
}

int64_t sqlite_channel_store::begin_attempt(int64_t outbox_id, int64_t now) {
    return m_db.write([&](connection& c) {
        // Call this before contacting the provider. Both tables then say 'sending' if the process
        // dies during the send, which is what recover_interrupted looks for. The attempt is
        // counted at its start, so an interrupted one counts too.
        c.prepare(
             "UPDATE whatsapp_outbox SET state = 'sending', attempts = attempts + 1, updated_at = ? WHERE id "
             "= ?")
            .bind(1, now)
            .bind(2, outbox_id)
            .run();
        auto s = c.prepare(
            "INSERT INTO whatsapp_attempts (outbox_id, started_at, outcome) VALUES (?, ?, 'sending') "
            "RETURNING id");
        s.bind(1, outbox_id).bind(2, now);
        s.step();
        // The id of the new attempt row, which finish_attempt needs to close the right one.
        return s.integer(0);
    });
}

// Closes the attempt and moves the reply on, without undoing what a callback reported meanwhile.
// If the row is already 'delivered' and the result says 'sent', it stays 'delivered'. A 'retry'
// turns into 'sent' when the row already has a provider id and parts_sent is 0, so the customer
// does not get the message twice; with parts_sent 1 it remains 'retry'. The CASE sees the row as
// it was before this update, so an id arriving in this result does not count.
void sqlite_channel_store::finish_attempt(int64_t outbox_id, int64_t attempt_id, const attempt_result& r,
                                          int64_t now) {
    m_db.write([&](connection& c) {
        auto a = c.prepare(
            "UPDATE whatsapp_attempts SET finished_at = ?, http_status = ?, outcome = ?, detail = ? WHERE id "
            "= ?");
        a.bind(1, now);
        // Left NULL when the attempt ended without an HTTP status.
        bind_optional(a, 2, r.http_status ? std::optional<int64_t>(*r.http_status) : std::nullopt);
        a.bind(3, r.state).bind(4, r.detail).bind(5, attempt_id).run();
        // A status callback may already have moved the reply past "sent", or shown that a send whose
        // answer was lost did reach Meta.
        auto o = c.prepare(
            "UPDATE whatsapp_outbox SET state = CASE WHEN state IN ('delivered', 'read') THEN state "
            "WHEN ?1 = 'retry' AND provider_message_id IS NOT NULL AND parts_sent = 0 THEN 'sent' ELSE ?1 "
            "END, "
            "provider_message_id = COALESCE(?2, provider_message_id), last_error = ?3, next_attempt_at = ?4, "
            "updated_at = ?5 WHERE id = ?6");
        o.bind(1, r.state).bind(2, r.provider_message_id);
        // A successful send passes no text, so the error of an earlier attempt does not linger on
        // a reply that went out.
        o.bind(3, r.state == "sent" ? std::optional<std::string>() : std::optional<std::string>(r.detail));
        o.bind(4, r.next_attempt_at).bind(5, now).bind(6, outbox_id).run();
    });
}

// Run this only while no send is in progress, such as at startup, because it takes every 'sending'
// row as abandoned.
int sqlite_channel_store::recover_interrupted(int64_t now, int64_t retry_at_ms) {
    return m_db.write([&](connection& c) {
        c.prepare(
             "UPDATE whatsapp_attempts SET outcome = 'interrupted', finished_at = ? WHERE outcome = "
             "'sending'")
            .bind(1, now)
            .run();
        // The state is 'unknown' and not 'retry', as the provider may have accepted the message
        // before the cut. The delay until retry_at_ms leaves time for a status callback to settle
        // it: apply_status turns 'unknown' into 'sent', and due_replies then no longer returns the
        // row.
        auto s = c.prepare(
            "UPDATE whatsapp_outbox SET state = 'unknown', next_attempt_at = ?, updated_at = ? WHERE state = "
            "'sending'");
        s.bind(1, retry_at_ms).bind(2, now).run();
        // Counts replies, not attempts, since the outbox update is the last statement run on s.
        return s.changes();
    });
}

std::vector<outbox_item> sqlite_channel_store::ticket_replies(const std::string& ticket_id) {
    return m_db.read([&](connection& c) {
        // Every state is included, superseded and refused replies too, in the order they were
        // queued.
        auto s = c.prepare(std::string("SELECT ") + outbox_columns +
                           " FROM whatsapp_outbox WHERE ticket_id = ? ORDER BY id");
        s.bind(1, ticket_id);
        std::vector<outbox_item> out;
        while (s.step()) out.push_back(read_outbox(s));
        return out;
    });
}

std::vector<attempt_record> sqlite_channel_store::attempts(int64_t outbox_id) {
    return m_db.read([&](connection& c) {
        // Attempts come oldest first. One still running has no finished_at, and a missing detail
        // is read as empty text.
        auto s = c.prepare(
            "SELECT started_at, finished_at, http_status, outcome, COALESCE(detail, '') FROM "
            "whatsapp_attempts "
            "WHERE outbox_id = ? ORDER BY id");
        s.bind(1, outbox_id);
        std::vector<attempt_record> out;
        while (s.step()) {
            attempt_record a;
            a.started_at = s.integer(0);
            a.finished_at = s.optional_integer(1);
            if (auto st = s.optional_integer(2)) a.http_status = static_cast<int>(*st);
            a.outcome = s.text(3);
            a.detail = s.text(4);
            out.push_back(std::move(a));
        }
        return out;
    });
}

std::vector<chat_attachment> sqlite_channel_store::reply_attachments(const std::string& message_id) {
    return m_db.read([&](connection& c) { return message_attachments(c, message_id); });
}

void sqlite_channel_store::set_parts_sent(int64_t outbox_id, int parts_sent, int64_t now) {
    m_db.write([&](connection& c) {
        // The value is a total, not an increment. finish_attempt reads the stored number to tell a
        // reply sent in part from one not started, so it has to be saved before the attempt is
        // closed.
        c.prepare("UPDATE whatsapp_outbox SET parts_sent = ?, updated_at = ? WHERE id = ?")
            .bind(1, parts_sent)
            .bind(2, now)
            .bind(3, outbox_id)
            .run();
    });
}

}  // namespace quelt::sqlite
