-- The partial condition's own column joins the index, so counting active lists never reads the table.
DROP INDEX tickets_active;
CREATE INDEX tickets_active ON tickets(workspace_id, activity_at DESC, number DESC, system_status, assigned_agent_id,
  priority, response_due_at, resolution_due_at, responded_at, resolved_at) WHERE system_status < 3;
