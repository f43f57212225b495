CREATE TABLE agent_teams (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX agent_teams_name ON agent_teams(workspace_id, name COLLATE nocase);

CREATE TABLE agent_team_members (
  team_id TEXT NOT NULL REFERENCES agent_teams(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (team_id, user_id)
);
CREATE INDEX agent_team_members_user ON agent_team_members(user_id);

-- One row per member who ever checked in; no row reads as away, reason "manual".
CREATE TABLE agent_availability (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  available INTEGER NOT NULL,
  reason TEXT NOT NULL,
  changed_at BIGINT NOT NULL,
  PRIMARY KEY (workspace_id, user_id)
);

-- Check-in to check-out; at most one open session per member.
CREATE TABLE duty_sessions (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  started_at BIGINT NOT NULL,
  ended_at BIGINT,
  end_reason TEXT
);
CREATE INDEX duty_sessions_agent ON duty_sessions(workspace_id, user_id, started_at);
CREATE INDEX duty_sessions_time ON duty_sessions(workspace_id, started_at);
CREATE UNIQUE INDEX duty_sessions_open ON duty_sessions(workspace_id, user_id) WHERE ended_at IS NULL;

-- How far the round robin has read each workspace's events, and whom it gave the last ticket.
CREATE TABLE duty_dispatch (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  cursor BIGINT NOT NULL,
  last_user_id TEXT
);
