-- Per-workspace event sequence: every live event of a workspace takes the next number.
CREATE TABLE event_sequences (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  last_seq INTEGER NOT NULL
);
