// Agents, teams, availability and duty against the real service: invitation by mail and acceptance,
// removal closing the agent's sockets at once, check-in state and duty sessions, the round robin of
// new unassigned tickets and the check-out of agents whose program is gone.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { getJson, startServer } from '../lib/server.mjs';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { startSmtp } from '../lib/smtp.mjs';
import { clientFor, workspaceClient } from '../lib/tickets.mjs';
import { waitFor, within } from '../lib/wait.mjs';

const userId = (client) => JSON.parse(Buffer.from(client.token.split('.')[1], 'base64url').toString()).sub;
const tokenIn = (mail) => {
  const m = mail.raw.replace(/=\r?\n/g, '').match(/token=([A-Za-z0-9_-]+)/);
  if (!m) throw new Error(`no invitation token in:\n${mail.raw}`);
  return m[1];
};

describe('team', () => {
  let server;
  let smtp;
  let owner;
  let agent1;
  let agent2;
  let demoOwner;
  let roles;
  const sockets = [];
  const agentsPath = () => `/api/organizations/${owner.workspaceId}/agent`;

  const hub = async (client) => {
    const s = await openHub(
      hubUrl(server.url, {
        token: client.token,
        workspaceId: client.workspaceId,
      }),
    );
    sockets.push({ client, s });
    return s;
  };
  const setAvailable = (client, available, reason) => client.ok('PUT', '/api/me/availability', { body: { available, reason } });

  before(async () => {
    smtp = await startSmtp();
    server = await startServer({
      flags: ['--smtp-url', smtp.url, '--mail-retry-ms', '200', '--duty-offline-grace', '1', '--duty-open-ticket-limit', '2'],
    });
    // The northwind workspace starts with its owner alone and no tickets: the demo agents join it by invitation.
    owner = await workspaceClient(server, {
      login: 'owner@northwind.test',
      nick: 'northwind',
    });
    demoOwner = await workspaceClient(server, {
      login: 'admin@demo.test',
      nick: 'demo',
    });
    roles = Object.fromEntries((await owner.ok('GET', `/api/roles/${owner.workspaceId}`)).items.map((r) => [r.name, r.id]));
    // The demo seed also makes agent2 a northwind member, for the workspace switch; this suite starts
    // from the owner alone.
    const seeded = await owner.ok('GET', agentsPath(), { query: { limit: '50' } });
    for (const a of seeded.items.filter((m) => m.email !== 'owner@northwind.test')) await owner.ok('DELETE', `${agentsPath()}/${a.id}`);
  });
  after(async () => {
    for (const { s } of sockets) s.ws.terminate();
    await server?.stop();
    await smtp?.stop();
  });

  test('an invitation goes by mail; the invited address accepts it and joins with the chosen role and type', async () => {
    for (const [login, type] of [
      ['agent1@demo.test', 2],
      ['agent2@demo.test', 1],
    ]) {
      const sent = await owner.post(agentsPath(), {
        email: login.toUpperCase(),
        role_id: roles.Agent,
        participant_type: type,
      });
      assert.equal(sent.status, 201, JSON.stringify(sent.body));
    }
    const first = await smtp.waitForMail('agent1@demo.test');
    assert.match(first.raw, /Northwind|northwind/i);
    const guest = await workspaceClient(server, {
      login: 'agent1@demo.test',
      nick: 'demo',
    });
    // Someone else holding the link cannot use it.
    const stranger = await demoOwner.call('POST', '/api/invitations/accept', {
      body: { token: tokenIn(first) },
    });
    assert.equal(stranger.status, 403);
    const joined = await guest.ok('POST', '/api/invitations/accept', {
      body: { token: tokenIn(first) },
    });
    assert.equal(joined.organization_id, owner.workspaceId);
    assert.equal(
      (
        await guest.call('POST', '/api/invitations/accept', {
          body: { token: tokenIn(first) },
        })
      ).status,
      404,
      'spent',
    );

    // A second invitation replaces the first: only the newest token works.
    await owner.ok('POST', agentsPath(), {
      body: {
        email: 'agent2@demo.test',
        role_id: roles.Agent,
        participant_type: 1,
      },
    });
    const [old, fresh] = [await smtp.waitForMail('agent2@demo.test'), await smtp.waitForMail('agent2@demo.test', { after: 1 })];
    const second = await workspaceClient(server, {
      login: 'agent2@demo.test',
      nick: 'demo',
    });
    assert.equal(
      (
        await second.call('POST', '/api/invitations/accept', {
          body: { token: tokenIn(old) },
        })
      ).status,
      404,
    );
    await second.ok('POST', '/api/invitations/accept', {
      body: { token: tokenIn(fresh) },
    });

    agent1 = await workspaceClient(server, {
      login: 'agent1@demo.test',
      nick: 'northwind',
    });
    agent2 = await workspaceClient(server, {
      login: 'agent2@demo.test',
      nick: 'northwind',
    });
    const list = await owner.ok('GET', agentsPath(), {
      query: { limit: '50' },
    });
    const byEmail = Object.fromEntries(list.items.map((a) => [a.email, a]));
    assert.equal(byEmail['agent1@demo.test'].role_name, 'Agent');
    assert.equal(byEmail['agent1@demo.test'].participant_type, 2);
    assert.equal(byEmail['agent2@demo.test'].participant_type, 1);
    const assignable = await owner.ok('GET', `${agentsPath()}/assignable`);
    assert.ok(!assignable.items.some((a) => a.email === 'agent2@demo.test'), 'watchers are not assignable');
    // Agent 2 watches; for the round robin it becomes an agent.
    await owner.ok('PUT', `${agentsPath()}/${userId(agent2)}`, {
      body: {
        email: 'agent2@demo.test',
        role_id: roles.Agent,
        participant_type: 2,
        status: 0,
      },
    });
  });

  test('bad invitations are refused with the reason', async () => {
    const cases = [
      [
        {
          email: 'owner@northwind.test',
          role_id: roles.Agent,
          participant_type: 2,
        },
        409,
        /already belongs/,
      ],
      [{ email: 'not an address', role_id: roles.Agent, participant_type: 2 }, 400, /valid e-mail/],
      [
        {
          email: 'new@example.test',
          role_id: '00000000-0000-4000-8000-000000000000',
          participant_type: 2,
        },
        400,
        /Unknown role/,
      ],
      [
        {
          email: 'new@example.test',
          role_id: roles.Agent,
          participant_type: 7,
        },
        400,
        /participant_type/,
      ],
    ];
    for (const [body, status, message] of cases) {
      const res = await owner.post(agentsPath(), body);
      assert.equal(res.status, status, JSON.stringify(body));
      assert.match(res.body.message, message);
    }
    const forged = await agent1.call('POST', '/api/invitations/accept', {
      body: { token: 'x'.repeat(32) },
    });
    assert.equal(forged.status, 404);
  });

  test('availability: check in and out record duty sessions; two windows racing end in one state', async () => {
    const s = await hub(agent1);
    assert.equal((await agent1.ok('GET', '/api/me/availability')).available, false);
    const on = await setAvailable(agent1, true, 'manual');
    assert.equal(on.available, true);
    assert.ok(on.changed_at);
    const racing = await Promise.all([true, false, true, false, true].map((v) => setAvailable(agent1, v, 'manual')));
    const final = await agent1.ok('GET', '/api/me/availability');
    // Answers can arrive in any order; whatever the service holds, its sessions agree with it.
    assert.ok(racing.some((r) => r.available === final.available));
    const sessions = await owner.ok('GET', `/api/organizations/${owner.workspaceId}/duty/${userId(agent1)}/sessions`, { query: { range: '7d' } });
    assert.equal(sessions.filter((x) => x.ended_at === null).length, final.available ? 1 : 0, 'at most one open session');
    for (const bad of [{ available: 'yes' }, { available: true, reason: 'offline' }, {}]) {
      assert.equal((await agent1.put('/api/me/availability', bad)).status, 400, JSON.stringify(bad));
    }
    // With this workspace's token, a PUT naming another workspace is refused.
    const issued = await getJson(server.url, `/api/auth/validate-user-details?organization_id=${owner.workspaceId}`, agent1.token);
    assert.ok(issued.body.token, JSON.stringify(issued.body));
    const foreign = await clientFor(server.url, issued.body.token, demoOwner.workspaceId).put('/api/me/availability', { available: true });
    assert.equal(foreign.status, 403);
    assert.match(foreign.body.message, /another organization/);
    await setAvailable(agent1, false, 'manual');
    s.ws.close();
  });

  test('new unassigned tickets go round robin among checked-in agents, skipping those at the open-ticket limit', async () => {
    const crew = [owner, agent1, agent2];
    for (const c of crew) {
      await hub(c);
      await setAvailable(c, true, 'manual');
    }
    const order = crew.map(userId).sort();
    const create = (title, extra = {}) =>
      owner.ok('POST', '/api/tickets', {
        body: { title, priority: 1, ...extra },
      });
    const assigneeOf = async (id) => {
      let who;
      await waitFor(async () => (who = (await owner.ok('GET', `/api/tickets/${id}`)).assigned_agent_id), { what: `ticket ${id} assigned` });
      return who;
    };
    const firstRound = [];
    for (let i = 0; i < 3; i++) firstRound.push(await assigneeOf((await create(`Round ${i}`)).id));
    assert.deepEqual([...firstRound].sort(), order, 'one each');
    const next = firstRound[0];
    // The next in turn already holds one more, so reaches the limit of 2 and is passed over.
    await create('Taken by hand', { assigned_agent_id: next });
    const t4 = await assigneeOf((await create('Round 3')).id);
    assert.notEqual(t4, next);
    assert.equal(t4, firstRound[1]);
    const t5 = await assigneeOf((await create('Round 4')).id);
    assert.equal(t5, firstRound[2]);
    // Everyone is at the limit: the ticket waits unassigned and the owner hears of it.
    const waiting = await agent1.ok('POST', '/api/tickets', { body: { title: 'Round 5', priority: 1 } });
    await waitFor(
      async () => {
        const n = await owner.ok('GET', '/api/notifications');
        return n.notifications.some((x) => /at the open-ticket limit/.test(x.title) && JSON.stringify(x).includes(waiting.id));
      },
      { what: 'the owner told that everyone is full' },
    );
    assert.equal((await owner.ok('GET', `/api/tickets/${waiting.id}`)).assigned_agent_id, null);
  });

  test('with nobody checked in the owner is notified instead', async () => {
    for (const c of [owner, agent1, agent2]) await setAvailable(c, false, 'manual');
    const t = await agent1.ok('POST', '/api/tickets', { body: { title: 'Nobody here', priority: 1 } });
    await waitFor(
      async () => {
        const n = await owner.ok('GET', '/api/notifications');
        return n.notifications.some((x) => /nobody is checked in/.test(x.title) && JSON.stringify(x).includes(t.id));
      },
      { what: 'the owner notified' },
    );
    assert.equal((await owner.ok('GET', `/api/tickets/${t.id}`)).assigned_agent_id, null);
  });

  test('a checked-in agent whose sockets are gone is checked out "offline" after the grace', async () => {
    await hub(agent1);
    await setAvailable(agent1, true, 'manual');
    // The program closes: every socket of the agent goes.
    for (const { client, s } of sockets) if (client === agent1) s.ws.close();
    await waitFor(async () => (await agent1.ok('GET', '/api/me/availability')).available === false, { timeout: 10000, what: 'checked out' });
    const state = await agent1.ok('GET', '/api/me/availability');
    assert.equal(state.reason, 'offline');
    const sessions = await owner.ok('GET', `/api/organizations/${owner.workspaceId}/duty/${userId(agent1)}/sessions`, { query: { range: '7d' } });
    assert.equal(sessions.at(-1).end_reason, 'offline');
    const totals = await owner.ok('GET', `/api/organizations/${owner.workspaceId}/duty`, { query: { range: '7d' } });
    assert.ok(totals.some((t) => t.agent_id === userId(agent1)));
  });

  test('removing an agent closes their hub socket within a second and their token stops at once', async () => {
    const s = await hub(agent2);
    await setAvailable(agent2, true, 'manual');
    await owner.ok('DELETE', `${agentsPath()}/${userId(agent2)}`);
    const closed = await within(s.closed, 1000, 'the hub socket closed');
    assert.equal(closed.code, 4003);
    const refused = await agent2.get('/api/tickets');
    assert.equal(refused.status, 403);
    const sessions = await owner
      .ok('GET', `/api/organizations/${owner.workspaceId}/duty/${userId(agent2)}/sessions`, { query: { range: '7d' } })
      .catch(() => null);
    assert.equal(sessions, null, 'a removed agent is no longer an agent of the workspace');
    const list = await owner.ok('GET', agentsPath(), {
      query: { limit: '50' },
    });
    assert.ok(!list.items.some((a) => a.id === userId(agent2)));
  });

  test('teams: create, rename, set members, delete; names unique and bounded', async () => {
    const teams = `/api/organizations/${owner.workspaceId}/agent-teams`;
    const made = await owner.ok('POST', teams, {
      body: { name: ' Night shift ' },
    });
    assert.equal(made.name, 'Night shift');
    assert.equal((await owner.post(teams, { name: 'night SHIFT' })).status, 409);
    assert.equal((await owner.post(teams, { name: '  ' })).status, 400);
    assert.equal((await owner.post(teams, { name: 'x'.repeat(101) })).status, 400);
    await owner.ok('PUT', `${teams}/${made.id}`, {
      body: { name: 'Late shift' },
    });
    await owner.ok('PUT', `${teams}/${made.id}/members`, {
      body: { agent_ids: [userId(owner), userId(agent1)] },
    });
    const stranger = await owner.put(`${teams}/${made.id}/members`, {
      agent_ids: [userId(demoOwner)],
    });
    assert.equal(stranger.status, 400);
    const [listed] = await owner.ok('GET', teams);
    assert.equal(listed.name, 'Late shift');
    assert.equal(listed.member_count, 2);
    assert.deepEqual(listed.members.map((m) => m.id).sort(), [userId(owner), userId(agent1)].sort());
    await owner.ok('DELETE', `${teams}/${made.id}`);
    assert.deepEqual(await owner.ok('GET', teams), []);
    assert.equal((await owner.ok('GET', agentsPath())).items.length, 2, 'deleting a team deletes no agent');
  });
});
