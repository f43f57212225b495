-- Ticket events for the broker, written in the same transaction as the event itself; the publisher
-- sends them in id order with "<workspace>:<seq>" as the broker's message id.
CREATE TABLE bridge_outbox (
  id INTEGER PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  event_type TEXT NOT NULL,
  payload TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'published', 'failed')),
  attempt_count INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (workspace_id, seq)
);
CREATE INDEX bridge_outbox_unsent ON bridge_outbox(status, id) WHERE status != 'published';
CREATE INDEX bridge_outbox_workspace ON bridge_outbox(workspace_id, status);

-- What a workspace does when another app's event arrives; one rule per action.
CREATE TABLE automation_rules (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  action_key TEXT NOT NULL,
  source_app TEXT NOT NULL,
  source_event_type TEXT NOT NULL,
  config TEXT NOT NULL DEFAULT '{}',
  enabled INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (workspace_id, action_key)
);
CREATE INDEX automation_rules_trigger ON automation_rules(workspace_id, source_app, source_event_type);

-- Each incoming event once: a repeat of (source app, source reference) is acknowledged and skipped.
CREATE TABLE automation_deliveries (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  source_app TEXT NOT NULL,
  event_type TEXT NOT NULL,
  source_ref TEXT NOT NULL,
  outcome TEXT NOT NULL,
  error TEXT NOT NULL DEFAULT '',
  target_ref TEXT NOT NULL DEFAULT '',
  processed_at INTEGER NOT NULL,
  UNIQUE (workspace_id, source_app, source_ref)
);
CREATE INDEX automation_deliveries_recent ON automation_deliveries(workspace_id, processed_at DESC);

CREATE TABLE connected_apps (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  app_id TEXT NOT NULL,
  connected_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, app_id)
) WITHOUT ROWID;
