// The current user, the workspaces of this product, the membership check and the permission set,
// and the workspace guard on helpdesk routes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { APP_ID, getJson, jwtClaims, signIn, startServer } from '../lib/server.mjs';

describe('workspaces and membership', () => {
  let server;
  let admin;
  let agent;
  let northwindOwner;
  let demo;
  let northwind;
  before(async () => {
    server = await startServer();
    const password = server.demoPassword;
    [admin, agent, northwindOwner] = await Promise.all([
      signIn(server.url, { login: 'admin@demo.test', password }),
      signIn(server.url, { login: 'agent1@demo.test', password }),
      signIn(server.url, { login: 'owner@northwind.test', password }),
    ]);
    demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data[0];
    northwind = (await getJson(server.url, `/api/organization/app/${APP_ID}`, northwindOwner.access_token)).body.data[0];
  });
  after(() => server?.stop());

  const workspaceToken = async (who, workspace) =>
    (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${workspace.id}`, who.access_token)).body.token;

  test('the current user record', async () => {
    const { status, body } = await getJson(server.url, '/api/auth/user', admin.access_token);
    assert.equal(status, 200);
    assert.equal(body.data.id, jwtClaims(admin.access_token).id);
    assert.deepEqual(
      [body.data.first_name, body.data.last_name, body.data.username, body.data.email],
      ['Ada', 'Admin', 'admin', 'admin@demo.test'],
    );
  });

  test('workspaces of this product list only the user\'s own, with the service as server_url', async () => {
    const mine = await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token);
    assert.equal(mine.status, 200);
    assert.deepEqual(mine.body.data.map((w) => [w.nick_name, w.name]), [['demo', 'Demo Support']]);
    assert.deepEqual(Object.keys(mine.body.data[0]).sort(), ['id', 'logo_url', 'name', 'nick_name', 'server_url']);
    assert.equal(mine.body.data[0].server_url, server.url);
    const otherApp = await getJson(server.url, '/api/organization/app/00000000-0000-4000-8000-000000000000', admin.access_token);
    assert.deepEqual(otherApp.body.data, []);
    assert.equal((await getJson(server.url, `/api/organization/app/${APP_ID}`)).status, 401);
  });

  test('the membership check issues a workspace token to members only', async () => {
    const ok = await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, agent.access_token);
    assert.equal(ok.status, 200);
    assert.equal(ok.body.success, true);
    const claims = jwtClaims(ok.body.token);
    assert.equal(claims.org_id, demo.id);
    assert.equal(claims.email, 'agent1@demo.test');
    assert.equal(claims.user_id, jwtClaims(agent.access_token).user_id);
    const upper = await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id.toUpperCase()}`, agent.access_token);
    assert.equal(upper.status, 200, 'ids compare ignoring letter case');
    assert.equal(jwtClaims(upper.body.token).org_id, demo.id);

    const cases = [
      { name: 'not a member', token: admin.access_token, query: `organization_id=${northwind.id}`, status: 403 },
      { name: 'no such workspace', token: admin.access_token, query: 'organization_id=00000000-0000-4000-8000-000000000000', status: 404 },
      { name: 'no workspace named', token: admin.access_token, query: '', status: 400 },
      { name: 'no token', token: undefined, query: `organization_id=${demo.id}`, status: 401 },
    ];
    for (const { name, token, query, status } of cases) {
      const res = await getJson(server.url, `/api/auth/validate-user-details?${query}`, token);
      assert.equal(res.status, status, name);
      assert.equal(res.body.token, undefined, name);
      assert.ok(res.body.message, name);
    }
  });

  test('the permission set: the owner is flagged, an agent gets the role\'s pairs', async () => {
    const own = await getJson(server.url, `/api/permissions/me?organization_id=${demo.id}`, admin.access_token);
    assert.equal(own.status, 200);
    assert.equal(own.body.data.is_owner, true);
    const mine = await getJson(server.url, '/api/permissions/me', await workspaceToken(agent, demo));
    assert.equal(mine.status, 200);
    assert.equal(mine.body.data.is_owner, false);
    const pairs = new Set(mine.body.data.permissions.map((p) => `${p.resource}:${p.action}`));
    assert.ok(pairs.has('contact:read') && pairs.has('ticket:read'));
    assert.ok(!pairs.has('role:read') && !pairs.has('organization:read'));
  });

  test('the workspace guard refuses other workspaces and bad tokens', async () => {
    const demoToken = await workspaceToken(admin, demo);
    const expiredLooking = demoToken.split('.').map((part, i) => (i === 2 ? `${part.slice(0, -2)}AA` : part)).join('.');
    const cases = [
      { name: 'workspace token of A, organization_id of B', token: demoToken, query: `?organization_id=${northwind.id}`, status: 403 },
      { name: 'workspace token in another letter case', token: demoToken, query: `?organization_id=${demo.id.toUpperCase()}`, status: 200 },
      { name: 'access token of a non-member', token: admin.access_token, query: `?organization_id=${northwind.id}`, status: 403 },
      { name: 'access token without a workspace', token: admin.access_token, query: '', status: 403 },
      { name: 'owner of B on B', token: northwindOwner.access_token, query: `?organization_id=${northwind.id}`, status: 200 },
      { name: 'owner of B with a token of B on A', token: await workspaceToken(northwindOwner, northwind), query: `?organization_id=${demo.id}`, status: 403 },
      { name: 'tampered signature', token: expiredLooking, query: '', status: 401 },
      { name: 'not a JWT', token: 'abc', query: '', status: 401 },
      { name: 'no token', token: undefined, query: `?organization_id=${demo.id}`, status: 401 },
    ];
    for (const path of ['/api/permissions/me', '/api/contacts']) {
      for (const { name, token, query, status } of cases) {
        const res = await getJson(server.url, `${path}${query}`, token);
        assert.equal(res.status, status, `${path}: ${name}`);
        if (status !== 200) assert.ok(res.body.message, `${path}: ${name}`);
      }
    }
  });

  test('a workspace list answers the items and pagination envelope', async () => {
    const token = await workspaceToken(admin, demo);
    const page = await getJson(server.url, '/api/contacts?types=1&page=2&limit=3', token);
    assert.equal(page.status, 200);
    assert.equal(page.body.data.items.length, 3);
    assert.ok(page.body.data.items.every((c) => c.type === 1));
    assert.deepEqual(page.body.data.pagination, { page: 2, limit: 3, total: 8, totalPages: 3, total_pages: 3 });
    assert.equal((await getJson(server.url, '/api/contacts?limit=0', token)).status, 400);
    assert.equal((await getJson(server.url, '/api/contacts?types=7', token)).status, 400);
  });
});
