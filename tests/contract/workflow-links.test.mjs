// Linked work, the hand-off to the project-tracking app and bulk actions, against the real service
// and a fake project app on loopback: projects listed, one issue and one link per hand-off, the
// ticket held until the issue is done (webhook, verified, or poll), and all-or-nothing bulk writes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { deliver, startFakeProjects } from '../lib/fake-projects.mjs';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { jwtClaims, startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const SECRET = 'webhook-secret-for-tests-0123456789';

async function newTicket(client, title, statusId) {
  return client.ok('POST', '/api/tickets', { body: { title, description: 'Steps to reproduce', priority: 2, ticket_status_id: statusId } });
}

const passPath = (id) => `/api/tickets/${id}/pass-to-project`;
const org = (client, rest) => `/api/organizations/${client.workspaceId}${rest}`;

describe('hand-off to a project with webhooks', () => {
  let fake;
  let server;
  let admin;
  let northwind;
  let ids;
  let hub;

  before(async () => {
    fake = await startFakeProjects();
    server = await startServer({ flags: ['--projects-url', fake.url, '--projects-token', fake.token, '--projects-webhook-secret', SECRET, '--projects-timeout-ms', '1500'] });
    fake.webhookTo(`${server.url}/api/integrations/projects/webhook`, SECRET);
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    ids = await statusIds(admin);
    hub = await openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId }));
  });
  after(async () => {
    hub?.ws.terminate();
    await server?.stop();
    await fake?.stop();
  });

  test('projects are listed from the app for the workspace', async () => {
    const projects = await admin.ok('GET', org(admin, '/projects'));
    assert.deepEqual(projects, [{ id: 'p-web', key: 'WEB', name: 'Web shop' }, { id: 'p-app', key: '', name: 'Mobile app' }]);
    assert.equal(fake.state.requests.at(-1).workspace, admin.workspaceId);
  });

  test('a hand-off opens one issue and one link, holds the ticket, and the Done webhook moves it back', async () => {
    const ticket = await newTicket(admin, 'Checkout button does nothing', ids.Open);
    const before = fake.issues().length;
    const passed = await admin.ok('POST', passPath(ticket.id), { body: { project_id: 'p-web', title: '  Checkout broken  ', description: 'Click, nothing' } });
    assert.match(passed.issue_key, /^WEB-\d+$/);
    assert.equal(passed.ticket_status, 'In Progress');
    assert.equal(fake.issues().length, before + 1);
    const issue = fake.issues().at(-1);
    assert.equal(issue.title, 'Checkout broken');
    assert.equal(issue.source.ticket_id, ticket.id);

    const links = await admin.ok('GET', org(admin, `/tickets/${ticket.id}/links`));
    assert.equal(links.length, 1);
    assert.deepEqual([links[0].remote_app, links[0].remote_type, links[0].remote_ref, links[0].remote_status], ['quelt-projects', 'issue', passed.issue_key, 'open']);

    const again = await admin.post(passPath(ticket.id), { project_id: 'p-web', title: 'Twice' });
    assert.equal(again.status, 409);
    assert.equal(fake.issues().length, before + 1, 'no second issue');
    const locked = await admin.call('PUT', `/api/tickets/${ticket.id}/status/${ids.Resolved}`);
    assert.equal(locked.status, 409);
    assert.match(locked.body.message, new RegExp(passed.issue_key));

    await fake.setIssueStatus(passed.issue_key, 'in_review');
    assert.equal((await admin.ok('GET', org(admin, `/tickets/${ticket.id}/links`)))[0].remote_status, 'in_review');
    assert.equal((await admin.ok('GET', `/api/tickets/${ticket.id}`)).ticket_status_id, ids['In Progress']);

    const seen = hub.frames.length;
    const done = await fake.setIssueStatus(passed.issue_key, 'Done');
    assert.equal(done.status, 200);
    assert.equal(done.body.data.moved_back, true);
    const now = await admin.ok('GET', `/api/tickets/${ticket.id}`);
    assert.equal(now.ticket_status_id, ids.Open);
    await waitFor(() => hub.frames.slice(seen).some((f) => f.type === 'TICKET_STATUS' && f.data.id === ticket.id && f.data.ticket_status_id === ids.Open), { what: 'TICKET_STATUS after Done' });
    assert.equal((await admin.call('PUT', `/api/tickets/${ticket.id}/status/${ids.Resolved}`)).status, 200, 'unlocked');
  });

  test('live details come from the app and refresh the stored link', async () => {
    const ticket = await newTicket(admin, 'Images missing', ids.Open);
    const { issue_key: key } = await admin.ok('POST', passPath(ticket.id), { body: { project_id: 'p-app', title: 'Images missing' } });
    const [link] = await admin.ok('GET', org(admin, `/tickets/${ticket.id}/links`));
    fake.state.issues.get(key).status = 'ready_for_qa';
    const live = await admin.ok('GET', org(admin, `/tickets/${ticket.id}/links/${link.id}/remote`));
    assert.equal(live.live, true);
    assert.equal(live.remote.title, 'Images missing');
    assert.equal(live.remote.assignee_name, 'Dana Developer');
    assert.equal(live.link.remote_status, 'ready_for_qa');
    fake.state.issues.delete(key);
    const gone = await admin.ok('GET', org(admin, `/tickets/${ticket.id}/links/${link.id}/remote`));
    assert.deepEqual([gone.live, gone.reason, gone.link.remote_status], [false, 'remote_not_found', 'ready_for_qa']);
  });

  test('unsigned, forged and stale webhooks are refused and change nothing', async () => {
    const ticket = await newTicket(admin, 'Forgery target', ids.Open);
    const { issue_key: key } = await admin.ok('POST', passPath(ticket.id), { body: { project_id: 'p-web', title: 'Forgery target' } });
    const target = `${server.url}/api/integrations/projects/webhook`;
    const payload = { event: 'issue.updated', workspace_id: admin.workspaceId, issue: { key, status: 'done' } };
    const cases = [
      ['unsigned', { target, secret: SECRET }, { signature: null }],
      ['wrong secret', { target, secret: 'another-secret-entirely-000' }, {}],
      ['stale', { target, secret: SECRET }, { timestamp: Math.floor(Date.now() / 1000) - 3600 }],
    ];
    for (const [name, peer, options] of cases) {
      const res = await deliver(peer, payload, options);
      assert.equal(res.status, 401, name);
    }
    assert.equal((await admin.ok('GET', `/api/tickets/${ticket.id}`)).ticket_status_id, ids['In Progress']);
    assert.equal((await admin.ok('GET', org(admin, `/tickets/${ticket.id}/links`)))[0].remote_status, 'open');
  });

  test('bad hand-offs are refused before the app is asked; another workspace\'s ticket is not found', async () => {
    const ticket = await newTicket(admin, 'Refusals', ids.Open);
    const asked = fake.state.requests.length;
    for (const body of [{ project_id: 'p-web', title: 'x' }, { project_id: 'p-web', title: 'y'.repeat(501) }, { title: 'No project' }]) {
      assert.equal((await admin.post(passPath(ticket.id), body)).status, 400, JSON.stringify(body).slice(0, 60));
    }
    const theirs = await newTicket(northwind, 'Northwind ticket', (await statusIds(northwind)).Open);
    assert.equal((await admin.post(passPath(theirs.id), { project_id: 'p-web', title: 'Not mine' })).status, 404);
    assert.equal((await admin.get(org(admin, `/tickets/${theirs.id}/links`))).status, 404);
    assert.equal(fake.state.requests.length, asked);
    assert.equal((await admin.post(passPath(ticket.id), { project_id: 'p-none', title: 'Unknown project' })).status, 404);
  });

  test('a slow or garbled app never blocks other requests and yields its reason', async () => {
    const ticket = await newTicket(admin, 'Slow app', ids.Open);
    fake.setMode({ delayMs: 10000 });
    try {
      const started = Date.now();
      const slow = Promise.all([admin.get(org(admin, '/projects')), admin.get(org(admin, '/projects'))]);
      // Meanwhile other requests are answered at once.
      for (let i = 0; i < 5; i++) assert.equal((await admin.get(`/api/tickets/${ticket.id}`)).status, 200);
      assert.ok(Date.now() - started < 1500, 'other requests waited for the app');
      for (const res of await slow) {
        assert.ok([502, 503].includes(res.status), String(res.status));
        assert.ok(['remote_unavailable', 'remote_busy'].includes(res.body.reason));
      }
    } finally {
      fake.setMode({ delayMs: 0 });
    }
    fake.setMode({ garbage: true });
    try {
      const res = await admin.get(org(admin, '/projects'));
      assert.equal(res.status, 502);
      assert.equal(res.body.reason, 'remote_unavailable');
      const pass = await admin.post(passPath(ticket.id), { project_id: 'p-web', title: 'Garbage' });
      assert.equal(pass.status, 502);
      assert.equal((await admin.ok('GET', org(admin, `/tickets/${ticket.id}/links`))).length, 0, 'nothing linked');
    } finally {
      fake.setMode({ garbage: false });
    }
  });

  test('bulk actions are all-or-nothing and announce one event per ticket', async () => {
    const mine = await Promise.all([1, 2, 3].map((i) => newTicket(admin, `Bulk ${i}`, ids.Open)));
    const theirs = await newTicket(northwind, 'Not in demo', (await statusIds(northwind)).Open);
    const agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    const agentId = jwtClaims(agent.token).sub;

    const refused = await admin.post('/api/tickets/bulk', { ticket_ids: [...mine.map((t) => t.id), theirs.id], status_id: ids.Resolved, priority: 3 });
    assert.equal(refused.status, 404);
    assert.equal(refused.body.data.ticket_id, theirs.id);
    for (const t of mine) {
      const now = await admin.ok('GET', `/api/tickets/${t.id}`);
      assert.deepEqual([now.ticket_status_id, now.priority], [ids.Open, 2], 'nothing changed');
    }

    const seen = hub.frames.length;
    const done = await admin.ok('POST', '/api/tickets/bulk', { body: { ticket_ids: mine.map((t) => t.id), status_id: ids['In Progress'], priority: 3, assigned_agent_id: agentId } });
    assert.equal(done.items.length, 3);
    for (const t of done.items) assert.deepEqual([t.ticket_status_id, t.priority, t.assigned_agent_id], [ids['In Progress'], 3, agentId]);
    await waitFor(() => mine.every((t) => hub.frames.slice(seen).some((f) => f.data?.id === t.id)), { what: 'an event per ticket' });
    const ours = hub.frames.slice(seen).filter((f) => mine.some((t) => t.id === (f.data?.id ?? f.data?.ticket_id)));
    // One ticket event each; the conversation's record of the move (status, assignment) comes besides.
    const frames = ours.filter((f) => f.type !== 'SYSTEM_MESSAGE');
    assert.equal(frames.length, 3, JSON.stringify(ours.map((f) => f.type)));
    assert.ok(frames.every((f) => f.type === 'TICKET_STATUS' && f.data.bulk === true));
    await waitFor(() => hub.frames.slice(seen).filter((f) => f.type === 'SYSTEM_MESSAGE').length >= 6, { what: 'two conversation records per ticket' });

    for (const body of [{ ticket_ids: [], priority: 1 }, { ticket_ids: [mine[0].id] }, { ticket_ids: ['nope'], priority: 1 }, { ticket_ids: [mine[0].id], priority: 9 }]) {
      assert.equal((await admin.post('/api/tickets/bulk', body)).status, 400, JSON.stringify(body));
    }
  });

  test('requester search finds the workspace\'s contacts by name or e-mail, without organization_id', async () => {
    const found = await admin.ok('GET', '/api/participants/requesters', { query: { search: 'a' } });
    assert.ok(found.length > 0 && found.length <= 20);
    for (const r of found) assert.ok(r.id && (r.user_name || r.name) !== undefined);
    const none = await admin.ok('GET', '/api/participants/requesters', { query: { search: 'zzzz-no-such-person' } });
    assert.deepEqual(none, []);
  });
});

describe('hand-off without webhooks, and without an app', () => {
  test('with no webhook secret the service polls the app and moves the ticket back', async () => {
    const fake = await startFakeProjects();
    const server = await startServer({ flags: ['--projects-url', fake.url, '--projects-token', fake.token, '--projects-poll', '1'] });
    try {
      const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
      const ids = await statusIds(admin);
      const ticket = await newTicket(admin, 'Polled', ids.Open);
      const { issue_key: key } = await admin.ok('POST', passPath(ticket.id), { body: { project_id: 'p-web', title: 'Polled' } });
      const webhook = await deliver({ target: `${server.url}/api/integrations/projects/webhook`, secret: SECRET }, { workspace_id: admin.workspaceId, issue: { key, status: 'done' } });
      assert.equal(webhook.status, 404, 'webhooks are off without a secret');
      await fake.setIssueStatus(key, 'closed');
      await waitFor(async () => (await admin.ok('GET', `/api/tickets/${ticket.id}`)).ticket_status_id === ids.Open, { what: 'the poll moving the ticket back', timeout: 10000 });
    } finally {
      await server.stop();
      await fake.stop();
    }
  });

  test('without an app, projects and hand-off answer connect_client_not_configured; a wrong token reads not_granted', async () => {
    const server = await startServer();
    try {
      const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
      const res = await admin.get(org(admin, '/projects'));
      assert.equal(res.status, 503);
      assert.equal(res.body.reason, 'connect_client_not_configured');
      const ticket = await newTicket(admin, 'Nowhere to go', (await statusIds(admin)).Open);
      assert.equal((await admin.post(passPath(ticket.id), { project_id: 'p', title: 'Nowhere' })).body.reason, 'connect_client_not_configured');
    } finally {
      await server.stop();
    }
    const fake = await startFakeProjects();
    const wrong = await startServer({ flags: ['--projects-url', fake.url, '--projects-token', 'not-the-token'] });
    try {
      const admin = await workspaceClient(wrong, { login: 'admin@demo.test', nick: 'demo' });
      const res = await admin.get(org(admin, '/projects'));
      assert.equal(res.status, 403);
      assert.equal(res.body.reason, 'not_granted');
    } finally {
      await wrong.stop();
      await fake.stop();
    }
  });

  test('the app address must be https unless it is on this machine', async () => {
    await assert.rejects(startServer({ flags: ['--projects-url', 'http://projects.example.com'] }));
  });
});
