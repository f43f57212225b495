-- Business hours of the workspace, in its own time zone; SLA policies marked "only in business
-- hours" count their targets within these.
ALTER TABLE ticket_settings ADD COLUMN time_zone TEXT NOT NULL DEFAULT 'UTC';
ALTER TABLE ticket_settings ADD COLUMN business_hours TEXT NOT NULL DEFAULT
  '[{"day":1,"start":"09:00","end":"17:00"},{"day":2,"start":"09:00","end":"17:00"},{"day":3,"start":"09:00","end":"17:00"},{"day":4,"start":"09:00","end":"17:00"},{"day":5,"start":"09:00","end":"17:00"}]';

-- The calendar a ticket's due times were placed with (null: around the clock), so elapsed minutes
-- are counted the same way later even when the workspace's hours change.
ALTER TABLE tickets ADD COLUMN clock_calendar TEXT;

-- Records in other apps that a ticket is linked to. A hand-off remembers the status the ticket had
-- and the status it was put on hold in, to move it back when the remote record finishes.
CREATE TABLE ticket_links (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  remote_app TEXT NOT NULL,
  remote_type TEXT NOT NULL,
  remote_ref TEXT NOT NULL,
  remote_status TEXT NOT NULL DEFAULT '',
  remote_updated_at BIGINT,
  return_status_id TEXT REFERENCES ticket_statuses(id) ON DELETE SET NULL,
  hold_status_id TEXT REFERENCES ticket_statuses(id) ON DELETE SET NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX ticket_links_ticket ON ticket_links(ticket_id, created_at);
CREATE UNIQUE INDEX ticket_links_remote ON ticket_links(remote_app, remote_ref, workspace_id);
