// Webhooks for customers' software against the real service and a receiver on loopback: signed
// deliveries, retries after 500s, a hanging receiver that holds up nobody else, re-sending, refusals.
import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

// Answers each path by a script: a list of statuses to give in turn (the last repeats), or 'hang'.
function receiver(script) {
  const got = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      got.push({ path: req.url, headers: req.headers, body, at: Date.now() });
      const plan = script[req.url] ?? [200];
      if (plan === 'hang') return; // never answers
      const n = got.filter((g) => g.path === req.url).length;
      res.writeHead(plan[Math.min(n, plan.length) - 1]);
      res.end('seen');
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ got, url: `http://127.0.0.1:${server.address().port}`, close: () => server.closeAllConnections() || server.close() })));
}

describe('webhooks', () => {
  let server;
  let admin;
  let sink;
  const base = () => `/api/organizations/${admin.workspaceId}/webhooks`;

  before(async () => {
    sink = await receiver({ '/flaky': [500, 500, 200], '/hang': 'hang', '/ok': [200] });
    server = await startServer({ flags: ['--webhook-retry', '1', '--webhooks-to-private'] });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(async () => {
    await server?.stop();
    sink?.close();
  });

  test('signed deliveries, retried after 500s, never held up by a receiver that hangs', async () => {
    const add = (path) => admin.ok('POST', base(), { body: { url: `${sink.url}${path}`, event_types: ['NEW_TICKET'] } });
    const hang = await add('/hang');
    const flaky = await add('/flaky');
    const ok = await add('/ok');
    assert.match(ok.secret, /^whsec_/);
    assert.equal((await admin.ok('GET', base())).find((e) => e.id === ok.id).secret, undefined, 'the secret is shown once');
    const ticket = await admin.ok('POST', '/api/tickets', { body: { title: 'Hook me', priority: 1 } });

    const first = await waitFor(() => sink.got.find((g) => g.path === '/ok'), { what: 'the healthy endpoint delivery', timeout: 8000 });
    assert.ok(sink.got.some((g) => g.path === '/hang'), 'the hanging endpoint was tried too');
    const payload = JSON.parse(first.body);
    assert.equal(payload.type, 'NEW_TICKET');
    assert.equal(payload.data.id, ticket.id);
    const [, ts, sig] = first.headers['x-quelt-signature'].match(/^t=(\d+),v1=([0-9a-f]{64})$/);
    assert.equal(sig, createHmac('sha256', ok.secret).update(`${ts}.${first.body}`).digest('hex'));
    assert.ok(Math.abs(Number(ts) - Date.now() / 1000) < 60);

    const flakyDone = await waitFor(async () => {
      const d = await admin.ok('GET', `${base()}/${flaky.id}/deliveries`);
      return d[0]?.status === 'delivered' ? d[0] : null;
    }, { what: 'the flaky endpoint to succeed on its third try', timeout: 20000 });
    assert.equal(flakyDone.attempt_count, 3);
    assert.equal(flakyDone.last_status, 200);
    const tries = sink.got.filter((g) => g.path === '/flaky');
    assert.equal(tries.length, 3);
    assert.ok(tries[2].at - tries[1].at >= tries[1].at - tries[0].at - 200, 'the wait grows');

    // Re-send from the page: the healthy endpoint gets the same delivery again.
    const [delivered] = await admin.ok('GET', `${base()}/${ok.id}/deliveries`);
    await admin.ok('POST', `/api/organizations/${admin.workspaceId}/webhook-deliveries/${delivered.id}/resend`);
    await waitFor(() => sink.got.filter((g) => g.path === '/ok').length === 2, { what: 'the re-sent delivery', timeout: 8000 });
    assert.equal(sink.got.filter((g) => g.path === '/ok')[1].headers['x-quelt-delivery'], delivered.id);
    await admin.ok('DELETE', `${base()}/${hang.id}`);
  });

  test('bad endpoints are refused', async () => {
    for (const body of [
      { url: 'ftp://example.com/x', event_types: ['NEW_TICKET'] },
      { url: 'not a url', event_types: ['NEW_TICKET'] },
      { url: `${sink.url}/ok`, event_types: [] },
      { url: `${sink.url}/ok`, event_types: ['DROP_TABLE'] },
    ]) assert.equal((await admin.call('POST', base(), { body })).status, 422, JSON.stringify(body));
    const agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    assert.equal((await agent.call('POST', base(), { body: { url: `${sink.url}/ok`, event_types: ['NEW_TICKET'] } })).status, 403);
  });
});

// A service as deployed, without the loopback allowance: an endpoint that is, or resolves to, a
// loopback, private, link-local or unique-local address is refused and nothing is stored.
describe('webhooks without the private-address allowance', () => {
  let server;
  let admin;
  const base = () => `/api/organizations/${admin.workspaceId}/webhooks`;

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(() => server?.stop());

  test('private and loopback endpoints are refused', async () => {
    const refused = [
      'https://127.0.0.1/hook',
      'https://127.8.9.10:8443/hook',
      'https://localhost/hook',
      'https://10.1.2.3/hook',
      'https://172.16.0.9/hook',
      'https://192.168.1.1/hook',
      'https://169.254.169.254/latest/meta-data',
      'https://[::1]/hook',
      'https://[fd00::1]/hook',
      'https://[::ffff:127.0.0.1]/hook',
      'https://0.0.0.0/hook',
    ];
    const add = (url) => admin.call('POST', base(), { body: { url, event_types: ['NEW_TICKET'] } });
    for (const url of refused) {
      const res = await add(url);
      assert.equal(res.status, 422, url);
      assert.match(res.body.message, /private or local/, url);
    }
    const plain = await add(`${server.url}/api/health`);
    assert.equal(plain.status, 422);
    assert.match(plain.body.message, /https/);
    assert.deepEqual(await admin.ok('GET', base()), [], 'nothing stored');
  });
});

