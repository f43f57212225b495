// Resuming the ticket hub: a connection killed again and again while events are produced still sees
// every event exactly once; a client behind what the service keeps is told to refetch.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import WebSocket from 'ws';
import { startServer } from '../lib/server.mjs';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const EVENTS = 1000;
const KILLS = 50;

describe('ticket hub resume', () => {
  let server;
  let admin;
  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(() => server?.stop());

  test(`${KILLS} killed connections during ${EVENTS} events: none lost, none doubled`, async (t) => {
    const received = [];
    const ids = new Set();
    let kills = 0;
    let nextKill = 5;
    let socket;
    const attach = () => {
      const last = received.length ? received.at(-1) : 0;
      const ws = new WebSocket(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId, lastSeq: last }));
      socket = ws;
      let dead = false;
      ws.on('message', (data) => {
        if (dead) return;
        const frame = JSON.parse(data.toString());
        assert.notEqual(frame.type, 'RESYNC', 'every missed event is still kept');
        received.push(frame.seq);
        ids.add(frame.data.id);
        // Kill at uneven moments, 5 to 24 events apart: sometimes mid-replay, sometimes while live.
        if (kills < KILLS && received.length >= nextKill) {
          dead = true;
          kills++;
          nextKill = received.length + 5 + ((kills * 7) % 20);
          ws.terminate();
        }
      });
      ws.on('close', () => {
        dead = true;
        if (socket === ws && !finished) attach();
      });
      ws.on('error', () => {});
    };
    let finished = false;
    attach();

    const writers = 8;
    await Promise.all(
      Array.from({ length: writers }, async (_, w) => {
        for (let i = w; i < EVENTS; i += writers) {
          await admin.ok('POST', '/api/tickets', { body: { title: `Chaos ${i}`, priority: 1 } });
        }
      }),
    );
    await waitFor(() => kills === KILLS, { timeout: 30000, what: `${KILLS} kills` });
    const marker = await admin.ok('POST', '/api/tickets', { body: { title: 'Chaos end', priority: 1 } });
    await waitFor(() => ids.has(marker.id), { timeout: 30000, what: 'the closing event' });
    const markerSeq = received.at(-1);
    finished = true;
    socket.close();

    const unique = new Set(received);
    const lost = Array.from({ length: markerSeq }, (_, i) => i + 1).filter((s) => !unique.has(s)).length;
    const doubled = received.length - unique.size;
    t.diagnostic(`events ${markerSeq}, kills ${kills}, received ${received.length}, lost ${lost}, doubled ${doubled}`);
    assert.equal(lost, 0);
    assert.equal(doubled, 0);
    assert.deepEqual(received, Array.from({ length: markerSeq }, (_, i) => i + 1));
    assert.ok(markerSeq >= EVENTS + 1);
  });
});

describe('ticket hub resume beyond what is kept', () => {
  let server;
  let admin;
  before(async () => {
    server = await startServer({ flags: ['--event-keep', '5'] });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(() => server?.stop());

  test('a client behind the kept events gets one RESYNC, then only live events', async () => {
    for (let i = 0; i < 30; i++) await admin.ok('POST', '/api/tickets', { body: { title: `Old ${i}`, priority: 1 } });
    // Trimming happens in the background once enough events were recorded.
    const client = await waitFor(
      async () => {
        const c = await openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId, lastSeq: 1 }));
        await c.waitForFrames(1);
        if (c.frames[0].type === 'RESYNC') return c;
        c.ws.close();
        return undefined;
      },
      { timeout: 10000, what: 'the old events to be trimmed' },
    );
    assert.deepEqual(client.frames[0], { seq: 30, type: 'RESYNC', data: {} });
    await admin.ok('POST', '/api/tickets', { body: { title: 'After', priority: 1 } });
    await client.waitForFrames(2);
    assert.deepEqual(client.frames.slice(1).map((f) => [f.seq, f.data.title]), [[31, 'After']]);
    // Within the kept window, a resume still replays.
    const recent = await openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId, lastSeq: 28 }));
    await recent.waitForFrames(3);
    assert.deepEqual(recent.frames.map((f) => f.seq), [29, 30, 31]);
    client.ws.close();
    recent.ws.close();
  });
});
