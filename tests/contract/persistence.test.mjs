// Acknowledged writes survive a killed process; a terminated process finishes what it accepted.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { connect } from 'node:net';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { authorizeQuery, getJson, hostedForm, pkcePair, refresh, signIn, startServer } from '../lib/server.mjs';
import { within } from '../lib/wait.mjs';

const run = promisify(execFile);

// A keep-alive connection that has had one answer (so the service has accepted it) and then sits idle.
// send(request) resolves once the request is written, with {answer}: a promise of the answer's text.
async function keptAliveConnection(url) {
  const { hostname, port } = new URL(url);
  const socket = connect(Number(port), hostname);
  const closed = new Promise((resolve) => socket.once('close', resolve));
  let received = '';
  let waiting;
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => {
    received += chunk;
    waiting?.();
  });
  const nextAnswer = () => new Promise((resolve, reject) => {
    const check = () => {
      const end = received.indexOf('\r\n\r\n');
      const length = Number(received.match(/content-length: (\d+)/i)?.[1] ?? NaN);
      if (end >= 0 && received.length >= end + 4 + length) {
        const answer = received;
        received = '';
        waiting = undefined;
        resolve(answer);
      }
    };
    waiting = check;
    socket.once('close', () => reject(new Error(`connection closed; received ${JSON.stringify(received)}`)));
    check();
  });
  const send = (text) => new Promise((resolve, reject) => {
    const answer = nextAnswer();
    answer.catch(() => {});
    socket.write(text, (error) => (error ? reject(error) : resolve({ answer })));
  });
  await (await send('GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n')).answer;
  return { closed, send };
}

describe('persistence', () => {
  const dirs = [];
  after(async () => {
    for (const dir of dirs) await rm(dir, { recursive: true, force: true });
  });

  test('kill -9 during a burst of writes: every acknowledged sign-in is there after a restart', async () => {
    const first = await startServer();
    const { dataDir, demoPassword } = first;
    dirs.push(dataDir);
    const browser = await signIn(first.url, { password: demoPassword });
    const acknowledged = [];
    let stop = false;
    const worker = async () => {
      while (!stop) {
        try {
          acknowledged.push(await signIn(first.url, { cookie: browser.cookie }));
        } catch {
          return;  // the process is gone
        }
      }
    };
    const workers = Array.from({ length: 16 }, worker);
    while (acknowledged.length < 150 && first.proc.running) await new Promise((resolve) => setImmediate(resolve));
    await first.kill9();
    stop = true;
    await Promise.all(workers);
    assert.equal(first.proc.exit.signal, 'SIGKILL');

    // PostgreSQL recovers its own files; the SQLite file is checked by the service's own library.
    if (first.store === 'sqlite') {
      const { stdout } = await run('sqlite3', [join(dataDir, 'quelt.db'), 'PRAGMA integrity_check;']);
      assert.equal(stdout.trim(), 'ok');
    }

    const second = await startServer({ dataDir, env: { QUELT_SERVER_DEMO_PASSWORD: demoPassword } });
    try {
      // The signing key persisted too: tokens issued before the kill are still accepted.
      assert.equal((await getJson(second.url, '/api/auth/user', acknowledged[0].access_token)).status, 200);
      const answers = await Promise.all(acknowledged.map((s) => refresh(second.url, s.refresh_token)));
      assert.deepEqual(answers.filter((r) => r.status !== 200).map((r) => r.status), []);
      const orgs = await getJson(second.url, '/api/organization/app/7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47', acknowledged[0].access_token);
      assert.deepEqual(orgs.body.data.map((w) => w.nick_name), ['demo'], 'the demo data was not seeded twice');
    } finally {
      await second.stop();
    }
  });

  test('SIGTERM serves the requests that have arrived, closes idle connections, then exits 0', async () => {
    const server = await startServer();
    dirs.push(server.dataDir);
    const idle = await keptAliveConnection(server.url);
    const busy = await Promise.all(Array.from({ length: 3 }, () => keptAliveConnection(server.url)));
    const { challenge } = pkcePair();
    const query = authorizeQuery({ challenge });
    const shown = await hostedForm(server.url, query);
    const form = new URLSearchParams({ ...query, login: 'agent2@demo.test', password: server.demoPassword, form_token: shown.token }).toString();
    // Password sign-ins are slow (argon2id), so they are still running when the signal lands.
    const answers = await Promise.all(busy.map((c) => c.send(
      `POST /oauth/authorize HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n` +
      `Cookie: ${shown.cookie}\r\nContent-Length: ${Buffer.byteLength(form)}\r\n\r\n${form}`)));
    server.proc.signal('SIGTERM');
    const statuses = await Promise.all(answers.map(async ({ answer }) => (await answer).match(/^HTTP\/1\.1 (\d{3})/)[1]));
    assert.deepEqual(statuses, ['302', '302', '302']);
    // Well before the 10 s drain deadline: an idle keep-alive connection is closed, not waited for.
    await within(idle.closed, 5000, 'the idle connection to be closed');
    const exit = await server.proc.waitForExit(5000);
    assert.deepEqual([exit.code, exit.signal], [0, null]);
  });
});
