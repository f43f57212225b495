-- Period reports walk the tickets created in a window; this carries what they count and average,
-- so a year of tickets is read from the index alone.
CREATE INDEX tickets_created_figures ON tickets(workspace_id, created_at, system_status, assigned_agent_id,
  sla_policy_id, responded_at, response_due_at, resolved_at, resolution_due_at);
-- Per-agent figures over a period: one range per agent.
CREATE INDEX tickets_agent_created ON tickets(workspace_id, assigned_agent_id, created_at, system_status,
  responded_at, response_due_at, resolved_at, resolution_due_at);
