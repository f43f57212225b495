-- Accounts made before sign-up existed (the demo ones) count as confirmed.
ALTER TABLE users ADD COLUMN email_verified INTEGER NOT NULL DEFAULT 1;
ALTER TABLE users ADD COLUMN phone_number TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN country_id TEXT NOT NULL DEFAULT '';

-- One live code per account and purpose; a new one replaces the old. Stored as a digest.
CREATE TABLE one_time_codes (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  wrong_tries BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, purpose)
);

-- When codes were sent, for the resend limits. The code sent at sign-up does not hold back the
-- first resend: the person may have mistyped the address or lost the mail.
CREATE TABLE code_sends (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  sent_at BIGINT NOT NULL,
  initial INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX code_sends_user ON code_sends(user_id, sent_at);

-- Outgoing mail. The body is wiped once the relay has taken the message.
CREATE TABLE mail_queue (
  id TEXT PRIMARY KEY,
  message_id TEXT NOT NULL UNIQUE,
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  next_attempt_at BIGINT NOT NULL,
  attempts BIGINT NOT NULL DEFAULT 0,
  last_error TEXT NOT NULL DEFAULT '',
  sent_at BIGINT
);
CREATE INDEX mail_queue_due ON mail_queue(next_attempt_at) WHERE sent_at IS NULL;

CREATE TABLE workspace_profiles (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  phone_number TEXT NOT NULL,
  address TEXT NOT NULL
);
