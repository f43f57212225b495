-- Role names are unique per workspace regardless of case; any earlier twins keep their id as a suffix.
UPDATE roles SET name = name || ' (' || id || ')'
WHERE id NOT IN (SELECT DISTINCT ON (workspace_id, lower(name)) id FROM roles ORDER BY workspace_id, lower(name), created_at, id);
CREATE UNIQUE INDEX roles_name ON roles(workspace_id, name COLLATE nocase);
