-- A reply with attachments goes to Meta as one message per file (the text as the first one's caption);
-- parts_sent lets a retry carry on after the parts Meta already took, so none reaches the customer twice.
ALTER TABLE whatsapp_outbox ADD COLUMN parts_sent BIGINT NOT NULL DEFAULT 0;

-- Only ordinary messages are replies: system events (type 5) are the helpdesk's own record.
DROP TRIGGER whatsapp_agent_reply ON ticket_messages;
CREATE TRIGGER whatsapp_agent_reply AFTER INSERT ON ticket_messages
FOR EACH ROW WHEN (NEW.sender_user_id IS NOT NULL AND NEW.is_internal = 0 AND NEW.type = 1)
EXECUTE FUNCTION whatsapp_agent_reply();
