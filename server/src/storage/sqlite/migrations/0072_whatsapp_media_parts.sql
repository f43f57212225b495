-- A reply with attachments goes to Meta as one message per file (the text as the first one's caption);
-- parts_sent lets a retry carry on after the parts Meta already took, so none reaches the customer twice.
ALTER TABLE whatsapp_outbox ADD COLUMN parts_sent INTEGER NOT NULL DEFAULT 0;

-- Only ordinary messages are replies: system events (type 5) are the helpdesk's own record.
DROP TRIGGER whatsapp_agent_reply;
CREATE TRIGGER whatsapp_agent_reply AFTER INSERT ON ticket_messages
WHEN NEW.sender_user_id IS NOT NULL AND NEW.is_internal = 0 AND NEW.type = 1
BEGIN
  INSERT INTO whatsapp_outbox (workspace_id, ticket_id, message_id, phone_number_id, to_mobile, body, next_attempt_at,
                               created_at, updated_at)
  SELECT c.workspace_id, c.ticket_id, NEW.id, c.phone_number_id, c.mobile, NEW.content, NEW.created_at * 1000,
         NEW.created_at, NEW.created_at
  FROM whatsapp_conversations c WHERE c.ticket_id = NEW.ticket_id;
END;
