-- Long-lived bearer credentials of outside software, one workspace each. Only the SHA-256 digest of the
-- whole token is kept; `prefix` is the public part that finds the row and shows in the masked form.
-- scopes: a JSON array, NULL while none have been chosen.
CREATE TABLE api_tokens (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  prefix TEXT NOT NULL UNIQUE,
  digest TEXT NOT NULL,
  owner_user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  scopes TEXT,
  created_at BIGINT NOT NULL,
  last_used_at BIGINT,
  revoked_at BIGINT
);
CREATE INDEX api_tokens_workspace ON api_tokens(workspace_id, created_at);

CREATE TABLE api_token_scopes_seen (
  token_id TEXT NOT NULL REFERENCES api_tokens(id) ON DELETE CASCADE,
  scope TEXT NOT NULL,
  last_seen_at BIGINT NOT NULL,
  PRIMARY KEY (token_id, scope)
);
