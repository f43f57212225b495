-- Per-workspace event sequence: every live event of a workspace takes the next number. The row is
-- updated in the writing transaction, so its lock orders concurrent writers of one workspace on every
-- instance and a rolled-back write leaves no gap.
CREATE TABLE event_sequences (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  last_seq BIGINT NOT NULL
);
