-- An agent's own clock figures (resolved today, average first response) read only this.
CREATE INDEX tickets_agent_clocks ON tickets(workspace_id, assigned_agent_id, resolved_at, responded_at, created_at);
