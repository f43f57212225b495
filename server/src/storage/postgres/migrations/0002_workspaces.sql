CREATE TABLE workspaces (
  id TEXT PRIMARY KEY,
  nick_name TEXT COLLATE nocase NOT NULL UNIQUE,
  name TEXT NOT NULL,
  logo_url TEXT NOT NULL DEFAULT '',
  app_id TEXT NOT NULL,
  owner_user_id TEXT NOT NULL REFERENCES users(id),
  created_at BIGINT NOT NULL
);

CREATE TABLE permissions (
  id TEXT PRIMARY KEY,
  resource TEXT NOT NULL,
  action TEXT NOT NULL,
  position BIGINT NOT NULL,
  UNIQUE (resource, action)
);

CREATE TABLE roles (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  created_at BIGINT NOT NULL
);
CREATE INDEX roles_workspace ON roles(workspace_id);

CREATE TABLE role_permissions (
  role_id TEXT NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
  permission_id TEXT NOT NULL REFERENCES permissions(id) ON DELETE CASCADE,
  PRIMARY KEY (role_id, permission_id)
);

CREATE TABLE memberships (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role_id TEXT REFERENCES roles(id) ON DELETE SET NULL,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (workspace_id, user_id)
);
CREATE INDEX memberships_user ON memberships(user_id);

-- The catalogue is the service's; ids are stable so role assignments survive upgrades.
WITH resources(resource, rpos) AS (VALUES
  ('dashboard', 1), ('ticket', 2), ('ticket_status', 3), ('sla_policy', 4), ('contact', 5), ('agent', 6),
  ('role', 7), ('organization', 8), ('insights', 9), ('report', 10), ('knowledge_base', 11), ('chat', 12)),
actions(action, apos) AS (VALUES ('create', 1), ('read', 2), ('update', 3), ('delete', 4))
INSERT INTO permissions (id, resource, action, position)
SELECT resource || ':' || action, resource, action, rpos * 10 + apos FROM resources, actions;
