-- A list's total is read from here rather than counted row by row: the store keeps it in the
-- transaction of each insert, delete and change of type.
CREATE TABLE contact_counts (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  type INTEGER NOT NULL,
  n BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (workspace_id, type)
);
INSERT INTO contact_counts (workspace_id, type, n)
  SELECT workspace_id, type, COUNT(*) FROM contacts GROUP BY workspace_id, type;

-- One type's page in name order straight from the index.
CREATE INDEX contacts_workspace_type_name ON contacts(workspace_id, type, name, id);
DROP INDEX contacts_workspace_type;
