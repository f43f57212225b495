-- seq orders a ticket's conversation (the wall clock may step back); client_id lets a sender's
-- resend after an unclear drop find the message it already made.
ALTER TABLE ticket_messages ADD COLUMN seq INTEGER;
ALTER TABLE ticket_messages ADD COLUMN type INTEGER NOT NULL DEFAULT 1;
ALTER TABLE ticket_messages ADD COLUMN client_id TEXT;
ALTER TABLE ticket_messages ADD COLUMN edited_at INTEGER;
UPDATE ticket_messages SET seq = (
  SELECT COUNT(*) FROM ticket_messages m2
  WHERE m2.ticket_id = ticket_messages.ticket_id
    AND (m2.created_at < ticket_messages.created_at
         OR (m2.created_at = ticket_messages.created_at AND m2.rowid <= ticket_messages.rowid)));
CREATE UNIQUE INDEX ticket_messages_seq ON ticket_messages(ticket_id, seq);
CREATE UNIQUE INDEX ticket_messages_client ON ticket_messages(ticket_id, sender_user_id, client_id)
  WHERE client_id IS NOT NULL;

-- file_type: 3 image, 2 audio, 4 video, 1 other.
CREATE TABLE ticket_message_attachments (
  id INTEGER PRIMARY KEY,
  message_id TEXT NOT NULL REFERENCES ticket_messages(id) ON DELETE CASCADE,
  object_key TEXT NOT NULL,
  file_name TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  file_type INTEGER NOT NULL,
  size_bytes INTEGER NOT NULL
);
CREATE INDEX ticket_message_attachments_message ON ticket_message_attachments(message_id);

-- Canned answers an agent inserts with "/" in the composer.
CREATE TABLE saved_replies (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  created_by TEXT REFERENCES users(id),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX saved_replies_workspace ON saved_replies(workspace_id, title);
