-- Tickets per workspace, category, priority and assignee (''; none), kept by triggers: the count of
-- every list that filters only on those (mine, new, high, urgent, the categories) sums a few cells.
CREATE TABLE ticket_tally_cells (
  workspace_id TEXT NOT NULL,
  system_status INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  agent_id TEXT NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, system_status, priority, agent_id)
) WITHOUT ROWID;
INSERT INTO ticket_tally_cells (workspace_id, system_status, priority, agent_id, n)
SELECT workspace_id, system_status, priority, COALESCE(assigned_agent_id, ''), COUNT(*) FROM tickets
GROUP BY workspace_id, system_status, priority, COALESCE(assigned_agent_id, '');

CREATE TRIGGER tickets_cell_insert AFTER INSERT ON tickets BEGIN
  INSERT INTO ticket_tally_cells (workspace_id, system_status, priority, agent_id, n)
  VALUES (NEW.workspace_id, NEW.system_status, NEW.priority, COALESCE(NEW.assigned_agent_id, ''), 1)
  ON CONFLICT (workspace_id, system_status, priority, agent_id) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER tickets_cell_update AFTER UPDATE OF system_status, priority, assigned_agent_id ON tickets
WHEN OLD.system_status != NEW.system_status OR OLD.priority != NEW.priority
  OR OLD.assigned_agent_id IS NOT NEW.assigned_agent_id BEGIN
  UPDATE ticket_tally_cells SET n = n - 1 WHERE workspace_id = OLD.workspace_id
    AND system_status = OLD.system_status AND priority = OLD.priority
    AND agent_id = COALESCE(OLD.assigned_agent_id, '');
  INSERT INTO ticket_tally_cells (workspace_id, system_status, priority, agent_id, n)
  VALUES (NEW.workspace_id, NEW.system_status, NEW.priority, COALESCE(NEW.assigned_agent_id, ''), 1)
  ON CONFLICT (workspace_id, system_status, priority, agent_id) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER tickets_cell_delete AFTER DELETE ON tickets BEGIN
  UPDATE ticket_tally_cells SET n = n - 1 WHERE workspace_id = OLD.workspace_id
    AND system_status = OLD.system_status AND priority = OLD.priority
    AND agent_id = COALESCE(OLD.assigned_agent_id, '');
END;

-- The cells replace the per-category tallies; keeping both would cost every write twice.
DROP TRIGGER tickets_tally_insert;
DROP TRIGGER tickets_tally_update;
DROP TRIGGER tickets_tally_delete;
DROP TABLE ticket_tallies;

-- Lists driven by a set of ids (unread, participation, search) read each ticket's place in list
-- order from this instead of the table rows, which lie scattered over the file.
CREATE INDEX tickets_order_by_id ON tickets(id, workspace_id, activity_at, number);

-- Clocks still running, by due time: the nearing filter reads two short ranges.
CREATE INDEX tickets_response_running ON tickets(workspace_id, response_due_at) WHERE responded_at IS NULL;
CREATE INDEX tickets_resolution_running ON tickets(workspace_id, resolution_due_at) WHERE resolved_at IS NULL;

-- A reader's unread rows carry their ticket's place in list order, so the unread list walks the
-- reader's own rows in order and counts them without visiting a ticket.
ALTER TABLE ticket_unread ADD COLUMN workspace_id TEXT;
ALTER TABLE ticket_unread ADD COLUMN activity_at INTEGER;
ALTER TABLE ticket_unread ADD COLUMN number INTEGER;
UPDATE ticket_unread SET (workspace_id, activity_at, number) =
  (SELECT t.workspace_id, t.activity_at, t.number FROM tickets t WHERE t.id = ticket_unread.ticket_id);
CREATE INDEX ticket_unread_list ON ticket_unread(user_id, workspace_id, activity_at DESC, number DESC);
CREATE TRIGGER ticket_unread_place AFTER INSERT ON ticket_unread BEGIN
  UPDATE ticket_unread SET (workspace_id, activity_at, number) =
    (SELECT t.workspace_id, t.activity_at, t.number FROM tickets t WHERE t.id = NEW.ticket_id)
  WHERE user_id = NEW.user_id AND ticket_id = NEW.ticket_id;
END;
CREATE TRIGGER tickets_unread_activity AFTER UPDATE OF activity_at ON tickets
WHEN OLD.activity_at IS NOT NEW.activity_at BEGIN
  UPDATE ticket_unread SET activity_at = NEW.activity_at WHERE ticket_id = NEW.id;
END;
