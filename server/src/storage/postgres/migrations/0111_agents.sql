-- 2 = agent, 1 = watcher.
ALTER TABLE memberships ADD COLUMN participant_type INTEGER NOT NULL DEFAULT 2;
CREATE INDEX memberships_role ON memberships(role_id);

-- The token travels only in the mail; its SHA-256 is kept.
CREATE TABLE agent_invitations (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  role_id TEXT REFERENCES roles(id) ON DELETE SET NULL,
  participant_type INTEGER NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  invited_by TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  accepted_at BIGINT
);
CREATE INDEX agent_invitations_workspace ON agent_invitations(workspace_id, email COLLATE nocase);
