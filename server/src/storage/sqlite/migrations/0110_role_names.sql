-- Role names are unique per workspace regardless of case; any earlier twins keep their id as a suffix.
UPDATE roles SET name = name || ' (' || id || ')'
WHERE rowid NOT IN (SELECT MIN(rowid) FROM roles GROUP BY workspace_id, lower(name));
CREATE UNIQUE INDEX roles_name ON roles(workspace_id, name COLLATE NOCASE);
