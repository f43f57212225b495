-- Tickets per workspace, category, priority and assignee (''; none), kept by triggers: the count of
-- every list that filters only on those (mine, new, high, urgent, the categories) sums a few cells.
CREATE TABLE ticket_tally_cells (
  workspace_id TEXT NOT NULL,
  system_status INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  agent_id TEXT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (workspace_id, system_status, priority, agent_id)
);
INSERT INTO ticket_tally_cells (workspace_id, system_status, priority, agent_id, n)
SELECT workspace_id, system_status, priority, COALESCE(assigned_agent_id, ''), COUNT(*) FROM tickets
GROUP BY workspace_id, system_status, priority, COALESCE(assigned_agent_id, '');

CREATE FUNCTION tickets_cell() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    UPDATE ticket_tally_cells SET n = n - 1 WHERE workspace_id = OLD.workspace_id
      AND system_status = OLD.system_status AND priority = OLD.priority
      AND agent_id = COALESCE(OLD.assigned_agent_id, '');
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    INSERT INTO ticket_tally_cells (workspace_id, system_status, priority, agent_id, n)
    VALUES (NEW.workspace_id, NEW.system_status, NEW.priority, COALESCE(NEW.assigned_agent_id, ''), 1)
    ON CONFLICT (workspace_id, system_status, priority, agent_id) DO UPDATE SET n = ticket_tally_cells.n + 1;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER tickets_cell_insert AFTER INSERT ON tickets FOR EACH ROW EXECUTE FUNCTION tickets_cell();
CREATE TRIGGER tickets_cell_update AFTER UPDATE OF system_status, priority, assigned_agent_id ON tickets
FOR EACH ROW WHEN (OLD.system_status <> NEW.system_status OR OLD.priority <> NEW.priority
  OR OLD.assigned_agent_id IS DISTINCT FROM NEW.assigned_agent_id) EXECUTE FUNCTION tickets_cell();
CREATE TRIGGER tickets_cell_delete AFTER DELETE ON tickets FOR EACH ROW EXECUTE FUNCTION tickets_cell();

-- The cells replace the per-category tallies; keeping both would cost every write twice.
DROP TRIGGER tickets_tally_insert ON tickets;
DROP TRIGGER tickets_tally_update ON tickets;
DROP TRIGGER tickets_tally_delete ON tickets;
DROP FUNCTION tickets_tally();
DROP TABLE ticket_tallies;

-- Lists driven by a set of ids (unread, participation, search) read each ticket's place in list
-- order from this instead of the table rows.
CREATE INDEX tickets_order_by_id ON tickets(id, workspace_id, activity_at, number);

-- Clocks still running, by due time: the nearing filter reads two short ranges.
CREATE INDEX tickets_response_running ON tickets(workspace_id, response_due_at) WHERE responded_at IS NULL;
CREATE INDEX tickets_resolution_running ON tickets(workspace_id, resolution_due_at) WHERE resolved_at IS NULL;

-- A reader's unread rows carry their ticket's place in list order, so the unread list walks the
-- reader's own rows in order and counts them without visiting a ticket.
ALTER TABLE ticket_unread ADD COLUMN workspace_id TEXT;
ALTER TABLE ticket_unread ADD COLUMN activity_at BIGINT;
ALTER TABLE ticket_unread ADD COLUMN number BIGINT;
UPDATE ticket_unread SET (workspace_id, activity_at, number) =
  (SELECT t.workspace_id, t.activity_at, t.number FROM tickets t WHERE t.id = ticket_unread.ticket_id);
CREATE INDEX ticket_unread_list ON ticket_unread(user_id, workspace_id, activity_at DESC, number DESC);
-- The place is taken from the ticket as the row is written (whatever the writer gave).
CREATE FUNCTION ticket_unread_place() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  SELECT t.workspace_id, t.activity_at, t.number INTO NEW.workspace_id, NEW.activity_at, NEW.number
  FROM tickets t WHERE t.id = NEW.ticket_id;
  RETURN NEW;
END $$;
CREATE TRIGGER ticket_unread_place BEFORE INSERT ON ticket_unread FOR EACH ROW EXECUTE FUNCTION ticket_unread_place();
CREATE FUNCTION tickets_unread_activity() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE ticket_unread SET activity_at = NEW.activity_at WHERE ticket_id = NEW.id;
  RETURN NULL;
END $$;
CREATE TRIGGER tickets_unread_activity AFTER UPDATE OF activity_at ON tickets
FOR EACH ROW WHEN (OLD.activity_at IS DISTINCT FROM NEW.activity_at) EXECUTE FUNCTION tickets_unread_activity();
