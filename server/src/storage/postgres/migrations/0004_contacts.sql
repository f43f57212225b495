-- Directory records: individuals (type 0), customer organizations (1) and suppliers (2) share one table.
-- rowid numbers the records in insertion order, as the embedded store's implicit one does; the search
-- documents are keyed by it.
CREATE TABLE contacts (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  display_name TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  parent_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  created_at BIGINT NOT NULL,
  rowid BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE,
  UNIQUE (workspace_id, code)
);
CREATE INDEX contacts_workspace_type ON contacts(workspace_id, type, name);
