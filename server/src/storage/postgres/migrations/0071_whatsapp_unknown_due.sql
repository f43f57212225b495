-- Replies whose send a crash cut off wait as "unknown" for Meta's status callback, then come due again.
DROP INDEX whatsapp_outbox_due;
CREATE INDEX whatsapp_outbox_due ON whatsapp_outbox(next_attempt_at) WHERE state IN ('pending', 'retry', 'unknown');
