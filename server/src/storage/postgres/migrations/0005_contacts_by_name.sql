-- Lists are read in name order within a workspace; this index serves that order without a sort.
CREATE INDEX contacts_workspace_name ON contacts(workspace_id, name, id);
