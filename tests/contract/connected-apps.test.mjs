// The connected-apps catalogue against the real service: it is data the server keeps (platform
// operators edit it, every workspace sees the change), owners alone switch connections, and a
// workspace's connections are its own.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { APP_ID, startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';

const SITES = '3c9e2a17-8b4d-4f61-a2c5-7e0d9b3f1a26';

describe('connected apps', () => {
  let server;
  let admin; // demo owner and platform operator
  let agent; // demo member
  let northwind; // another workspace's owner, no operator

  const apps = async (who) => (await who.ok('GET', `/api/organization/${who.workspaceId}/connect/apps`)).apps;
  const appIn = async (who, id) => (await apps(who)).find((a) => a.app_id === id);
  const connection = (who, id, method) =>
    who.call(method, `/api/organization/${who.workspaceId}/connect/apps/${id}/connections`, { body: { app_id: APP_ID } });

  before(async () => {
    server = await startServer();
    [admin, agent, northwind] = await Promise.all([
      workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' }),
    ]);
  });
  after(() => server?.stop());

  test('the catalogue lists this helpdesk first, then the stored apps, none connected', async () => {
    const list = await apps(agent);
    assert.equal(list[0].app_id, APP_ID);
    assert.equal(list[0].connect.connectable, false);
    assert.deepEqual(list.slice(1).map((a) => a.slug), ['sitekit', 'quelt-projects']);
    for (const a of list.slice(1)) {
      assert.equal(a.connect.connected, false);
      assert.deepEqual(a.connect.granted_scopes, []);
      assert.ok(a.connect.scopes.length > 0);
    }
  });

  test('only owners switch; a connection belongs to its workspace', async () => {
    assert.equal((await connection(agent, SITES, 'POST')).status, 403);
    assert.equal((await connection(admin, randomUUID(), 'POST')).status, 404);
    assert.equal((await connection(admin, SITES, 'POST')).status, 200);
    const sites = await appIn(agent, SITES);
    assert.equal(sites.connect.connected, true);
    assert.deepEqual(sites.connect.connected_app_ids, [APP_ID]);
    assert.deepEqual(sites.connect.granted_scopes, sites.connect.scopes);
    assert.deepEqual((await apps(admin))[0].connect.connected_app_ids, [SITES]);
    assert.equal((await appIn(northwind, SITES)).connect.connected, false, 'northwind is not connected');
    assert.equal((await connection(admin, SITES, 'DELETE')).status, 200);
    assert.equal((await appIn(admin, SITES)).connect.connected, false);
  });

  test('operators add, change and withdraw apps; every workspace sees it', async () => {
    const id = randomUUID();
    const entry = {
      slug: 'quelt-books',
      name: 'Quelt Books',
      description: 'Invoices.',
      logo_url: 'https://cdn.example.com/books.png',
      region: 'eu-central',
      event_types: ['invoice.paid'],
      scopes: ['desk.tickets.read'],
      connectable: false,
      position: 3,
    };
    assert.equal((await northwind.call('PUT', `/api/admin/apps/${id}`, { body: entry })).status, 403, 'not an operator');
    assert.equal((await admin.call('PUT', `/api/admin/apps/${id}`, { body: entry })).status, 200);

    const seen = await appIn(northwind, id);
    assert.equal(seen.name, 'Quelt Books');
    assert.equal(seen.logo_url, entry.logo_url);
    assert.deepEqual(seen.data_center, { region: 'eu-central' });
    assert.deepEqual(seen.connect.event_types, ['invoice.paid']);
    assert.equal(seen.connect.connectable, false);
    assert.equal((await connection(northwind, id, 'POST')).status, 409, 'not connectable yet');

    assert.equal((await admin.call('PUT', `/api/admin/apps/${id}`, { body: { ...entry, connectable: true } })).status, 200);
    assert.equal((await connection(northwind, id, 'POST')).status, 200);
    assert.equal((await appIn(northwind, id)).connect.connected, true);

    const clash = await admin.call('PUT', `/api/admin/apps/${randomUUID()}`, { body: { ...entry, slug: 'sitekit' } });
    assert.equal(clash.status, 409);
    assert.deepEqual(Object.keys(clash.body.errors.fields), ['slug']);

    assert.equal((await admin.call('DELETE', `/api/admin/apps/${id}`)).status, 200);
    assert.equal(await appIn(northwind, id), undefined);
    assert.equal((await connection(northwind, id, 'POST')).status, 404);
    assert.equal((await admin.call('DELETE', `/api/admin/apps/${id}`)).status, 404);
  });

  test('a bad entry is refused naming exactly its wrong fields, and nothing is stored', async () => {
    const good = { slug: 'ok-app', name: 'OK', event_types: [], scopes: [] };
    const cases = [
      [{ ...good, slug: 'Bad Slug' }, ['slug']],
      [{ ...good, name: '' }, ['name']],
      [{ ...good, logo_url: 'http://cdn.example.com/x.png' }, ['logo_url']],
      [{ ...good, logo_url: 'javascript:alert(1)', scopes: ['root'] }, ['logo_url', 'scopes']],
      [{ ...good, event_types: 'issue.closed' }, ['event_types']],
      [{ ...good, event_types: ['<b>'] }, ['event_types']],
      [{ ...good, connectable: 'yes', position: 1.5 }, ['connectable', 'position']],
    ];
    for (const [body, fields] of cases) {
      const res = await admin.call('PUT', `/api/admin/apps/${randomUUID()}`, { body });
      assert.equal(res.status, 422, JSON.stringify(body));
      assert.deepEqual(Object.keys(res.body.errors.fields).sort(), fields, JSON.stringify(body));
    }
    assert.equal((await admin.call('PUT', `/api/admin/apps/${APP_ID}`, { body: good })).status, 409, 'this helpdesk is no entry');
    const stored = await admin.ok('GET', '/api/admin/apps');
    assert.deepEqual(stored.map((a) => a.slug), ['sitekit', 'quelt-projects']);
  });
});
