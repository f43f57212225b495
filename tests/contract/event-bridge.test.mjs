// The event bridge against the real service and Debian's nats-server: the outbox published once and in
// order (also across a SIGKILL of the service and a broker that goes away), pending without a broker,
// and another app's event running the "create a ticket" automation once however often it arrives.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { natsClient, publishAppEvent, startNats, streamMessages } from '../lib/nats.mjs';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const STREAM = 'QUELT_DESK';

async function statusOf(client) {
  return client.ok('GET', `/api/organizations/${client.workspaceId}/integration-status`);
}

// Each workspace's events exactly once, numbered without gaps in stream order.
function assertOncePerSeqInOrder(messages) {
  const ids = messages.map((m) => m.id);
  assert.equal(new Set(ids).size, ids.length, 'no message id twice');
  const last = new Map();
  for (const m of messages) {
    const { workspace_id: ws, seq } = m.json;
    assert.equal(m.id, `${ws}:${seq}`);
    if (last.has(ws)) assert.ok(seq > last.get(ws), `order in ${ws}: ${seq} after ${last.get(ws)}`);
    last.set(ws, seq);
  }
}

describe('event bridge without a broker', () => {
  let server;
  before(async () => {
    server = await startServer();
  });
  after(() => server?.stop());

  test('events wait in the outbox as pending and the status says so', async () => {
    const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const before = await statusOf(admin);
    await admin.ok('POST', '/api/tickets', { body: { title: 'Nobody listening', priority: 1 } });
    const afterwards = await statusOf(admin);
    assert.equal(afterwards.broker_configured, false);
    assert.ok(afterwards.outbox.pending > before.outbox.pending);
    assert.equal(afterwards.outbox.published, 0);
  });
});

describe('event bridge with NATS JetStream', () => {
  let broker;
  let server;
  let nc;
  let admin;

  before(async () => {
    broker = await startNats();
    server = await startServer({ flags: ['--nats-url', broker.url] });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    nc = await natsClient(broker.url);
  });
  after(async () => {
    await nc?.close();
    await server?.stop();
    await broker?.stop();
  });

  const drained = (what) =>
    waitFor(async () => {
      const s = await statusOf(admin);
      return s.outbox.pending === 0 ? s : null;
    }, { timeout: 20000, what });

  test('every event reaches the stream once, in order, with its message id', async () => {
    for (let i = 0; i < 5; i++) await admin.ok('POST', '/api/tickets', { body: { title: `Bridge ${i}`, priority: 1 } });
    const status = await drained('the outbox to drain');
    const messages = await streamMessages(nc, STREAM);
    assert.equal(messages.length, status.outbox.published);
    assertOncePerSeqInOrder(messages);
    const created = messages.filter((m) => m.json.type === 'NEW_TICKET').map((m) => m.json.data.ticket?.title ?? m.json.data.title);
    for (let i = 0; i < 5; i++) assert.ok(created.includes(`Bridge ${i}`), `Bridge ${i} in ${created}`);
    assert.ok(messages.every((m) => m.subject.startsWith(`quelt.desk.${m.json.workspace_id}.`)));
  });

  test('a SIGKILL of the service between commit and publish loses nothing and doubles nothing', async () => {
    const answers = await Promise.all(Array.from({ length: 30 }, (_, i) => admin.post('/api/tickets', { title: `Crash ${i}`, priority: 1 })));
    assert.ok(answers.every((a) => a.status === 201));
    await server.kill9();
    server = await startServer({ dataDir: server.dataDir, flags: ['--nats-url', broker.url] });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const status = await drained('the outbox to drain after the restart');
    const messages = await streamMessages(nc, STREAM);
    assert.equal(messages.length, status.outbox.published);
    assertOncePerSeqInOrder(messages);
    const titles = messages.filter((m) => m.json.type === 'NEW_TICKET').map((m) => JSON.stringify(m.json.data));
    for (let i = 0; i < 30; i++) assert.equal(titles.filter((t) => t.includes(`"Crash ${i}"`)).length, 1, `Crash ${i}`);
  });

  test('a broker that goes away: pending grows, then drains when it is back', async () => {
    await nc.close();
    await broker.kill9();
    for (let i = 0; i < 3; i++) await admin.ok('POST', '/api/tickets', { body: { title: `Away ${i}`, priority: 1 } });
    const during = await statusOf(admin);
    assert.ok(during.outbox.pending >= 3, `pending ${during.outbox.pending}`);
    await broker.start();
    nc = await natsClient(broker.url);
    const status = await drained('the outbox to drain once the broker is back');
    const messages = await streamMessages(nc, STREAM);
    assert.equal(messages.length, status.outbox.published);
    assertOncePerSeqInOrder(messages);
  });

  test('another app\'s event delivered three times creates one ticket, recorded once', async () => {
    const base = `/api/organizations/${admin.workspaceId}/integration-rules`;
    const actions = await admin.ok('GET', `${base}/actions`);
    assert.equal(actions[0].key, 'create_ticket');
    const bad = await admin.call('PUT', base, { body: { source_app: 'sitekit', source_event_type: 'form.submitted', action_key: 'create_ticket', config: {}, enabled: true } });
    assert.equal(bad.status, 422);
    assert.ok(bad.body.errors.fields.priority);
    const northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    const foreign = (await northwind.ok('GET', '/api/ticket-status', { query: { limit: '5' } })).items[0].id;
    const wrongStatus = await admin.call('PUT', base, {
      body: { source_app: 'sitekit', source_event_type: 'form.submitted', action_key: 'create_ticket', config: { priority: 'high', status_id: foreign }, enabled: true },
    });
    assert.equal(wrongStatus.status, 422);
    assert.match(wrongStatus.body.errors.fields.status_id, /Unknown ticket status/);
    await admin.ok('PUT', base, {
      body: { source_app: 'sitekit', source_event_type: 'form.submitted', action_key: 'create_ticket', config: { priority: 'high', title_prefix: '[Web] ' }, enabled: true },
    });
    const event = { id: 'form-7781', data: { subject: 'Broken checkout', message: 'The pay button does nothing', email: 'v@example.com' } };
    const subject = `quelt.connect.${admin.workspaceId}.sitekit.form.submitted`;
    for (let i = 0; i < 3; i++) await publishAppEvent(nc, subject, event, `form-7781-delivery-${i}`);
    await publishAppEvent(nc, subject, { id: 'form-7782', data: { subject: 'Second form' } }, 'form-7782');
    const deliveries = await waitFor(async () => {
      const d = await admin.ok('GET', `${base}/deliveries`);
      return d.some((x) => x.source_ref === 'form-7782') ? d : null;
    }, { timeout: 20000, what: 'both events processed' });
    const first = deliveries.filter((d) => d.source_ref === 'form-7781');
    assert.equal(first.length, 1);
    assert.equal(first[0].outcome, 'ticket_created');
    const found = await admin.ok('GET', '/api/tickets', { query: { filter_type: 'all', search: 'Broken checkout' } });
    const made = found.items.filter((t) => t.title === '[Web] Broken checkout');
    assert.equal(made.length, 1);
    assert.equal(made[0].ticket_number, first[0].target_ref);
    assert.equal(made[0].priority, 2);
  });
});
