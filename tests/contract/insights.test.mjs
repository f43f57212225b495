// Period reports: counts by day in the workspace's time zone, SLA compliance, period checks.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';

const sec = (iso) => Math.floor(Date.parse(iso) / 1000);

describe('insights', () => {
  let server;
  let owner;
  let statuses;
  // Tickets can only be created now; the fixture moves their clocks into the past in the database.
  const seed = (sql) => server.sql(sql);
  const make = async (title, { priority = 0, status, createdAt } = {}) => {
    const t = await owner.ok('POST', '/api/tickets', { body: { title, priority } });
    if (status) await owner.ok('PUT', `/api/tickets/${t.id}/status/${statuses[status]}`);
    if (createdAt) await seed(`UPDATE tickets SET created_at = ${sec(createdAt)} WHERE id = '${t.id}'`);
    return t;
  };

  before(async () => {
    server = await startServer();
    owner = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    statuses = await statusIds(owner);
  });
  after(() => server?.stop());

  test('a workspace without tickets answers one empty day per day of the range, ending today', async () => {
    const d = await owner.ok('GET', '/api/insights/tickets', { query: { range: '7d' } });
    assert.deepEqual([d.total, d.open, d.closed, d.pending], [0, 0, 0, 0]);
    assert.equal(d.trend.length, 7);
    assert.equal(d.trend.at(-1).iso_date, new Date().toISOString().slice(0, 10));
    assert.ok(d.trend.every((t) => t.open === 0 && t.closed === 0 && t.pending === 0 && t.date));
    assert.deepEqual(d.tickets, []);
    assert.equal((await owner.ok('GET', '/api/insights/tickets')).trend.length, 30, '30 days by default');
    assert.equal((await owner.ok('GET', '/api/insights/tickets', { query: { range: '90d' } })).trend.length, 90);
  });

  test('days follow the workspace time zone across the spring DST change', async () => {
    await owner.ok('PUT', '/api/ticket-settings', { body: { time_zone: 'Europe/Berlin' } });
    // Berlin: 28 March is UTC+1, 29 March from 01:00 UTC on is UTC+2.
    await make('Late on the 28th', { createdAt: '2026-03-28T22:30:00Z' });
    await make('Just after midnight, 29th', { status: 'Resolved', createdAt: '2026-03-28T23:30:00Z' });
    await make('Late on the 29th', { status: 'Closed', createdAt: '2026-03-29T21:30:00Z' });
    await make('Just after midnight, 30th', { status: 'In Progress', createdAt: '2026-03-29T22:30:00Z' });
    await make('Outside the window', { createdAt: '2026-03-31T12:00:00Z' });

    const d = await owner.ok('GET', '/api/insights/tickets/range', { query: { from: '2026-03-28', to: '2026-03-30' } });
    assert.deepEqual(
      d.trend.map((t) => [t.iso_date, t.date, t.open, t.closed, t.pending]),
      [
        ['2026-03-28', 'Mar 28', 1, 0, 0],
        ['2026-03-29', 'Mar 29', 0, 1, 1],
        ['2026-03-30', 'Mar 30', 1, 0, 0],
      ],
    );
    assert.deepEqual([d.total, d.open, d.closed, d.pending], [4, 2, 1, 1]);
    assert.equal(d.tickets.length, 4);
    assert.deepEqual(Object.keys(d.tickets[0]).sort(), ['agent_name', 'created_at', 'id', 'priority', 'requester_name', 'status_name', 'ticket_number', 'title']);

    const day = await owner.ok('GET', '/api/insights/tickets/day', { query: { date: '2026-03-29' } });
    assert.equal(day.date, '2026-03-29');
    assert.deepEqual(day.tickets.map((t) => t.title).sort(), ['Just after midnight, 29th', 'Late on the 29th']);
    assert.deepEqual([day.total, day.open, day.closed, day.pending], [2, 0, 1, 1]);

    await owner.ok('PUT', '/api/ticket-settings', { body: { time_zone: 'UTC' } });
    const utc = await owner.ok('GET', '/api/insights/tickets/range', { query: { from: '2026-03-28', to: '2026-03-30' } });
    assert.deepEqual(utc.trend.map((t) => t.open + t.closed + t.pending), [2, 2, 0]);
  });

  test('periods that are not dates, run backwards or span over two years are refused', async () => {
    const cases = [
      ['/api/insights/tickets', { range: '1y' }],
      ['/api/insights/tickets/range', { from: '2026-03-30', to: '2026-03-28' }],
      ['/api/insights/tickets/range', { from: '2026-02-30', to: '2026-03-28' }],
      ['/api/insights/tickets/range', { from: 'yesterday', to: '2026-03-28' }],
      ['/api/insights/tickets/range', { from: '2026-03-01' }],
      ['/api/insights/tickets/range', { from: '2024-01-01', to: '2026-01-02' }],
      ['/api/insights/tickets/day', {}],
      ['/api/insights/tickets/day', { date: '2026-13-01' }],
      ['/api/insights/sla', { range: 'custom_range' }],
    ];
    for (const [path, query] of cases) {
      const res = await owner.get(path, query);
      assert.equal(res.status, 400, `${path} ${JSON.stringify(query)}`);
      assert.ok(res.body.message, 'a reason is given');
    }
    const longest = await owner.ok('GET', '/api/insights/tickets/range', { query: { from: '2024-01-01', to: '2025-12-31' } });
    assert.equal(longest.trend.length, 731);
  });

  test('SLA compliance counts decided targets per policy and lists the breaches', async () => {
    const policy = await owner.ok('POST', '/api/sla-policies', { body: { name: 'Medium care', priority: 1, response_time: 60, resolution_time: 240 } });
    await owner.ok('POST', '/api/sla-policies', { body: { name: 'Urgent care', priority: 3, response_time: 15, resolution_time: 60 } });
    const now = Math.floor(Date.now() / 1000);
    const created = now - 10 * 3600;
    const clocks = async (title, { respondedAfter, resolvedAfter, resolutionDue = 240 * 60 }) => {
      const t = await make(title, { priority: 1 });
      const at = (minutes) => (minutes === null ? 'NULL' : created + minutes * 60);
      await seed(`UPDATE tickets SET sla_policy_id = '${policy.id}', created_at = ${created}, response_due_at = ${created + 3600},
        resolution_due_at = ${created + resolutionDue}, responded_at = ${at(respondedAfter)}, resolved_at = ${at(resolvedAfter)}
        WHERE id = '${t.id}'`);
      return t;
    };
    await clocks('Answered fast, solved late', { respondedAfter: 30, resolvedAfter: 300 });
    const late = await clocks('Answered late, solved in time', { respondedAfter: 120, resolvedAfter: 180 });
    // Never answered; its resolution target lies ahead, so it is not decided yet.
    await clocks('Forgotten', { respondedAfter: null, resolvedAfter: null, resolutionDue: 11 * 3600 });

    const d = await owner.ok('GET', '/api/insights/sla', { query: { range: '7d' } });
    assert.deepEqual(d.compliance, [{ name: 'Medium care', compliance: 33.3 }, { name: 'Urgent care', compliance: null }]);
    assert.deepEqual(d.resolution_compliance, [{ name: 'Medium care', compliance: 50 }, { name: 'Urgent care', compliance: null }]);
    assert.deepEqual(d.breaches.map((b) => b.breached_by).sort(), ['1h 0m', '9h 0m']);
    const lateRow = d.breaches.find((b) => b.breached_by === '1h 0m');
    assert.deepEqual(lateRow, { ticket: late.ticket_number, agent: 'Unassigned', policy: 'Medium care', breached_by: '1h 0m', late_seconds: 3600, assigned: false });
    assert.deepEqual(d.resolution_breaches.map((b) => b.breached_by), ['1h 0m']);
    const day = (ago) => new Date(Date.now() - ago * 86400_000).toISOString().slice(0, 10);
    const windowed = await owner.ok('GET', '/api/insights/sla', { query: { from: day(6), to: day(0) } });
    assert.deepEqual([windowed.compliance, windowed.resolution_compliance], [d.compliance, d.resolution_compliance], 'a window like the range');
  });

  test('agent figures average their own tickets of the period and score them', async () => {
    const now = Math.floor(Date.now() / 1000);
    const created = now - 5 * 3600;
    const mine = async (title, status, respondedH, resolvedH) => {
      const t = await make(title, { status });
      await owner.ok('POST', `/api/tickets/${t.id}/assign-self`);
      if (status) await owner.ok('PUT', `/api/tickets/${t.id}/status/${statuses[status]}`);
      const at = (h) => (h === null ? 'NULL' : created + h * 3600);
      await seed(`UPDATE tickets SET created_at = ${created}, response_due_at = ${created + 2 * 3600},
        resolution_due_at = ${created + 8 * 3600}, responded_at = ${at(respondedH)}, resolved_at = ${at(resolvedH)}
        WHERE id = '${t.id}'`);
    };
    await mine('Done in time', 'Resolved', 1, 4);
    await mine('Answered late', 'In Progress', 3, null);
    await mine('Not answered', null, null, null);

    const me = (await owner.ok('GET', '/api/insights/agents', { query: { range: '7d' } })).agents.find((a) => a.name === 'Nora Winters');
    assert.deepEqual(me, {
      agent_id: me.agent_id, name: me.name, rank: 1, assigned: 3, resolved: 1, open: 2, breached_now: 1,
      first_response_hours: 2, resolution_hours: 4, response_compliance: 33.3, resolution_compliance: 100, score: 66.7,
    });
    const past = (await owner.ok('GET', '/api/insights/agents', { query: { range: '30d', from: '2026-03-28', to: '2026-03-30' } })).agents.find((a) => a.name === 'Nora Winters');
    assert.deepEqual([past.assigned, past.score, past.response_compliance, past.first_response_hours], [0, 0, null, null]);
    assert.equal(past.breached_now, 1, 'over a target now, whatever the period');
    assert.equal((await owner.get('/api/insights/agents', { range: '7d', team_id: 'TM1' })).status, 404);
    assert.equal((await owner.get('/api/insights/agents', { from: '2026-03-30', to: '2026-03-01' })).status, 400);
  });

  test('participants: who took part in the period, first-timers, and the most active', async () => {
    const join = async (t) => {
      const path = `/api/organizations/${owner.workspaceId}/tickets/${t.id}/participants`;
      const list = await owner.ok('GET', path);
      if (!(list.items ?? list).some?.((p) => p.type === 2)) await owner.ok('POST', path, { body: { user_id: me.id, type: 2 } });
    };
    const me = { id: (await owner.ok('GET', '/api/insights/agents')).agents.find((a) => a.name === 'Nora Winters').agent_id };
    await join(await make('Before the window', { createdAt: '2026-05-09T12:00:00Z' }));
    await join(await make('In the window', { createdAt: '2026-05-10T12:00:00Z' }));
    const p = await owner.ok('GET', '/api/insights/participants', { query: { from: '2026-05-10', to: '2026-05-11' } });
    assert.deepEqual(
      [p.active, p.new_count, p.agent_count, p.requester_count, p.open_tickets, p.pending_tickets, p.closed_tickets, p.total_tickets],
      [1, 0, 1, 0, 1, 0, 0, 1],
    );
    assert.deepEqual(p.trend.map((d) => [d.iso_date, d.active, d.new, d.returning]), [['2026-05-10', 1, 0, 1], ['2026-05-11', 0, 0, 0]]);
    assert.deepEqual(p.top_participants.map((t) => [t.type, t.ticket_count, t.open_count]), [[2, 1, 1]]);
    const wider = await owner.ok('GET', '/api/insights/participants', { query: { from: '2026-05-09', to: '2026-05-11' } });
    assert.deepEqual([wider.active, wider.new_count, wider.trend[0].new, wider.trend[1].returning], [1, 1, 1, 1]);
    assert.equal((await owner.get('/api/insights/participants', { from: '2026-05-11', to: '2026-05-10' })).status, 400);
  });

  test('the participant report pages who took part where, and narrows by type and name', async () => {
    const me = (await owner.ok('GET', '/api/insights/agents')).agents[0].agent_id;
    const buyer = await owner.ok('POST', '/api/contacts', { body: { type: 0, first_name: 'Priya', last_name: 'Raman', company_name: 'Raman Retail', code: '', emails: [], phone_numbers: [], addresses: [] } });
    const add = (t, body) => owner.ok('POST', `/api/organizations/${owner.workspaceId}/tickets/${t.id}/participants`, { body });
    const made = [];
    for (let i = 1; i <= 5; i++) {
      const t = await make(`Report ticket ${i}`, { createdAt: `2026-06-0${i}T09:00:00Z`, status: i === 5 ? 'Closed' : undefined });
      const listed = await owner.ok('GET', `/api/organizations/${owner.workspaceId}/tickets/${t.id}/participants`);
      if (!(listed.items ?? listed).some?.((p) => p.type === 2 && p.user_id === me)) await add(t, { user_id: me, type: 2 });
      if (i >= 4) await add(t, { user_id: buyer.id, type: 0 });
      made.push(t);
    }
    const window = { from: '2026-06-01', to: '2026-06-05' };
    const pages = [];
    for (let page = 1; page <= 4; page++) pages.push(await owner.ok('GET', '/api/insights/participants', { query: { ...window, page: String(page), limit: '2' } }));
    assert.deepEqual(pages.map((p) => [p.ticket_rows.length, p.ticket_total, p.total_pages]), [[2, 7, 4], [2, 7, 4], [2, 7, 4], [1, 7, 4]]);
    const rows = pages.flatMap((p) => p.ticket_rows);
    assert.equal(new Set(rows.map((r) => `${r.ticket_number}/${r.user_id}`)).size, 7, 'no row twice, none left out');
    assert.equal(rows[0].ticket_title, 'Report ticket 5', 'newest tickets first');
    assert.deepEqual([rows[0].system_status, rows[0].ticket_status], [4, 'Closed']);
    assert.ok(rows.every((r) => r.type_name === (r.type === 2 ? 'Agent' : 'Requester') && r.joined_at));
    assert.deepEqual(pages[0].breakdown.map((b) => [b.ticket_title, b.agent_count, b.requester_count, b.total_count]), [['Report ticket 5', 1, 1, 2]]);
    assert.deepEqual(pages[0].user_history.map((u) => [u.type, u.ticket_count, u.open_count, u.closed_count]), [[2, 5, 4, 1], [0, 2, 1, 1]]);

    const requesters = await owner.ok('GET', '/api/insights/participants', { query: { ...window, page: '1', type: '0' } });
    assert.deepEqual(requesters.ticket_rows.map((r) => [r.user_id, r.ticket_title]), [[buyer.id, 'Report ticket 5'], [buyer.id, 'Report ticket 4']]);
    const named = await owner.ok('GET', '/api/insights/participants', { query: { ...window, page: '1', search: 'raman' } });
    assert.equal(named.ticket_total, 2);
    const insightsOnly = await owner.ok('GET', '/api/insights/participants', { query: window });
    assert.equal(insightsOnly.ticket_rows, undefined, 'the insights tab does not pay for the rows');

    for (const bad of [{ page: '0' }, { page: '1', limit: '500' }, { page: '1', type: '1' }, { page: '1', search: 'x'.repeat(101) }]) {
      assert.equal((await owner.get('/api/insights/participants', { ...window, ...bad })).status, 400, JSON.stringify(bad));
    }
  });

  test('a team narrows the agent figures to its members, ranked among themselves, and the staff list to them', async () => {
    const staffPath = `/api/organizations/${owner.workspaceId}/agent`;
    const teamsPath = `/api/organizations/${owner.workspaceId}/agent-teams`;
    // The team member picker loads the whole staff in one page.
    const staff = (await owner.ok('GET', staffPath, { query: { page: '1', limit: '500' } })).items;
    const nora = staff.find((a) => a.email === 'owner@northwind.test');
    const other = staff.find((a) => a.email !== 'owner@northwind.test');
    assert.ok(other, 'the seed gives northwind a second member');
    const t = await make('Solved by the second member', { status: 'Resolved' });
    await seed(`UPDATE tickets SET assigned_agent_id = '${other.id}' WHERE id = '${t.id}'`);
    const team = async (name, members) => {
      const made = await owner.ok('POST', teamsPath, { body: { name } });
      await owner.ok('PUT', `${teamsPath}/${made.id}/members`, { body: { agent_ids: members.map((m) => m.id) } });
      return made.id;
    };

    const whole = (await owner.ok('GET', '/api/insights/agents', { query: { range: '7d' } })).agents;
    const [first, second] = [nora, other].map((m) => whole.find((a) => a.agent_id === m.id)).sort((a, b) => a.rank - b.rank);
    assert.ok(second.rank > 1);
    const figures = (a) => ({ ...a, rank: undefined });

    const lowerOnly = await team('Second best', [second.agent_id === nora.id ? nora : other]);
    const both = await team('Both of them', [nora, other]);
    const nobody = await team('Nobody yet', []);
    const of = async (id, query = { range: '7d' }) => (await owner.ok('GET', '/api/insights/agents', { query: { ...query, team_id: id } })).agents;

    const alone = await of(lowerOnly);
    assert.deepEqual(alone.map((a) => [a.agent_id, a.rank]), [[second.agent_id, 1]], 'ranked among the team only');
    assert.deepEqual(figures(alone[0]), figures(second), 'the same figures as in the whole workspace');
    assert.deepEqual((await of(both)).map((a) => [a.agent_id, a.rank]), [[first.agent_id, 1], [second.agent_id, 2]]);
    assert.deepEqual(await of(nobody), []);
    const past = await of(both, { range: '30d', from: '2020-01-01', to: '2020-01-02' });
    assert.deepEqual(past.map((a) => a.assigned), [0, 0], 'the window applies to a team too');

    const listed = async (query) => owner.ok('GET', staffPath, { query: { page: '1', limit: '10', ...query } });
    const soloList = await listed({ team_id: lowerOnly });
    assert.deepEqual([soloList.items.map((a) => a.id), soloList.pagination.total], [[second.agent_id], 1]);
    assert.equal((await listed({ team_id: both })).pagination.total, 2);
    assert.deepEqual((await listed({ team_id: both, q: 'northwind' })).items.map((a) => a.id), [nora.id], 'search within the team');
    assert.deepEqual((await listed({ team_id: both, limit: '1', page: '2' })).items.length, 1, 'paged within the team');
    assert.equal((await listed({ team_id: nobody })).pagination.total, 0);

    const demo = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const foreign = await demo.ok('POST', `/api/organizations/${demo.workspaceId}/agent-teams`, { body: { name: 'Elsewhere' } });
    assert.equal((await owner.get('/api/insights/agents', { range: '7d', team_id: foreign.id })).status, 404, "another workspace's team");
    assert.equal((await owner.get(staffPath, { team_id: foreign.id })).status, 404);
    assert.equal((await owner.get(staffPath, { team_id: 'no-such-team' })).status, 404);
  });

  test('another workspace, or a member without insights, is refused', async () => {
    const agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    for (const path of ['/api/insights/tickets', '/api/insights/tickets/day', '/api/insights/tickets/range', '/api/insights/agents', '/api/insights/participants', '/api/insights/sla']) {
      const query = { range: '7d', date: '2026-03-29', from: '2026-03-28', to: '2026-03-30' };
      const foreign = await owner.withWorkspace(agent.workspaceId).get(path, query);
      assert.equal(foreign.status, 403, `${path} in another workspace`);
      const member = await agent.get(path, query);
      assert.equal(member.status, 403, `${path} without insights`);
    }
  });
});
