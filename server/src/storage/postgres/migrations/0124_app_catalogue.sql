-- The apps this authentication server offers to connect with: data, so platform operators add, change
-- and withdraw entries without a new release. Lists are JSON arrays of text.
CREATE TABLE app_catalogue (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  logo_url TEXT,
  region TEXT,
  event_types TEXT NOT NULL DEFAULT '[]',
  scopes TEXT NOT NULL DEFAULT '[]',
  connectable INTEGER NOT NULL DEFAULT 1,
  position BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);

INSERT INTO app_catalogue (id, slug, name, description, event_types, scopes, position, created_at, updated_at)
VALUES
  ('3c9e2a17-8b4d-4f61-a2c5-7e0d9b3f1a26', 'sitekit', 'Quelt Sites', 'Websites with forms and a shop.',
   '["form.submitted","order.created"]', '["desk.tickets.read","desk.tickets.write"]', 1, 0, 0),
  ('b8d1f4e2-6a3c-4d97-8e15-2f7a0c9b4d63', 'quelt-projects', 'QueltProjects', 'Projects, issues and boards.',
   '["issue.created","issue.closed"]', '["desk.tickets.read","desk.tickets.write"]', 2, 0, 0);
