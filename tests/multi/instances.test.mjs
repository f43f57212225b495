// Two quelt-server instances on one PostgreSQL database behind HAProxy behave as one service: what
// one writes reaches the other's sockets, numbers stay gapless across them, background jobs run once,
// a slow storage call stalls nothing else, and a killed instance's sockets resume on the other.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import WebSocket from 'ws';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { startInstances } from '../lib/instances.mjs';
import { getJson, signIn } from '../lib/server.mjs';
import { clientFor, workspaceIds } from '../lib/tickets.mjs';
import { waitFor, within } from '../lib/wait.mjs';

const URGENT = 3; // the demo's "Urgent" policy warns 60 minutes ahead of a 15-minute response

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil((p / 100) * xs.length) - 1)];

// A hub client that, like the desktop, reconnects through `url` with the last seq it holds whenever
// its socket closes.
function resumingHub(url, token, workspaceId) {
  const state = { seqs: [], served: [], resyncs: 0, stopped: false, ws: null };
  const open = () =>
    new Promise((resolve) => {
      const last = state.seqs.at(-1) ?? 0;
      const ws = new WebSocket(hubUrl(url, { token, workspaceId, lastSeq: last }));
      state.ws = ws;
      ws.on('upgrade', (res) => state.served.push(res.headers['x-served-by']));
      ws.on('message', (data) => {
        const frame = JSON.parse(data.toString());
        if (frame.type === 'RESYNC') state.resyncs++;
        else state.seqs.push(frame.seq);
      });
      ws.once('open', () => resolve(true));
      ws.once('error', () => {});
      ws.once('close', () => {
        resolve(false);
        if (!state.stopped) setTimeout(open, 50);
      });
    });
  state.ready = open();
  state.stop = () => {
    state.stopped = true;
    state.ws?.terminate();
  };
  return state;
}

describe('two instances on one database', () => {
  let world;
  let token;
  let demoId;
  const on = (server) => clientFor(server.url, token, demoId);

  before(async () => {
    world = await startInstances({ flags: ['--sla-check-interval', '1'] });
    // Signed in through a: b accepts the token, since both sign with the key in the database.
    ({ access_token: token } = await signIn(world.a.url, { password: world.demoPassword }));
    demoId = (await workspaceIds(world.b.url, token)).demo;
  });
  after(async () => {
    await world?.stop();
  });

  test("a socket on one instance hears the other instance's writes within the wake-up, not the poll", async () => {
    const hub = await openHub(hubUrl(world.a.url, { token, workspaceId: demoId }));
    const b = on(world.b);
    const delays = [];
    try {
      for (let i = 0; i < 10; i++) {
        const t = await b.ok('POST', '/api/tickets', { body: { title: `Written through b ${i}`, priority: 1 } });
        const written = Date.now();
        await waitFor(() => hub.events().some((f) => f.type === 'NEW_TICKET' && f.data.id === t.id), {
          timeout: 5000,
          interval: 2,
          what: `ticket ${i} on a's socket`,
        });
        delays.push(Date.now() - written);
      }
    } finally {
      hub.ws.terminate();
    }
    // The hub also looks every second by itself; a median that low means the notification woke it.
    assert.ok(median(delays) < 250, `median ${median(delays)} ms from b's write to a's socket (${delays.join(', ')})`);
  });

  test('50 concurrent creations spread over both instances take 50 consecutive numbers', async () => {
    const front = on(world.proxy);
    const answers = await Promise.all(
      Array.from({ length: 50 }, (_, i) => front.call('POST', '/api/tickets', { body: { title: `Burst ${i}`, priority: 1 } })),
    );
    assert.deepEqual(answers.filter((a) => a.status !== 200).map((a) => a.status), []);
    assert.deepEqual([...new Set(answers.map((a) => a.headers.get('x-served-by')))].sort(), ['a', 'b']);
    const numbers = answers.map((a) => Number(a.body.data.ticket_number.replace('TKT-', ''))).sort((x, y) => x - y);
    assert.deepEqual(numbers, Array.from({ length: 50 }, (_, i) => numbers[0] + i));
  });

  test('the SLA watch raises each warning once while both instances run', async () => {
    const front = on(world.proxy);
    const made = [];
    for (let i = 0; i < 4; i++) made.push(await front.ok('POST', '/api/tickets', { body: { title: `On fire ${i}`, priority: URGENT } }));
    const warnings = async () =>
      world.sql(`SELECT data::json->>'ticket_id' AS id FROM events WHERE workspace_id = '${demoId}' AND type = 'SLA_NEARING'`);
    await waitFor(async () => (await warnings()).filter((id) => made.some((t) => t.id === id)).length >= 4, {
      timeout: 15000,
      what: 'a warning for each urgent ticket',
    });
    // One more ticket warned proves both watches have had time to look again since.
    const last = await front.ok('POST', '/api/tickets', { body: { title: 'Later fire', priority: URGENT } });
    await waitFor(async () => (await warnings()).includes(last.id), { timeout: 15000, what: 'the later warning' });
    const ids = await warnings();
    for (const t of [...made, last]) assert.equal(ids.filter((id) => id === t.id).length, 1, `warnings for ${t.ticket_number}`);
  });

  test('a storage call held 2 s by a lock does not hold up /api/health on the same instance', async () => {
    const a = on(world.a);
    const holder = spawn('psql', [world.db.url, '-X', '-q', '-c', 'BEGIN; LOCK TABLE tickets IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(2); COMMIT;'], {
      stdio: 'ignore',
    });
    const released = new Promise((resolve) => holder.once('exit', resolve));
    await waitFor(
      async () =>
        (await world.sql(`SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation
          WHERE c.relname = 'tickets' AND l.mode = 'AccessExclusiveLock' AND l.granted`))[0] === '1',
      { timeout: 5000, what: 'the test holding the lock' },
    );
    const started = Date.now();
    const held = Array.from({ length: 6 }, (_, i) => a.call('POST', '/api/tickets', { body: { title: `Held ${i}`, priority: 1 } }));
    const healthDelays = [];
    while (Date.now() - started < 1800) {
      const t0 = performance.now();
      const res = await getJson(world.a.url, '/api/health');
      healthDelays.push(performance.now() - t0);
      assert.equal(res.status, 200);
    }
    const answers = await within(Promise.all(held), 10000, 'the held creations');
    await released;
    assert.deepEqual(answers.map((r) => r.status), answers.map(() => 200));
    assert.ok(Date.now() - started >= 1500, 'the creations did wait for the lock');
    const p99 = percentile(healthDelays, 99);
    assert.ok(p99 <= 50, `health p99 ${p99.toFixed(1)} ms over ${healthDelays.length} calls while the lock was held`);
  });

  // Last: it kills instance a.
  test('SIGKILL of one instance: its sockets resume through the proxy on the other, missing and doubling nothing', async () => {
    const clients = Array.from({ length: 10 }, () => resumingHub(world.proxy.url, token, demoId));
    await Promise.all(clients.map((c) => c.ready));
    assert.ok(clients.some((c) => c.served[0] === 'a') && clients.some((c) => c.served[0] === 'b'), 'sockets on both instances');
    const b = on(world.b);
    const made = [];
    try {
      for (let i = 0; i < 30; i++) {
        if (i === 10) await world.a.kill9();
        made.push(await b.ok('POST', '/api/tickets', { body: { title: `Through the kill ${i}`, priority: 1 } }));
      }
      const [final] = await world.sql(`SELECT last_seq FROM event_sequences WHERE workspace_id = '${demoId}'`);
      await waitFor(() => clients.every((c) => c.seqs.at(-1) === Number(final)), {
        timeout: 20000,
        what: `every client at seq ${final}`,
      });
      for (const [i, c] of clients.entries()) {
        const expected = Array.from({ length: c.seqs.length }, (_, k) => c.seqs[0] + k);
        assert.deepEqual(c.seqs, expected, `client ${i} (served by ${c.served.join(' then ')}) missed or doubled an event`);
        assert.equal(c.resyncs, 0);
        if (c.served[0] === 'a') assert.ok(c.served.length >= 2 && c.served.at(-1) === 'b', `client ${i} moved to b`);
      }
    } finally {
      for (const c of clients) c.stop();
    }
  });
});
