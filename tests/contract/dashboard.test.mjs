// The dashboard's figures, computed by the service from the stored tickets.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

describe('dashboard', () => {
  let server;
  let owner;
  before(async () => {
    server = await startServer();
    owner = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  });
  after(() => server?.stop());

  test('a workspace without tickets answers zeros, six empty months and no breaches', async () => {
    const d = await owner.ok('GET', '/api/dashboard');
    assert.deepEqual(d.stats, { total: 0, open: 0, pending: 0, closed: 0, agents: 2, contacts: 0, customers: 0 });
    assert.equal(d.monthly_stats.length, 6);
    assert.ok(d.monthly_stats.every((m) => m.count === 0 && m.month));
    assert.deepEqual(d.recent_tickets, []);
    assert.equal(d.decision.scope, 'organization');
    assert.equal(d.decision.oldest_open, null);
    assert.deepEqual(d.decision.reasons, []);
    assert.equal(d.my_performance.avg_response_minutes, 0);
  });

  test('figures follow the tickets', async () => {
    const statuses = await statusIds(owner);
    const make = async (title, priority, status, mine) => {
      const t = await owner.ok('POST', '/api/tickets', { body: { title, priority } });
      if (status) await owner.ok('PUT', `/api/tickets/${t.id}/status/${statuses[status]}`);
      if (mine) await owner.ok('POST', `/api/tickets/${t.id}/assign-self`);
      return t;
    };
    const first = await make('Unassigned open', 0);
    await make('Mine, urgent', 3, 'In Progress', true);
    await make('Waiting', 2, 'Waiting for Customer');
    await make('Mine, done', 1, 'Resolved', true);
    await make('Closed', 0, 'Closed');
    const d = await owner.ok('GET', '/api/dashboard');
    assert.deepEqual(d.stats, { total: 5, open: 1, pending: 2, closed: 2, agents: 2, contacts: 0, customers: 0 });
    assert.deepEqual(d.my_work, { assigned_to_me: 1, unread: 0 });
    assert.deepEqual(d.summary, { my_tickets: 2, today_created: 5, unread_tickets: 0 });
    assert.deepEqual(d.need_attention, { high_priority: 2, sla_nearing_breach: 0 });
    assert.equal(d.monthly_stats.at(-1).count, 5);
    assert.equal(d.my_performance.resolved_today, 1);
    assert.equal(d.my_performance.completion_rate, 50);
    assert.equal(d.recent_tickets.length, 5);
    assert.deepEqual(Object.keys(d.recent_tickets[0]).sort(), ['agent_name', 'created_at', 'id', 'priority', 'status_name', 'ticket_number', 'title']);
    assert.equal(d.recent_tickets.find((t) => t.title === 'Mine, urgent').priority, 'Urgent');
    assert.equal(d.decision.active, 3);
    assert.equal(d.decision.open, 1);
    assert.equal(d.decision.unassigned, 2);
    assert.equal(d.decision.oldest_open.id, first.id);
  });

  test('an agent without insights sees the report of the tickets they take part in', async () => {
    const agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    const mine = await agent.ok('GET', '/api/tickets/counts');
    const d = await agent.ok('GET', '/api/dashboard');
    assert.notEqual(d.decision.scope, 'organization');
    assert.deepEqual(d.decision.by_agent, []);
    assert.ok(d.decision.active <= mine.all_active);
    const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const whole = await admin.ok('GET', '/api/dashboard');
    assert.equal(whole.decision.scope, 'organization');
    assert.equal(whole.decision.active, (await admin.ok('GET', '/api/tickets/counts')).all_active);
    assert.ok(whole.decision.sla_breached > 0, 'the demo data has breaches to explain');
    assert.equal(whole.decision.reasons.reduce((n, r) => n + r.count, 0), whole.decision.sla_breached);
  });

  // The answer is kept between requests: every write, and every clock passing its target, must show.
  test('a kept answer gives way to a write at once and to a clock that runs out', async () => {
    const before = await owner.ok('GET', '/api/dashboard');
    const t = await owner.ok('POST', '/api/tickets', { body: { title: 'Runs out soon', priority: 0 } });
    const after = await owner.ok('GET', '/api/dashboard');
    assert.equal(after.stats.total, before.stats.total + 1, 'the new ticket counts on the next request');
    // The response target moves to two seconds from now, straight in the file; the next write retires
    // whatever was kept before it.
    const due = Math.floor(Date.now() / 1000) + 2;
    await server.sql(
      `UPDATE tickets SET response_due_at = ${due}, responded_at = NULL WHERE id = '${t.id}'`);
    await owner.ok('POST', '/api/tickets', { body: { title: 'Moves the change count', priority: 0 } });
    const running = await owner.ok('GET', '/api/dashboard');
    assert.ok(!running.decision.worst.some((w) => w.id === t.id), 'not breached yet');
    await waitFor(async () => (await owner.ok('GET', '/api/dashboard')).decision.worst.some((w) => w.id === t.id),
      { what: 'the breach on the dashboard', timeout: 8000 });
    assert.ok(Date.now() / 1000 >= due, 'not before the target passed');
  });
});
