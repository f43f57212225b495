CREATE TABLE ticket_statuses (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  order_number INTEGER NOT NULL CHECK (order_number >= 1),
  system_status INTEGER NOT NULL CHECK (system_status BETWEEN 0 AND 4),
  entry_status INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX ticket_statuses_workspace ON ticket_statuses(workspace_id, order_number);

CREATE TABLE sla_policies (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  priority INTEGER NOT NULL CHECK (priority BETWEEN 0 AND 3),
  response_time INTEGER NOT NULL CHECK (response_time >= 0),
  resolution_time INTEGER NOT NULL CHECK (resolution_time >= 0),
  warn_before_minutes INTEGER NOT NULL DEFAULT 60,
  only_in_business_hours INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX sla_policies_workspace ON sla_policies(workspace_id, priority, created_at);

CREATE TABLE ticket_settings (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  show_open_confirmation INTEGER NOT NULL DEFAULT 1,
  assign_status_id TEXT REFERENCES ticket_statuses(id) ON DELETE SET NULL,
  auto_participant_ids TEXT NOT NULL DEFAULT '[]'
);

-- Numbers are taken inside the creating transaction, so a failed creation leaves no gap.
CREATE TABLE ticket_counters (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  last_number INTEGER NOT NULL
);

-- system_status is copied from the status so every category filter walks one index in list order;
-- the trigger below keeps the copy true when a status changes category.
-- Clock columns: responded_at stops the response clock, resolved_at the resolution clock; the due
-- times come from the SLA policy chosen by priority when the ticket was created or re-prioritised.
CREATE TABLE tickets (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  ticket_number TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL CHECK (priority BETWEEN 0 AND 3),
  status_id TEXT NOT NULL REFERENCES ticket_statuses(id),
  system_status INTEGER NOT NULL,
  assigned_agent_id TEXT REFERENCES users(id),
  contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  customer_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  created_by TEXT REFERENCES users(id),
  sla_policy_id TEXT REFERENCES sla_policies(id) ON DELETE SET NULL,
  response_due_at INTEGER,
  resolution_due_at INTEGER,
  responded_at INTEGER,
  resolved_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  last_message_at INTEGER,
  last_message_preview TEXT,
  activity_at INTEGER NOT NULL,
  message_count INTEGER NOT NULL DEFAULT 0,
  UNIQUE (workspace_id, number)
);
CREATE INDEX tickets_activity ON tickets(workspace_id, activity_at DESC, number DESC);
CREATE INDEX tickets_category ON tickets(workspace_id, system_status, activity_at DESC, number DESC);
CREATE INDEX tickets_agent ON tickets(workspace_id, assigned_agent_id, activity_at DESC, number DESC);
CREATE INDEX tickets_priority ON tickets(workspace_id, priority, activity_at DESC, number DESC);
CREATE INDEX tickets_contact ON tickets(workspace_id, contact_id, activity_at DESC, number DESC);
CREATE INDEX tickets_customer ON tickets(workspace_id, customer_id, activity_at DESC, number DESC);
CREATE INDEX tickets_created ON tickets(workspace_id, created_at);
CREATE INDEX tickets_policy ON tickets(workspace_id, sla_policy_id);
CREATE INDEX tickets_status ON tickets(status_id);

CREATE TRIGGER ticket_status_category AFTER UPDATE OF system_status ON ticket_statuses BEGIN
  UPDATE tickets SET system_status = NEW.system_status WHERE status_id = NEW.id;
END;

CREATE TABLE ticket_status_history (
  id INTEGER PRIMARY KEY,
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  status_id TEXT NOT NULL REFERENCES ticket_statuses(id) ON DELETE CASCADE,
  changed_by TEXT REFERENCES users(id),
  changed_at INTEGER NOT NULL
);
CREATE INDEX ticket_status_history_ticket ON ticket_status_history(ticket_id, changed_at);

-- type 2 agent, 0 requester.
CREATE TABLE ticket_participants (
  id TEXT PRIMARY KEY,
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  type INTEGER NOT NULL CHECK (type IN (0, 2)),
  created_at INTEGER NOT NULL,
  UNIQUE (ticket_id, user_id)
);
CREATE INDEX ticket_participants_user ON ticket_participants(user_id, ticket_id);

CREATE TABLE ticket_messages (
  id TEXT PRIMARY KEY,
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  sender_user_id TEXT,
  sender_contact_id TEXT,
  sender_name TEXT NOT NULL,
  content TEXT NOT NULL,
  is_internal INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX ticket_messages_ticket ON ticket_messages(ticket_id, created_at);

-- A reader's unread count is the ticket's message_count minus read_count (none read without a row).
CREATE TABLE ticket_reads (
  user_id TEXT NOT NULL,
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  read_count INTEGER NOT NULL,
  last_read_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, ticket_id)
) WITHOUT ROWID;

CREATE TABLE ticket_field_values (
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  field_definition_id TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (ticket_id, field_definition_id)
) WITHOUT ROWID;
CREATE INDEX ticket_field_values_field ON ticket_field_values(field_definition_id, value);
