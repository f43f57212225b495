-- Each ticket's number of conversation messages, kept by the message table's own triggers so every
-- path that stores or removes a message (chat, channels, system events) keeps it exact; a history page
-- reads it instead of counting the whole conversation.
CREATE TABLE conversation_sizes (
  ticket_id TEXT PRIMARY KEY REFERENCES tickets(id) ON DELETE CASCADE,
  messages INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO conversation_sizes (ticket_id, messages)
  SELECT ticket_id, COUNT(*) FROM ticket_messages GROUP BY ticket_id;
CREATE TRIGGER conversation_size_up AFTER INSERT ON ticket_messages
BEGIN
  INSERT INTO conversation_sizes (ticket_id, messages) VALUES (NEW.ticket_id, 1)
    ON CONFLICT (ticket_id) DO UPDATE SET messages = messages + 1;
END;
CREATE TRIGGER conversation_size_down AFTER DELETE ON ticket_messages
BEGIN
  UPDATE conversation_sizes SET messages = messages - 1 WHERE ticket_id = OLD.ticket_id;
END;
