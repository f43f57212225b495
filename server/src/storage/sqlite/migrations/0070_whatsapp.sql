-- Server-level role: platform operators manage what the server shares between workspaces.
CREATE TABLE platform_operators (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);

-- Which workspace a business phone number's customers reach.
CREATE TABLE whatsapp_routes (
  phone_number_id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);

-- Every customer message Meta delivered, once per provider id: the queue the bot works from. The
-- text and profile name stay only until the message is processed (the conversation keeps the text).
CREATE TABLE whatsapp_inbound (
  id INTEGER PRIMARY KEY,
  provider_message_id TEXT NOT NULL UNIQUE,
  phone_number_id TEXT NOT NULL,
  mobile TEXT NOT NULL,
  message_type TEXT NOT NULL,
  profile_name TEXT,
  text TEXT,
  payload TEXT,
  sent_at INTEGER NOT NULL,
  received_at INTEGER NOT NULL,
  workspace_id TEXT,
  ticket_id TEXT,
  message_id TEXT,
  reply_status TEXT,
  processed_at INTEGER,
  failures INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX whatsapp_inbound_pending ON whatsapp_inbound(id) WHERE processed_at IS NULL;

-- A ticket that is a WhatsApp conversation, and the number its replies go to.
CREATE TABLE whatsapp_conversations (
  ticket_id TEXT PRIMARY KEY REFERENCES tickets(id) ON DELETE CASCADE,
  workspace_id TEXT NOT NULL,
  phone_number_id TEXT NOT NULL,
  mobile TEXT NOT NULL,
  contact_id TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX whatsapp_conversations_mobile ON whatsapp_conversations(workspace_id, mobile, created_at DESC);

-- Replies on their way to Meta. state: pending, retry, sending, sent, delivered, read, refused, invalid,
-- superseded, unknown. next_attempt_at is in milliseconds.
CREATE TABLE whatsapp_outbox (
  id INTEGER PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  ticket_id TEXT NOT NULL,
  message_id TEXT UNIQUE,
  inbound_id TEXT UNIQUE,
  phone_number_id TEXT NOT NULL,
  to_mobile TEXT NOT NULL,
  body TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'pending',
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL,
  provider_message_id TEXT,
  last_error TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX whatsapp_outbox_due ON whatsapp_outbox(next_attempt_at) WHERE state IN ('pending', 'retry', 'sending');
CREATE INDEX whatsapp_outbox_provider ON whatsapp_outbox(provider_message_id);

CREATE TABLE whatsapp_attempts (
  id INTEGER PRIMARY KEY,
  outbox_id INTEGER NOT NULL REFERENCES whatsapp_outbox(id) ON DELETE CASCADE,
  started_at INTEGER NOT NULL,
  finished_at INTEGER,
  http_status INTEGER,
  outcome TEXT NOT NULL,
  detail TEXT
);
CREATE INDEX whatsapp_attempts_outbox ON whatsapp_attempts(outbox_id, id);

-- An agent's public reply in a WhatsApp conversation is queued in the transaction that stores it, so a
-- crash right after the reply cannot lose its delivery; notes never leave the helpdesk.
CREATE TRIGGER whatsapp_agent_reply AFTER INSERT ON ticket_messages
WHEN NEW.sender_user_id IS NOT NULL AND NEW.is_internal = 0
BEGIN
  INSERT INTO whatsapp_outbox (workspace_id, ticket_id, message_id, phone_number_id, to_mobile, body, next_attempt_at,
                               created_at, updated_at)
  SELECT c.workspace_id, c.ticket_id, NEW.id, c.phone_number_id, c.mobile, NEW.content, NEW.created_at * 1000,
         NEW.created_at, NEW.created_at
  FROM whatsapp_conversations c WHERE c.ticket_id = NEW.ticket_id;
END;
