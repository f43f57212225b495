// Self-update on the real host against the real service: current, refused and installed packages.
import assert from 'node:assert/strict';
import { existsSync, lstatSync, readFileSync, readlinkSync } from 'node:fs';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { APP_ID, DeskEnvironment, builtVersion, withDiagnostics } from '../lib/desk.mjs';
import { startServer } from '../lib/server.mjs';
import { busNameOwnerPid } from '../lib/session-bus.mjs';
import { buildPackage, publish, publishManifestOnly, signingKey, updaterEnv } from '../lib/updates.mjs';
import { waitFor } from '../lib/wait.mjs';

let work;
let updatesDir;
let server;
let key;
let env;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'quelt-updater-e2e-'));
  updatesDir = path.join(work, 'updates');
  await mkdir(updatesDir);
  server = await startServer({ demo: false, flags: ['--updates-dir', updatesDir] });
  key = await signingKey();
});

afterEach(async () => {
  await env?.stop();
  env = undefined;
});

after(async () => {
  await server?.stop();
  await key?.cleanup();
  await rm(work, { recursive: true, force: true });
});

async function startDesk() {
  env = await DeskEnvironment.start({ env: updaterEnv(server.url, key) });
  return env.startDesk();
}

const installRoot = () => path.join(env.env.XDG_DATA_HOME, 'quelt-desk');

test('a manifest offering the installed version answers current', check(async () => {
  await publishManifestOnly({ updatesDir, serverUrl: server.url, key, version: builtVersion(), workDir: work });
  const desk = await startDesk();
  assert.deepEqual(await desk.invoke('plugin:app|version'), { ok: true, value: builtVersion() });
  assert.deepEqual(await desk.invoke('plugin:updater|check', { timeout: 15000 }), { ok: true, value: null });
}));

test('a tampered package is refused with a clear message and the running version stays', check(async () => {
  const pkg = await buildPackage(work, '0.2.0');
  await publish({ updatesDir, serverUrl: server.url, key, version: '0.2.0', pkg,
    tamper: (bytes) => { bytes[Math.floor(bytes.length / 2)] ^= 0x01; } });
  const desk = await startDesk();
  const offer = await desk.invoke('plugin:updater|check', { timeout: 15000 });
  assert.equal(offer.ok, true, offer.error);
  assert.equal(offer.value.version, '0.2.0');
  const installed = await desk.invoke('plugin:updater|download_and_install', { rid: offer.value.rid, onEvent: 'updater://t' });
  assert.deepEqual(installed, { ok: false, error: 'update package refused: the package does not match its signature' });
  assert.equal(existsSync(path.join(installRoot(), 'current')), false, 'nothing was activated');
  assert.equal(existsSync(path.join(installRoot(), 'versions', '0.2.0')), false, 'nothing was unpacked');
  assert.deepEqual(await desk.invoke('plugin:app|version'), { ok: true, value: builtVersion() });
}));

test('a newer signed package downloads in order, installs, and the restart runs the new version', check(async () => {
  const pkg = await buildPackage(work, '0.2.0');
  await publish({ updatesDir, serverUrl: server.url, key, version: '0.2.0', pkg });
  const desk = await startDesk();
  const offer = await desk.invoke('plugin:updater|check', { timeout: 15000 });
  assert.equal(offer.ok, true, offer.error);
  assert.deepEqual({ ...offer.value, rid: 0 }, { version: '0.2.0', currentVersion: builtVersion(), body: 'Quelt Desk 0.2.0', rid: 0 });

  const channel = 'updater://download/e2e';
  await desk.record(channel);
  const installed = await desk.invoke('plugin:updater|download_and_install', { rid: offer.value.rid, onEvent: channel });
  assert.deepEqual(installed, { ok: true, value: null });
  const events = await waitFor(async () => {
    const seen = await desk.recorded(channel);
    return seen?.at(-1)?.event === 'Finished' && seen;
  }, { what: 'the Finished event' });
  const size = readFileSync(pkg.file).length;
  assert.deepEqual(events[0], { event: 'Started', data: { contentLength: size } });
  const chunks = events.slice(1, -1);
  assert.ok(chunks.length > 0 && chunks.every((e) => e.event === 'Progress'), JSON.stringify(events));
  assert.equal(chunks.reduce((sum, e) => sum + e.data.chunkLength, 0), size);

  const root = installRoot();
  assert.equal(readlinkSync(path.join(root, 'current')), path.join('versions', '0.2.0'));
  assert.ok(lstatSync(path.join(root, 'versions', '0.2.0', 'bin', 'quelt-desk')).isFile());

  // The restart replaces the process (same pid) with the installed program, which takes the bus name again.
  const pid = desk.pid;
  await desk.invoke('plugin:process|restart').catch(() => {});  // the reply may race the exec
  const launches = path.join(root, 'versions', '0.2.0', 'launches');
  await waitFor(() => existsSync(launches), { what: 'the installed program to start' });
  await waitFor(async () => (await busNameOwnerPid(env.busAddress, APP_ID)) === pid,
    { what: 'the restarted program to own the bus name' });
  assert.deepEqual(readFileSync(launches, 'utf8').trim().split('\n'), [String(pid)]);

  // Its bridge reports the new version: end the restarted copy (no driver can reach it after the
  // exec) and drive the installed program in a fresh session.
  process.kill(pid, 'SIGTERM');
  await waitFor(async () => (await busNameOwnerPid(env.busAddress, APP_ID)) === undefined,
    { what: 'the restarted program to end' });
  const again = await env.startDesk({ binary: path.join(root, 'current', 'bin', 'quelt-desk') });
  assert.deepEqual(await again.invoke('plugin:app|version'), { ok: true, value: '0.2.0' });
  assert.deepEqual(await again.invoke('plugin:updater|check', { timeout: 15000 }), { ok: true, value: null });
}));
