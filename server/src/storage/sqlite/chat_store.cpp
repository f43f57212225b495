/*
 * Stores ticket chat: messages with their attachments, read positions and saved replies. Each
 * method runs its SQL inside one m_db.read or m_db.write callback. Messages are built from one
 * shared column list and row reader, and their attachments come from a second query per message.
 * Posting, editing and deleting append their events on the same connection as the row change, and
 * the last two must first get past the ownership check in owned.
 */
#include "storage/sqlite/chat_store.h"

#include "storage/sqlite/message_rows.h"
#include "storage/sqlite/ticket_sql.h"

namespace quelt::sqlite {
namespace {

// read_message picks these up by position, counting from 0, so a column added or moved here must
// be added or moved there too. Position 9 is a computed flag, not the edit time itself.
constexpr const char* message_columns =
    "id, ticket_id, seq, sender_user_id, sender_contact_id, sender_name, content, type, is_internal, "
    "edited_at IS NOT NULL, created_at, client_id";

chat_message read_message(const statement& s) {
    chat_message m;
    m.id = s.text(0);
    m.ticket_id = s.text(1);
    // A row without a sequence number reads as 0.
    m.seq = s.optional_integer(2).value_or(0);
    m.sender_user_id = s.optional_text(3);
    m.sender_contact_id = s.optional_text(4);
    m.sender_name = s.text(5);
    m.content = s.text(6);
    m.type = static_cast<int>(s.integer(7));
    m.internal = s.integer(8) != 0;
    m.edited = s.integer(9) != 0;
    m.created_at = s.integer(10);
    m.client_id = s.optional_text(11);
    return m;
}

void load_attachments(connection& c, chat_message& m) { m.attachments = message_attachments(c, m.id); }

std::optional<chat_message> load_message(connection& c, const std::string& ticket_id, const std::string& id) {
    auto s = c.prepare(std::string("SELECT ") + message_columns +
                       " FROM ticket_messages WHERE ticket_id = ? AND id = ?");
    s.bind(1, ticket_id).bind(2, id);
    if (!s.step()) return std::nullopt;
    auto m = read_message(s);
    // The row has been read into m, so this statement is finished before the attachment query uses
    // the same connection.
    s.run();
    load_attachments(c, m);
    return m;
}

// Finds the message a client already sent under the same client_id, which lets post answer a
// repeated request without a second insert. A message without a client_id is not checked for
// repeats.
std::optional<std::string> earlier_post(connection& c, const new_message& m) {
    if (!m.client_id) return std::nullopt;
    // The sender may be null, and a plain = against null is never true. IS NOT DISTINCT FROM
    // treats two nulls as equal, so repeats without a user id are matched as well.
    auto s = c.prepare(
        "SELECT id FROM ticket_messages WHERE ticket_id = ? AND sender_user_id IS NOT DISTINCT FROM ? AND "
        "client_id = ?");
    s.bind(1, m.ticket_id).bind(2, m.sender_user_id).bind(3, *m.client_id);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// The message when it is the editor's own ordinary one.
chat_change owned(connection& c, const std::string& ticket_id, const std::string& id, const std::string& user,
                  chat_message& out) {
    auto m = load_message(c, ticket_id, id);
    if (!m) return chat_change::not_found;
    // An empty sender_user_id compares unequal to any string, so a message with no user behind it
    // gives not_yours whoever asks. On either refusal, out is left untouched.
    if (m->type != 1 || m->sender_user_id != user) return chat_change::not_yours;
    out = std::move(*m);
    return chat_change::done;
}

}  // namespace

std::optional<std::string> sqlite_chat_store::ticket_workspace(const std::string& ticket_id) {
    return m_db.read([&](connection& c) -> std::optional<std::string> {
        auto s = c.prepare("SELECT workspace_id FROM tickets WHERE id = ?");
        s.bind(1, ticket_id);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    });
}

// Checks the ticket, looks for a repeat, inserts the message and its attachments, then reads the
// message back so the caller gets it as stored. The second value of the result is true when the
// message had been posted before.
chat_post sqlite_chat_store::post(const std::string& ws, const new_chat_message& message, int64_t now,
                                  const event_builder& events) {
    const auto& m = message.base;
    return m_db.write([&](connection& c) -> chat_post {
        auto ticket = load_ticket(c, ws, m.ticket_id, m.sender_user_id.value_or(""));
        if (!ticket) return {std::nullopt, false, ticket_write_error::not_found};
        // This has to come before the insert. A repeat returns the first message as it now stands,
        // adds no attachments and raises no events, even if the new request carries different
        // content.
        if (auto earlier = earlier_post(c, m)) return {load_message(c, m.ticket_id, *earlier), true};
        insert_message(c, ws, m, now);
        auto a = c.prepare(
            "INSERT INTO ticket_message_attachments (message_id, object_key, file_name, mime_type, "
            "file_type, "
            "size_bytes) VALUES (?, ?, ?, ?, ?, ?)");
        // One prepared statement serves all the files; every parameter is bound again on each
        // pass.
        for (const auto& f : message.attachments) {
            a.bind(1, m.id).bind(2, f.object_key).bind(3, f.file_name).bind(4, f.mime_type);
            a.bind(5, f.file_type).bind(6, f.size_bytes).run();
        }
        auto stored = load_message(c, m.ticket_id, m.id);
        if (!stored) throw storage_error("message vanished inside its own transaction");
        if (events) {
            // The ticket is loaded again because the event builder compares it as it was before
            // the insert with how it is after. Events are appended in the order the builder
            // returns them.
            auto after = load_ticket(c, ws, m.ticket_id, m.sender_user_id.value_or(""));
            for (const auto& e : events(&*ticket, *after)) append_event(c, ws, e, now);
        }
        return {std::move(stored), false};
    });
}

// Returns messages newest first, in one of two ways. With before_seq it continues below a known
// message and ignores page; without it, it counts pages from 1.
chat_page sqlite_chat_store::history(const std::string& ticket_id, int page, int limit,
                                     std::optional<int64_t> before_seq) {
    return m_db.read([&](connection& c) {
        chat_page out;
        // The total is read from a kept count rather than by counting messages. A ticket with no
        // row there leaves total at its initial value.
        auto n = c.prepare("SELECT messages FROM conversation_sizes WHERE ticket_id = ?");
        n.bind(1, ticket_id);
        if (n.step()) out.total = n.integer(0);
        n.run();
        // Continuing from a sequence number stays steady while new messages arrive, whereas an
        // offset would shift and repeat rows. Rows with a null seq fail the comparison and so do
        // not show up this way.
        if (before_seq) {
            auto s =
                c.prepare(std::string("SELECT ") + message_columns +
                          " FROM ticket_messages WHERE ticket_id = ? AND seq < ? ORDER BY seq DESC LIMIT ?");
            s.bind(1, ticket_id).bind(2, *before_seq).bind(3, limit);
            while (s.step()) out.items.push_back(read_message(s));
        } else {
            auto s =
                c.prepare(std::string("SELECT ") + message_columns +
                          " FROM ticket_messages WHERE ticket_id = ? ORDER BY seq DESC LIMIT ? OFFSET ?");
            // Page 3 with a limit of 20 skips 40 rows. The cast comes before the multiplication so
            // that a large page cannot overflow int.
            s.bind(1, ticket_id).bind(2, limit).bind(3, static_cast<int64_t>(page - 1) * limit);
            while (s.step()) out.items.push_back(read_message(s));
        }
        for (auto& m : out.items) load_attachments(c, m);
        return out;
    });
}

std::optional<chat_message> sqlite_chat_store::find_message(const std::string& ticket_id,
                                                            const std::string& id) {
    return m_db.read([&](connection& c) { return load_message(c, ticket_id, id); });
}

chat_change sqlite_chat_store::edit_message(const std::string& ws, const std::string& ticket_id,
                                            const std::string& id, const std::string& editor,
                                            const std::string& content, int64_t now,
                                            const pending_event& event, chat_message& out) {
    return m_db.write([&](connection& c) {
        // On success owned has filled out with the message as it was before the edit. The lookup
        // included the ticket id, which is why the update can go by message id alone.
        auto found = owned(c, ticket_id, id, editor, out);
        if (found != chat_change::done) return found;
        auto s = c.prepare("UPDATE ticket_messages SET content = ?, edited_at = ? WHERE id = ?");
        s.bind(1, content).bind(2, now).bind(3, id).run();
        // Brings the copy in line with the updated row without reading it again; a non-null
        // edited_at is what read_message reports as edited.
        out.content = content;
        out.edited = true;
        append_event(c, ws, event, now);
        return chat_change::done;
    });
}

chat_change sqlite_chat_store::delete_message(const std::string& ws, const std::string& ticket_id,
                                              const std::string& id, const std::string& remover, int64_t now,
                                              const pending_event& event, chat_message& out) {
    return m_db.write([&](connection& c) {
        // The message is loaded before the row goes, so out still describes it, attachments
        // included, after the delete.
        auto found = owned(c, ticket_id, id, remover, out);
        if (found != chat_change::done) return found;
        auto s = c.prepare("DELETE FROM ticket_messages WHERE id = ?");
        s.bind(1, id).run();
        append_event(c, ws, event, now);
        return chat_change::done;
    });
}

std::vector<read_position> sqlite_chat_store::read_positions(const std::string& ticket_id) {
    return m_db.read([&](connection& c) {
        // The name falls back to the username when first and last name trim to nothing. It also
        // does so when either is null, since joining with null gives null. The inner join drops
        // positions whose user no longer exists, and the oldest reads come first.
        auto s = c.prepare(
            "SELECT r.user_id, COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username), "
            "u.email, "
            "r.last_read_at FROM ticket_reads r JOIN users u ON u.id = r.user_id WHERE r.ticket_id = ? "
            "ORDER BY r.last_read_at, r.user_id");
        s.bind(1, ticket_id);
        std::vector<read_position> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), s.integer(3)});
        return out;
    });
}

std::vector<saved_reply> sqlite_chat_store::saved_replies(const std::string& ws) {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT id, workspace_id, title, content, created_at, updated_at FROM saved_replies WHERE "
            "workspace_id = ? "
            "ORDER BY title COLLATE NOCASE, id");
        s.bind(1, ws);
        std::vector<saved_reply> out;
        while (s.step())
            out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4), s.integer(5)});
        return out;
    });
}

// Creates or updates by id. An update keeps the original created_at, and the timestamps inside r
// are ignored in favour of now. If the id belongs to another workspace, the WHERE on the conflict
// branch makes the call change nothing, and the caller is not told.
void sqlite_chat_store::save_reply(const saved_reply& r, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO saved_replies (id, workspace_id, title, content, created_at, updated_at) VALUES (?, "
            "?, ?, ?, ?, ?) "
            "ON CONFLICT (id) DO UPDATE SET title = excluded.title, content = excluded.content, "
            "updated_at = excluded.updated_at WHERE saved_replies.workspace_id = excluded.workspace_id");
        s.bind(1, r.id)
            .bind(2, r.workspace_id)
            .bind(3, r.title)
            .bind(4, r.content)
            .bind(5, now)
            .bind(6, now)
            .run();
    });
}

bool sqlite_chat_store::delete_reply(const std::string& ws, const std::string& id) {
    return m_db.write([&](connection& c) {
        auto s = c.prepare("DELETE FROM saved_replies WHERE workspace_id = ? AND id = ?");
        s.bind(1, ws).bind(2, id).run();
        // False covers both an unknown id and one that belongs to another workspace.
        return s.changes() > 0;
    });
}

}  // namespace quelt::sqlite
