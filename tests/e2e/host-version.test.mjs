// A build's version reaches the interface and the updater: the same program built as the next patch
// version reports that version over the bridge, shows it, and is not offered itself as an update.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DeskEnvironment, VERSION_PROBE_BIN, builtVersion, withDiagnostics } from '../lib/desk.mjs';
import { startServer } from '../lib/server.mjs';
import { publishManifestOnly, signingKey, updaterEnv } from '../lib/updates.mjs';
import { waitFor } from '../lib/wait.mjs';

let work;
let updatesDir;
let server;
let key;
let env;
let desk;
const probeVersion = builtVersion({ probe: true });
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'quelt-version-e2e-'));
  updatesDir = path.join(work, 'updates');
  await mkdir(updatesDir);
  server = await startServer({ demo: false, flags: ['--updates-dir', updatesDir] });
  key = await signingKey();
  env = await DeskEnvironment.start({ env: updaterEnv(server.url, key) });
  desk = await env.startDesk({ binary: VERSION_PROBE_BIN });
});

after(async () => {
  await env?.stop();
  await server?.stop();
  await key?.cleanup();
  if (work) await rm(work, { recursive: true, force: true });
});

const offer = async (version) => {
  await publishManifestOnly({ updatesDir, serverUrl: server.url, key, version, workDir: work });
  return desk.invoke('plugin:updater|check', { timeout: 15000 });
};

test('the program built as another version reports that version over the bridge and on the entry page', check(async () => {
  assert.notEqual(probeVersion, builtVersion(), 'the probe is built as a version of its own');
  assert.deepEqual(await desk.invoke('plugin:app|version'), { ok: true, value: probeVersion });
  const shown = await waitFor(() => desk.session.execute(
    'const line = document.querySelector("[data-testid=host-version]"); return line && line.textContent !== "…" && line.textContent'),
  { what: 'the entry page to show the host version' });
  assert.equal(shown, `Version ${probeVersion}`);
}));

test('the updater compares against the built version: its own and older versions are current', check(async () => {
  for (const version of [probeVersion, builtVersion()])
    assert.deepEqual(await offer(version), { ok: true, value: null }, `offering ${version}`);
  const [major, minor, patch] = probeVersion.split('.').map(Number);
  const newer = `${major}.${minor}.${patch + 1}`;
  const answer = await offer(newer);
  assert.equal(answer.ok, true, answer.error);
  assert.deepEqual([answer.value.version, answer.value.currentVersion], [newer, probeVersion]);
}));
