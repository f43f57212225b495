-- The active lists (Organization · Active, New, High, Urgent, SLA filters) walk this in list order;
-- it carries what their conditions read, so counting them never visits the table.
CREATE INDEX tickets_active ON tickets(workspace_id, activity_at DESC, number DESC, assigned_agent_id, priority,
  response_due_at, resolution_due_at, responded_at, resolved_at) WHERE system_status < 3;

-- Tickets per workspace and category, kept by triggers: whole-category counts need no scan.
CREATE TABLE ticket_tallies (
  workspace_id TEXT NOT NULL,
  system_status INTEGER NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, system_status)
) WITHOUT ROWID;
INSERT INTO ticket_tallies (workspace_id, system_status, n)
SELECT workspace_id, system_status, COUNT(*) FROM tickets GROUP BY workspace_id, system_status;
CREATE TRIGGER tickets_tally_insert AFTER INSERT ON tickets BEGIN
  INSERT INTO ticket_tallies (workspace_id, system_status, n) VALUES (NEW.workspace_id, NEW.system_status, 1)
  ON CONFLICT (workspace_id, system_status) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER tickets_tally_update AFTER UPDATE OF system_status ON tickets
WHEN OLD.system_status != NEW.system_status BEGIN
  UPDATE ticket_tallies SET n = n - 1 WHERE workspace_id = OLD.workspace_id AND system_status = OLD.system_status;
  INSERT INTO ticket_tallies (workspace_id, system_status, n) VALUES (NEW.workspace_id, NEW.system_status, 1)
  ON CONFLICT (workspace_id, system_status) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER tickets_tally_delete AFTER DELETE ON tickets BEGIN
  UPDATE ticket_tallies SET n = n - 1 WHERE workspace_id = OLD.workspace_id AND system_status = OLD.system_status;
END;

-- A row per reader and ticket while the reader has unread messages there, so the unread list and
-- its count read only the reader's own rows.
CREATE TABLE ticket_unread (
  user_id TEXT NOT NULL,
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  unread_count INTEGER NOT NULL CHECK (unread_count > 0),
  PRIMARY KEY (user_id, ticket_id)
) WITHOUT ROWID;
CREATE INDEX ticket_unread_ticket ON ticket_unread(ticket_id);
INSERT INTO ticket_unread (user_id, ticket_id, unread_count)
SELECT m.user_id, t.id, t.message_count - COALESCE(r.read_count, 0)
FROM tickets t JOIN memberships m ON m.workspace_id = t.workspace_id
LEFT JOIN ticket_reads r ON r.ticket_id = t.id AND r.user_id = m.user_id
WHERE t.message_count > COALESCE(r.read_count, 0);

-- Searchable text: one document per ticket (title and number) and one per message, kept by the
-- triggers below and matched by trigrams, so any substring of three characters or more is found
-- without reading every ticket. The documents own their integer ids, so the index survives VACUUM.
CREATE TABLE ticket_search_docs (
  id INTEGER PRIMARY KEY,
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  message_id TEXT UNIQUE REFERENCES ticket_messages(id) ON DELETE CASCADE,
  body TEXT NOT NULL
);
CREATE INDEX ticket_search_docs_ticket ON ticket_search_docs(ticket_id, message_id);
CREATE VIRTUAL TABLE ticket_search USING fts5(body, content = 'ticket_search_docs', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER ticket_search_docs_insert AFTER INSERT ON ticket_search_docs BEGIN
  INSERT INTO ticket_search (rowid, body) VALUES (NEW.id, NEW.body);
END;
CREATE TRIGGER ticket_search_docs_delete AFTER DELETE ON ticket_search_docs BEGIN
  INSERT INTO ticket_search (ticket_search, rowid, body) VALUES ('delete', OLD.id, OLD.body);
END;
CREATE TRIGGER ticket_search_docs_update AFTER UPDATE OF body ON ticket_search_docs BEGIN
  INSERT INTO ticket_search (ticket_search, rowid, body) VALUES ('delete', OLD.id, OLD.body);
  INSERT INTO ticket_search (rowid, body) VALUES (NEW.id, NEW.body);
END;

CREATE TRIGGER tickets_search_insert AFTER INSERT ON tickets BEGIN
  INSERT INTO ticket_search_docs (ticket_id, body) VALUES (NEW.id, NEW.title || ' ' || NEW.ticket_number);
END;
CREATE TRIGGER tickets_search_title AFTER UPDATE OF title ON tickets BEGIN
  UPDATE ticket_search_docs SET body = NEW.title || ' ' || NEW.ticket_number
  WHERE ticket_id = NEW.id AND message_id IS NULL;
END;
CREATE TRIGGER messages_search_insert AFTER INSERT ON ticket_messages BEGIN
  INSERT INTO ticket_search_docs (ticket_id, message_id, body) VALUES (NEW.ticket_id, NEW.id, NEW.content);
END;
CREATE TRIGGER messages_search_content AFTER UPDATE OF content ON ticket_messages BEGIN
  UPDATE ticket_search_docs SET body = NEW.content WHERE message_id = NEW.id;
END;

INSERT INTO ticket_search_docs (ticket_id, body) SELECT id, title || ' ' || ticket_number FROM tickets;
INSERT INTO ticket_search_docs (ticket_id, message_id, body) SELECT ticket_id, id, content FROM ticket_messages;
