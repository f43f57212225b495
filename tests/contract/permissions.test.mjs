// Every route of the service against its declared permission: the table the service prints
// (`quelt-server routes`) is walked for the owner, an agent with the demo "Agent" role and an agent
// whose role holds nothing. Then roles and their permissions, and the ways a member could raise
// their own reach, each refused with its reason.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';

const NO_SUCH_ID = '00000000-0000-4000-8000-000000000000';
const PERMISSION_REFUSAL = /^You do not have the [a-z_]+:[a-z]+ permission$/;

function routeTable() {
  return JSON.parse(
    execFileSync(process.env.QUELT_SERVER_BIN, ['routes'], {
      encoding: 'utf8',
    }),
  );
}

function userId(client) {
  return JSON.parse(Buffer.from(client.token.split('.')[1], 'base64url').toString()).sub;
}

async function held(client) {
  const me = await client.ok('GET', '/api/permissions/me');
  return {
    owner: me.is_owner,
    ids: new Set(me.permissions.map((p) => `${p.resource}:${p.action}`)),
  };
}

describe('route permissions', () => {
  let server;
  let owner;
  let agent;
  let nobody;
  let ticketId;
  let emptyRole;

  before(async () => {
    server = await startServer();
    owner = await workspaceClient(server, {
      login: 'admin@demo.test',
      nick: 'demo',
    });
    agent = await workspaceClient(server, {
      login: 'agent1@demo.test',
      nick: 'demo',
    });
    nobody = await workspaceClient(server, {
      login: 'agent2@demo.test',
      nick: 'demo',
    });
    emptyRole = await owner.ok('POST', `/api/roles/${owner.workspaceId}`, {
      body: { name: 'Holds nothing' },
    });
    const who = await owner.ok('GET', `/api/organizations/${owner.workspaceId}/agent/${userId(nobody)}`);
    await owner.ok('PUT', `/api/organizations/${owner.workspaceId}/agent/${userId(nobody)}`, {
      body: {
        email: who.email,
        role_id: emptyRole.id,
        participant_type: 2,
        status: 0,
      },
    });
    ticketId = (await owner.ok('GET', '/api/tickets', { query: { limit: '1' } })).items[0].id;
  });
  after(() => server?.stop());

  test('the table declares a guard for every route and a permission for the workspace routes it guards', () => {
    const table = routeTable();
    assert.ok(table.length > 100, `only ${table.length} routes`);
    for (const r of table) {
      assert.ok(['none', 'user', 'workspace', 'ticket'].includes(r.guard), JSON.stringify(r));
      if (r.permission) assert.match(r.permission, /^[a-z_]+:(create|read|update|delete)$/, JSON.stringify(r));
      if (r.guard === 'ticket') assert.ok(r.permission, `${r.method} ${r.path} names a ticket but no permission`);
    }
    const declared = new Map(table.map((r) => [`${r.method} ${r.path}`, r.permission]));
    // A few the screens rely on, so a change of heart shows here.
    assert.equal(declared.get('GET /api/insights/tickets'), 'insights:read');
    assert.equal(declared.get('DELETE /api/roles/{wid}/{role_id}'), 'role:delete');
    assert.equal(declared.get('POST /api/organizations/{wid}/agent'), 'agent:create');
    assert.equal(declared.get('GET /api/permissions/me'), null);
  });

  test('each workspace route answers 403 exactly when the caller lacks its permission; the owner passes all', async () => {
    const table = routeTable().filter((r) => r.guard === 'workspace' || r.guard === 'ticket');
    const callers = [
      ['no permissions', nobody, await held(nobody)],
      ['Agent role', agent, await held(agent)],
      ['owner', owner, await held(owner)],
    ];
    assert.equal(callers[0][2].ids.size, 0);
    assert.ok(callers[1][2].ids.has('ticket:read') && !callers[1][2].ids.has('insights:read'));
    const wrong = [];
    for (const [who, client, rights] of callers) {
      for (const r of table) {
        const path = r.path.replace(/\{([a-z_]+)\}/g, (_, name) =>
          name === 'wid' ? client.workspaceId : name === 'ticket_id' && r.guard === 'ticket' ? ticketId : NO_SUCH_ID,
        );
        const res = await client.call(r.method, path, r.method === 'GET' ? {} : { body: {} });
        const refused = res.status === 403 && PERMISSION_REFUSAL.test(res.body?.message ?? '');
        const expected = Boolean(r.permission) && !rights.owner && !rights.ids.has(r.permission);
        if (refused !== expected) wrong.push(`${who}: ${r.method} ${r.path} (${r.permission}) answered ${res.status} ${JSON.stringify(res.body)}`);
        if (refused) assert.equal(res.body.success, false);
        if (rights.owner) assert.notEqual(res.status, 403, `${r.method} ${r.path} refused the owner: ${JSON.stringify(res.body)}`);
      }
    }
    assert.deepEqual(wrong, []);
  });

  test('the refusal names the permission; a granted permission takes effect on the next request', async () => {
    const refused = await nobody.get('/api/insights/tickets');
    assert.equal(refused.status, 403);
    assert.deepEqual(refused.body, {
      success: false,
      message: 'You do not have the insights:read permission',
    });
    const insights = (await owner.ok('GET', '/api/permissions')).find((p) => p.resource === 'insights' && p.action === 'read');
    await owner.ok('PUT', `/api/role-permissions/${emptyRole.id}`, {
      body: { permission_ids: [insights.id] },
    });
    assert.equal((await nobody.get('/api/insights/tickets')).status, 200);
    await owner.ok('PUT', `/api/role-permissions/${emptyRole.id}`, {
      body: { permission_ids: [] },
    });
    assert.equal((await nobody.get('/api/insights/tickets')).status, 403);
  });
});

describe('roles', () => {
  let server;
  let owner;
  let agent;
  let catalogue;
  const roles = () => `/api/roles/${owner.workspaceId}`;
  const idOf = (key) => catalogue.find((p) => `${p.resource}:${p.action}` === key).id;

  before(async () => {
    server = await startServer();
    owner = await workspaceClient(server, {
      login: 'admin@demo.test',
      nick: 'demo',
    });
    agent = await workspaceClient(server, {
      login: 'agent1@demo.test',
      nick: 'demo',
    });
    catalogue = await owner.ok('GET', '/api/permissions');
  });
  after(() => server?.stop());

  test('create, read, rename and set permissions; names are unique regardless of case and never empty', async () => {
    const made = await owner.ok('POST', roles(), {
      body: { name: '  Supervisor ', description: 'Leads a shift' },
    });
    assert.equal(made.name, 'Supervisor');
    const cases = [
      [{ name: 'supervisor' }, 409],
      [{ name: '   ' }, 400],
      [{}, 400],
      [{ name: 'x'.repeat(101) }, 400],
      [{ name: 'Fine', description: 5 }, 400],
    ];
    for (const [body, status] of cases) assert.equal((await owner.post(roles(), body)).status, status, JSON.stringify(body));
    await owner.ok('PUT', `${roles()}/${made.id}`, {
      body: { name: 'Shift lead', description: '' },
    });
    assert.equal((await owner.put(`${roles()}/${made.id}`, { name: 'AGENT' })).status, 409);
    const got = await owner.ok('GET', `${roles()}/${made.id}`);
    assert.equal(got.name, 'Shift lead');

    const chosen = [idOf('ticket:read'), idOf('chat:read')];
    await owner.ok('PUT', `/api/role-permissions/${made.id}`, {
      body: { permission_ids: chosen },
    });
    const back = await owner.ok('GET', `/api/role-permissions/${made.id}`);
    assert.deepEqual(back.permissions.map((p) => p.id).sort(), [...chosen].sort());
    const unknown = await owner.put(`/api/role-permissions/${made.id}`, {
      permission_ids: ['nothing:read'],
    });
    assert.equal(unknown.status, 400);
    assert.equal((await owner.ok('GET', `/api/role-permissions/${made.id}`)).permissions.length, 2, 'a refused set changes nothing');

    const list = await owner.ok('GET', roles(), { query: { limit: '100' } });
    assert.ok(list.items.some((r) => r.id === made.id));
    assert.equal(list.pagination.total, list.items.length);
  });

  test('a role agents hold is deleted only by moving them to another role', async () => {
    const list = await owner.ok('GET', roles(), { query: { limit: '100' } });
    const agentRole = list.items.find((r) => r.name === 'Agent');
    const spare = await owner.ok('POST', roles(), { body: { name: 'Spare' } });
    const refused = await owner.call('DELETE', `${roles()}/${agentRole.id}`);
    assert.equal(refused.status, 409);
    assert.equal(refused.body.data.agent_count, 2);
    assert.equal(
      (
        await owner.call('DELETE', `${roles()}/${agentRole.id}`, {
          query: { move_to: agentRole.id },
        })
      ).status,
      400,
    );
    assert.equal(
      (
        await owner.call('DELETE', `${roles()}/${agentRole.id}`, {
          query: { move_to: NO_SUCH_ID },
        })
      ).status,
      400,
    );
    await owner.ok('DELETE', `${roles()}/${agentRole.id}`, {
      query: { move_to: spare.id },
    });
    const agents = await owner.ok('GET', `/api/organizations/${owner.workspaceId}/agent`, { query: { limit: '100' } });
    assert.deepEqual(
      agents.items.filter((a) => !a.is_owner).map((a) => a.role_name),
      ['Spare', 'Spare'],
    );
    assert.equal((await owner.get(`${roles()}/${agentRole.id}`)).status, 404);
  });

  test('a member managing roles and agents cannot raise their own reach or touch the owner', async () => {
    const manager = await owner.ok('POST', roles(), {
      body: { name: 'Manager' },
    });
    const keys = ['role:read', 'role:update', 'role:create', 'agent:read', 'agent:update', 'agent:delete', 'ticket:read'];
    await owner.ok('PUT', `/api/role-permissions/${manager.id}`, {
      body: { permission_ids: keys.map(idOf) },
    });
    const ws = owner.workspaceId;
    const me = userId(agent);
    const mine = await owner.ok('GET', `/api/organizations/${ws}/agent/${me}`);
    await owner.ok('PUT', `/api/organizations/${ws}/agent/${me}`, {
      body: { email: mine.email, role_id: manager.id, participant_type: 2 },
    });
    const other = await agent.ok('POST', roles(), {
      body: { name: 'Made by the manager' },
    });
    const admin = (await owner.ok('GET', roles(), { query: { limit: '100' } })).items.find((r) => r.name === 'Administrator');
    const ownerId = userId(owner);
    const ownerRecord = await owner.ok('GET', `/api/organizations/${ws}/agent/${ownerId}`);
    const cases = [
      [
        'own role permissions',
        () =>
          agent.put(`/api/role-permissions/${manager.id}`, {
            permission_ids: [idOf('insights:read')],
          }),
        403,
        /own role/,
      ],
      [
        'a permission not held',
        () =>
          agent.put(`/api/role-permissions/${other.id}`, {
            permission_ids: [idOf('insights:read')],
          }),
        403,
        /hold yourself/,
      ],
      [
        'own role',
        () =>
          agent.put(`/api/organizations/${ws}/agent/${me}`, {
            email: mine.email,
            role_id: other.id,
            participant_type: 2,
          }),
        403,
        /your own role/,
      ],
      [
        'a stronger role to another',
        () =>
          agent.put(`/api/organizations/${ws}/agent/${userId(owner)}`, {
            email: ownerRecord.email,
            role_id: admin.id,
          }),
        403,
        /owner/,
      ],
      ['the owner', () => agent.call('DELETE', `/api/organizations/${ws}/agent/${ownerId}`), 409, /owner/],
      ['the owner, by the owner', () => owner.call('DELETE', `/api/organizations/${ws}/agent/${ownerId}`), 409, /owner/],
      [
        'an e-mail change',
        () =>
          owner.put(`/api/organizations/${ws}/agent/${me}`, {
            email: 'someone.else@demo.test',
            role_id: manager.id,
          }),
        400,
        /sign-in/,
      ],
    ];
    for (const [what, call, status, message] of cases) {
      const res = await call();
      assert.equal(res.status, status, `${what}: ${JSON.stringify(res.body)}`);
      assert.match(res.body.message, message, what);
    }
    // Permissions the manager holds may be granted to another role.
    await agent.ok('PUT', `/api/role-permissions/${other.id}`, {
      body: { permission_ids: [idOf('ticket:read')] },
    });
    assert.equal((await owner.ok('GET', `/api/organizations/${ws}/agent/${me}`)).role_id, manager.id);
  });
});
