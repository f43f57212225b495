-- Each ticket's number of conversation messages, kept by the message table's own triggers so every
-- path that stores or removes a message (chat, channels, system events) keeps it exact; a history page
-- reads it instead of counting the whole conversation.
CREATE TABLE conversation_sizes (
  ticket_id TEXT PRIMARY KEY REFERENCES tickets(id) ON DELETE CASCADE,
  messages BIGINT NOT NULL
);
INSERT INTO conversation_sizes (ticket_id, messages)
  SELECT ticket_id, COUNT(*) FROM ticket_messages GROUP BY ticket_id;
CREATE FUNCTION conversation_size() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO conversation_sizes (ticket_id, messages) VALUES (NEW.ticket_id, 1)
      ON CONFLICT (ticket_id) DO UPDATE SET messages = conversation_sizes.messages + 1;
  ELSE
    UPDATE conversation_sizes SET messages = messages - 1 WHERE ticket_id = OLD.ticket_id;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER conversation_size_up AFTER INSERT ON ticket_messages FOR EACH ROW EXECUTE FUNCTION conversation_size();
CREATE TRIGGER conversation_size_down AFTER DELETE ON ticket_messages FOR EACH ROW EXECUTE FUNCTION conversation_size();
