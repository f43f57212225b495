// Ids of another workspace: a member of northwind, acting in northwind, names objects of the demo
// workspace on every route that takes an id. Each answer must be the one an unknown id gets (nothing
// leaks that the object exists), and the object must be untouched afterwards.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { mintToken } from '../lib/api-v1.mjs';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';

const field = (name) => ({ name, label: name, field_type: 'text', placeholder: '', is_required: false, options: [], entity_type: 'ticket' });

describe('cross-workspace ids', () => {
  let server;
  let demo;
  let northwind;
  const ids = {};

  before(async () => {
    // Webhooks to loopback are allowed only with the flag; nothing is delivered here.
    server = await startServer({ flags: ['--webhooks-to-private'] });
    [demo, northwind] = await Promise.all([
      workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' }),
    ]);
    const w = demo.workspaceId;
    const first = async (path, query = {}) => {
      const data = await demo.ok('GET', path, { query: { limit: '5', ...query } });
      return (Array.isArray(data) ? data : data.items)[0];
    };
    const ticket = await first('/api/tickets');
    ids.ticket = ticket.id;
    ids.ticketNumber = ticket.ticket_number ?? ticket.number;
    ids.contact = ticket.contact_id;
    ids.customer = (await first('/api/contacts')).id;
    ids.status = (await first('/api/ticket-status')).id;
    ids.policy = (await first('/api/sla-policies')).id;
    ids.article = (await first('/api/knowledge-base')).id;
    ids.agent = ticket.assigned_agent_id;
    ids.role = (await first(`/api/roles/${w}`)).id;
    ids.field = (await demo.ok('POST', '/api/custom-fields', { body: field('audit_field') })).id;
    ids.team = (await demo.ok('POST', `/api/organizations/${w}/agent-teams`, { body: { name: 'Audit team' } })).id;
    ids.reply = (await demo.ok('POST', '/api/saved-replies', { body: { title: 'Audit', content: 'Hello' } })).id;
    ids.token = (await mintToken(demo, ['desk.metadata.read'], 'audit')).id;
    ids.webhook = (await demo.ok('POST', `/api/organizations/${w}/webhooks`, { body: { url: 'http://127.0.0.1:9/hook', event_types: ['NEW_TICKET'] } })).id;
    const messages = await demo.ok('GET', `/api/chat/${ids.ticket}/messages`, { query: { limit: '5' } });
    ids.message = messages.items[0]?.id;
    const participants = await demo.ok('GET', `/api/organizations/${w}/tickets/${ids.ticket}/participants`);
    ids.participant = (Array.isArray(participants) ? participants : participants.items)[0]?.id;
  });
  after(() => server?.stop());

  // Each route with `id` the name of a demo object; `unknown` is the same route with a fresh id.
  const routes = () => {
    const n = northwind.workspaceId;
    return [
      ['GET', (id) => `/api/tickets/${id}`, 'ticket'],
      ['GET', (id) => `/api/tickets/${id}/status-history`, 'ticket'],
      ['PUT', (id) => `/api/tickets/${id}`, 'ticket', { title: 'taken' }],
      ['POST', (id) => `/api/tickets/${id}/open`, 'ticket'],
      ['PUT', (id) => `/api/tickets/${id}/read`, 'ticket'],
      ['POST', (id) => `/api/tickets/${id}/assign-self`, 'ticket'],
      ['GET', (id) => `/api/tickets/${id}/whatsapp`, 'ticket'],
      ['POST', (id) => `/api/tickets/${id}/pass-to-project`, 'ticket', { project_id: 'x' }],
      ['GET', (id) => `/api/chat/${id}/messages`, 'ticket'],
      ['POST', (id) => `/api/chat/${id}/upload-grant`, 'ticket', { files: [{ file_name: 'a.txt', size_bytes: 1 }] }],
      ['GET', (id) => `/api/organizations/${n}/tickets/${id}/participants`, 'ticket'],
      ['POST', (id) => `/api/organizations/${n}/tickets/${id}/participants`, 'ticket', { agent_id: randomUUID() }],
      ['GET', (id) => `/api/organizations/${n}/tickets/${id}/links`, 'ticket'],
      ['GET', (id) => `/api/tickets/contact/${id}`, 'contact'],
      ['POST', (id) => `/api/tickets/contact/${id}`, 'contact', { title: 'taken', priority: 'low' }],
      ['GET', (id) => `/api/tickets/organization/${id}`, 'customer'],
      ['GET', (id) => `/api/contacts/${id}`, 'contact'],
      ['GET', (id) => `/api/contacts/overview/${id}`, 'contact'],
      ['PUT', (id) => `/api/contacts/${id}`, 'contact', { first_name: 'Taken' }],
      ['DELETE', (id) => `/api/contacts/${id}`, 'contact'],
      ['GET', (id) => `/api/contacts/${id}/associated`, 'customer'],
      ['GET', (id) => `/api/associated-contacts/contact/${id}`, 'contact'],
      ['DELETE', (id) => `/api/contacts/${id}/logo`, 'customer'],
      ['GET', (id) => `/api/custom-field-values/ticket/${id}`, 'ticket'],
      ['PUT', (id) => `/api/custom-field-values/ticket/${id}`, 'ticket', { values: {} }],
      ['PUT', (id) => `/api/custom-fields/${id}`, 'field', field('audit_field')],
      ['PUT', (id) => `/api/custom-fields/${id}/toggle-active`, 'field', { is_active: false }],
      ['DELETE', (id) => `/api/custom-fields/${id}`, 'field'],
      ['GET', (id) => `/api/ticket-status/${id}`, 'status'],
      ['PUT', (id) => `/api/ticket-status/${id}`, 'status', { name: 'Taken' }],
      ['DELETE', (id) => `/api/ticket-status/${id}`, 'status'],
      ['GET', (id) => `/api/sla-policies/${id}`, 'policy'],
      ['GET', (id) => `/api/sla-policies/${id}/due`, 'policy'],
      ['PUT', (id) => `/api/sla-policies/${id}`, 'policy', { name: 'Taken' }],
      ['DELETE', (id) => `/api/sla-policies/${id}`, 'policy'],
      ['GET', (id) => `/api/knowledge-base/${id}`, 'article'],
      ['PUT', (id) => `/api/knowledge-base/${id}`, 'article', { question: 'Taken?', answer: 'x' }],
      ['DELETE', (id) => `/api/knowledge-base/${id}`, 'article'],
      ['GET', (id) => `/api/organizations/${n}/agent/${id}`, 'agent'],
      ['PUT', (id) => `/api/organizations/${n}/agent/${id}`, 'agent', { role_id: randomUUID() }],
      ['DELETE', (id) => `/api/organizations/${n}/agent/${id}`, 'agent'],
      ['GET', (id) => `/api/organizations/${n}/duty/${id}/sessions`, 'agent'],
      ['GET', (id) => `/api/roles/${n}/${id}`, 'role'],
      ['PUT', (id) => `/api/roles/${n}/${id}`, 'role', { name: 'Taken' }],
      ['DELETE', (id) => `/api/roles/${n}/${id}`, 'role'],
      ['GET', (id) => `/api/role-permissions/${id}`, 'role'],
      ['PUT', (id) => `/api/role-permissions/${id}`, 'role', { permissions: [] }],
      ['PUT', (id) => `/api/organizations/${n}/agent-teams/${id}`, 'team', { name: 'Taken' }],
      ['PUT', (id) => `/api/organizations/${n}/agent-teams/${id}/members`, 'team', { agent_ids: [] }],
      ['DELETE', (id) => `/api/organizations/${n}/agent-teams/${id}`, 'team'],
      ['PUT', (id) => `/api/saved-replies/${id}`, 'reply', { title: 'Taken', content: 'x' }],
      ['DELETE', (id) => `/api/saved-replies/${id}`, 'reply'],
      ['PUT', (id) => `/api/organizations/${n}/api-tokens/${id}/scopes`, 'token', { scopes: ['desk.metadata.read'] }],
      ['DELETE', (id) => `/api/organizations/${n}/api-tokens/${id}`, 'token'],
      ['DELETE', (id) => `/api/organizations/${n}/webhooks/${id}`, 'webhook'],
      ['GET', (id) => `/api/organizations/${n}/webhooks/${id}/deliveries`, 'webhook'],
      ['PUT', (id) => `/api/organizations/${n}/tickets/${ids.ticket}/messages/${id}`, 'message', { content: 'taken' }],
      ['DELETE', (id) => `/api/organizations/${n}/tickets/${ids.ticket}/messages/${id}`, 'message'],
      ['DELETE', (id) => `/api/organizations/${n}/tickets/${ids.ticket}/participants/${id}`, 'participant'],
    ];
  };

  test('a demo id used from northwind gets the answer of an unknown id and changes nothing', async () => {
    const leaks = [];
    for (const [method, path, kind, body] of routes()) {
      assert.ok(ids[kind], `the demo holds a ${kind}`);
      const foreign = await northwind.call(method, path(ids[kind]), { body });
      const unknown = await northwind.call(method, path(randomUUID()), { body });
      const name = `${method} ${path(`{${kind}}`)}`;
      if (foreign.status !== unknown.status || JSON.stringify(foreign.body) !== JSON.stringify(unknown.body)) {
        leaks.push(`${name}: foreign ${foreign.status} ${JSON.stringify(foreign.body)} / unknown ${unknown.status} ${JSON.stringify(unknown.body)}`);
      }
    }
    assert.deepEqual(leaks, []);
    // Everything the attempts aimed at is still there, as it was.
    const w = demo.workspaceId;
    const ticket = await demo.ok('GET', `/api/tickets/${ids.ticket}`);
    assert.notEqual(ticket.title, 'taken');
    assert.notEqual((await demo.ok('GET', `/api/contacts/${ids.contact}`)).first_name, 'Taken');
    assert.notEqual((await demo.ok('GET', `/api/ticket-status/${ids.status}`)).name, 'Taken');
    assert.notEqual((await demo.ok('GET', `/api/sla-policies/${ids.policy}`)).name, 'Taken');
    assert.notEqual((await demo.ok('GET', `/api/knowledge-base/${ids.article}`)).question, 'Taken?');
    assert.notEqual((await demo.ok('GET', `/api/roles/${w}/${ids.role}`)).name, 'Taken');
    assert.ok((await demo.ok('GET', `/api/organizations/${w}/agent/${ids.agent}`)).id);
    assert.ok((await demo.ok('GET', `/api/organizations/${w}/agent-teams`)).some((t) => t.id === ids.team && t.name === 'Audit team'));
    assert.ok((await demo.ok('GET', '/api/saved-replies')).some((r) => r.id === ids.reply && r.title === 'Audit'));
    assert.ok((await demo.ok('GET', `/api/organizations/${w}/api-tokens`)).some((t) => t.id === ids.token));
    assert.ok((await demo.ok('GET', `/api/organizations/${w}/webhooks`)).some((h) => h.id === ids.webhook));
    assert.ok((await demo.ok('GET', '/api/custom-fields', { query: { entity_type: 'ticket' } })).some((f) => f.id === ids.field && f.is_active !== false));
  });

  test('naming the demo workspace itself is refused to a northwind member', async () => {
    const w = demo.workspaceId;
    const other = northwind.withWorkspace(w);
    for (const [method, path] of [
      ['GET', '/api/tickets'],
      ['GET', `/api/tickets/${ids.ticket}`],
      ['GET', `/api/organizations/${w}/agent`],
      ['GET', `/api/roles/${w}`],
      ['GET', `/api/organizations/${w}/api-tokens`],
      ['GET', `/api/organizations/${w}/webhooks`],
      ['GET', `/api/organizations/${w}/storage`],
    ]) {
      const res = await other.call(method, path);
      assert.equal(res.status, 403, `${method} ${path}: ${JSON.stringify(res.body)}`);
    }
    // A northwind path naming demo while the query names northwind is refused too.
    const mixed = await northwind.call('GET', `/api/organizations/${w}/agent`);
    assert.ok([403, 404].includes(mixed.status), `mixed workspace: ${mixed.status}`);
  });
});
