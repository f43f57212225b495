// The public interface against the real service: every reference row with exactly its scope, without
// it and with a revoked token; how tokens are stored; where the workspace comes from; the rate limit.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { mintToken, v1 } from '../lib/api-v1.mjs';
import { startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';

const ALL = [
  'desk.contacts.read', 'desk.contacts.write', 'desk.organizations.read', 'desk.organizations.write',
  'desk.tickets.read', 'desk.tickets.write', 'desk.knowledge.read', 'desk.metadata.read',
];

function attachmentForm() {
  const form = new FormData();
  form.append('content', 'photo of the box');
  form.append('attachments', new Blob(['not really a jpeg'], { type: 'image/jpeg' }), 'box.jpg');
  return form;
}

describe('public interface /api/v1', () => {
  let server;
  let admin;
  let northwind;
  let ticket;
  const fixture = {};

  before(async () => {
    server = await startServer({ flags: ['--api-rate-limit', '100000'] });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    const everything = (await mintToken(admin, ALL)).token;
    const contact = await v1(server.url, everything, 'POST', '/api/v1/contacts', {
      body: { first_name: 'Phone', last_name: 'Owner', phone_numbers: [{ number: '+1 (555) 010-7788', country_id: null, attribute_id: null, is_primary: true }] },
    });
    fixture.contact = contact.body.data?.id;
    const created = await v1(server.url, everything, 'POST', '/api/v1/tickets', { body: { title: 'Fixture', contact_id: fixture.contact } });
    assert.equal(created.status, 201, JSON.stringify(created.body));
    ticket = created.body.data;
  });
  after(() => server?.stop());

  const rows = () => [
    ['search-contact', 'GET', '/api/v1/contacts?q=Owner&page=1&limit=5', 'desk.contacts.read'],
    ['search-organization', 'GET', '/api/v1/organizations?page=1&limit=5', 'desk.organizations.read'],
    ['contact-lookup', 'GET', '/api/v1/contacts/lookup?phone=%2B15550107788', 'desk.contacts.read'],
    ['contact', 'POST', '/api/v1/contacts', 'desk.contacts.write', { body: { first_name: 'Nadia' } }],
    ['organization', 'POST', '/api/v1/organizations', 'desk.organizations.write', { body: { company_name: 'Acme Ltd' } }],
    ['create', 'POST', '/api/v1/tickets', 'desk.tickets.write', { body: { title: 'From outside', priority: 2 } }],
    ['message', 'POST', `/api/v1/tickets/${ticket.id}/messages`, 'desk.tickets.write', { body: { content: 'Hello from the app' } }],
    ['attachment', 'POST', `/api/v1/tickets/${ticket.id}/attachments`, 'desk.tickets.write', { form: attachmentForm }],
    ['ticket-search', 'GET', '/api/v1/tickets/search?phone=15550107788', 'desk.tickets.read'],
    ['status', 'GET', `/api/v1/tickets/${ticket.ticket_number}`, 'desk.tickets.read'],
    ['statuses', 'GET', '/api/v1/ticket-statuses', 'desk.metadata.read'],
    ['custom-fields', 'GET', '/api/v1/custom-fields?entity_type=ticket', 'desk.metadata.read'],
    ['kb-search', 'POST', '/api/v1/knowledge-base/search', 'desk.knowledge.read', { body: { query: 'password' } }],
  ];
  const send = (token, [, method, path, , options = {}]) =>
    v1(server.url, token, method, path, { body: options.body, form: options.form?.() });

  test('every row: its own scope answers 2xx, every other scope 403 naming it, a revoked token 401', async () => {
    for (const row of rows()) {
      const [key, , , scope] = row;
      const own = (await mintToken(admin, [scope])).token;
      const others = (await mintToken(admin, ALL.filter((s) => s !== scope))).token;
      const yes = await send(own, row);
      assert.ok(yes.status >= 200 && yes.status < 300, `${key}: ${yes.status} ${JSON.stringify(yes.body)}`);
      assert.equal(yes.body.success, true, key);
      const no = await send(others, row);
      assert.equal(no.status, 403, key);
      assert.equal(no.body.missing_scope, scope, key);
      assert.match(no.body.message, new RegExp(scope.replaceAll('.', '\\.')), key);
      const revoked = await mintToken(admin, [scope]);
      await admin.ok('DELETE', `/api/organizations/${admin.workspaceId}/api-tokens/${revoked.id}`);
      assert.equal((await send(revoked.token, row)).status, 401, `${key} revoked`);
    }
  });

  test('answers carry the documented fields', async () => {
    const token = (await mintToken(admin, ALL)).token;
    const created = await v1(server.url, token, 'POST', '/api/v1/tickets', { body: { title: 'Shape check' } });
    assert.equal(created.body.message, 'Ticket created successfully');
    assert.deepEqual(Object.keys(created.body.data).sort(), ['created_at', 'description', 'id', 'organization_id', 'priority', 'ticket_number', 'ticket_status_id', 'ticket_status_name', 'title']);
    assert.equal(created.body.data.ticket_status_name, 'Open');
    const status = await v1(server.url, token, 'GET', `/api/v1/tickets/${created.body.data.ticket_number}`);
    assert.equal(status.body.data.id, created.body.data.id);
    const pending = await v1(server.url, token, 'GET', '/api/v1/tickets/search?phone=%2B1-555-010-7788');
    assert.deepEqual(pending.body.data.map((t) => t.id), [ticket.id]);
    const lookup = await v1(server.url, token, 'GET', '/api/v1/contacts/lookup?phone=%2B19999999999');
    assert.deepEqual(lookup.body.data, []);
    const statuses = await v1(server.url, token, 'GET', '/api/v1/ticket-statuses');
    assert.deepEqual(Object.keys(statuses.body.data[0]).sort(), ['id', 'name', 'order_number', 'system_status']);
    const upload = await v1(server.url, token, 'POST', `/api/v1/tickets/${ticket.id}/attachments`, { form: attachmentForm() });
    assert.equal(upload.body.data.attachments[0].file_name, 'box.jpg');
    assert.match(upload.body.data.attachments[0].file_url, /sig=/);
  });

  test('refusals: no token, a workspace sign-in token, a token in the address, bad input', async () => {
    const token = (await mintToken(admin, ALL)).token;
    assert.equal((await v1(server.url, null, 'GET', '/api/v1/ticket-statuses')).status, 401);
    assert.equal((await v1(server.url, admin.token, 'GET', '/api/v1/ticket-statuses')).status, 401);
    assert.equal((await v1(server.url, `${token}x`, 'GET', '/api/v1/ticket-statuses')).status, 401);
    for (const q of [`token=${token}`, `access_token=${token}`, `x=${token}`]) {
      const res = await v1(server.url, null, 'GET', `/api/v1/ticket-statuses?${q}`);
      assert.equal(res.status, 400, q);
      assert.match(res.body.message, /Authorization header/);
    }
    // Even with the header, a copy in the address is refused: it would end up in logs and proxies.
    assert.equal((await v1(server.url, token, 'GET', `/api/v1/ticket-statuses?api_key=${token}`)).status, 400);
    assert.equal((await v1(server.url, token, 'POST', '/api/v1/tickets', { body: { title: '  ' } })).status, 422);
    assert.equal((await v1(server.url, token, 'POST', '/api/v1/tickets', { body: { title: 'x', priority: 9 } })).status, 400);
    assert.equal((await v1(server.url, token, 'POST', `/api/v1/tickets/${ticket.id}/messages`, { body: {} })).status, 422);
    assert.equal((await v1(server.url, token, 'GET', '/api/v1/tickets/search')).status, 400);
    assert.equal((await v1(server.url, token, 'GET', '/api/v1/custom-fields')).status, 400);
    assert.equal((await v1(server.url, token, 'GET', '/api/v1/tickets/TKT-99999')).status, 404);
  });

  test('the workspace is the token\'s, whatever the request names', async () => {
    const theirs = (await mintToken(northwind, ['desk.tickets.read', 'desk.tickets.write'])).token;
    const viaOther = await v1(server.url, theirs, 'GET', `/api/v1/tickets/${ticket.ticket_number}?organization_id=${admin.workspaceId}`);
    assert.equal(viaOther.status, 404);
    assert.equal((await v1(server.url, theirs, 'POST', `/api/v1/tickets/${ticket.id}/messages`, { body: { content: 'x' } })).status, 404);
    const made = await v1(server.url, theirs, 'POST', `/api/v1/tickets?organization_id=${admin.workspaceId}`, { body: { title: 'Where am I' } });
    assert.equal(made.body.data.organization_id, northwind.workspaceId);
  });

  test('tokens are stored as digests only; the list masks them and records use', async () => {
    const made = await mintToken(admin, ['desk.metadata.read'], 'digest check');
    assert.match(made.token, /^qdk_[0-9a-f]{12}_/);
    await v1(server.url, made.token, 'GET', '/api/v1/ticket-statuses');
    const dump = JSON.stringify(await server.rows('SELECT * FROM api_tokens'));
    assert.ok(!dump.includes(made.token.slice(17)), 'the secret part is not stored');
    const digest = createHash('sha256').update(made.token).digest('base64url');
    const row = await server.sql(`SELECT digest FROM api_tokens WHERE id = '${made.id}'`);
    assert.equal(row, digest);
    const listed = (await admin.ok('GET', `/api/organizations/${admin.workspaceId}/api-tokens`)).find((t) => t.id === made.id);
    assert.equal(listed.token, undefined);
    assert.equal(listed.masked, `qdk_${made.token.split('_')[1]}_********`);
    assert.deepEqual(listed.scopes, ['desk.metadata.read']);
    assert.deepEqual(listed.observed_scopes.map((o) => o.scope), ['desk.metadata.read']);
    assert.ok(listed.last_used_at);
  });

  test('managing tokens: scopes replaced at once, unknown scopes refused, agents without the permission refused', async () => {
    const made = await mintToken(admin, ['desk.metadata.read']);
    const path = `/api/organizations/${admin.workspaceId}/api-tokens`;
    assert.equal((await admin.put(`${path}/${made.id}/scopes`, { scopes: ['desk.tickets.read', 'desk.bogus'] })).status, 422);
    assert.equal((await admin.put(`${path}/${made.id}/scopes`, { scopes: [] })).status, 422);
    assert.equal((await admin.call('POST', path, { body: { name: 'x', scopes: [] } })).status, 422);
    await admin.ok('PUT', `${path}/${made.id}/scopes`, { body: { scopes: ['desk.tickets.read'] } });
    assert.equal((await v1(server.url, made.token, 'GET', '/api/v1/ticket-statuses')).status, 403);
    assert.equal((await v1(server.url, made.token, 'GET', `/api/v1/tickets/${ticket.ticket_number}`)).status, 200);
    assert.equal((await northwind.withWorkspace(admin.workspaceId).get(path)).status, 403);
    const agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    assert.equal((await agent.call('POST', path, { body: { name: 'mine', scopes: ['desk.tickets.read'] } })).status, 403);
    assert.equal((await admin.call('DELETE', `${path}/${made.id}`)).status, 200);
    assert.equal((await admin.call('DELETE', `${path}/${made.id}`)).status, 404);
  });
});

describe('public interface rate limit', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--api-rate-limit', '3'] });
  });
  after(() => server?.stop());

  test('past its rate a token gets 429 with Retry-After; another token is not held back', async () => {
    const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const busy = (await mintToken(admin, ['desk.metadata.read'])).token;
    const calm = (await mintToken(admin, ['desk.metadata.read'])).token;
    const answers = [];
    for (let i = 0; i < 4; i++) answers.push(await v1(server.url, busy, 'GET', '/api/v1/ticket-statuses'));
    assert.deepEqual(answers.map((a) => a.status), [200, 200, 200, 429]);
    const wait = Number(answers[3].headers.get('retry-after'));
    assert.ok(wait >= 1 && wait <= 20, `Retry-After ${wait}`);
    assert.equal((await v1(server.url, calm, 'GET', '/api/v1/ticket-statuses')).status, 200);
  });
});
