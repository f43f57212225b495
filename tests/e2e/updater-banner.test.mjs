// The update banner in the real host: it offers a newer version, "Later" keeps it away for the
// rest of the run, and "Update now" installs and restarts into the new version.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { APP_ID, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { startServer } from '../lib/server.mjs';
import { busNameOwnerPid } from '../lib/session-bus.mjs';
import { buildPackage, publish, signingKey, UPDATER_PATH, updaterEnv } from '../lib/updates.mjs';
import { waitFor } from '../lib/wait.mjs';

// The interface checks 8 s after it starts.
const FIRST_CHECK = { timeout: 25000 };
let work;
let key;
let env;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'quelt-banner-e2e-'));
  key = await signingKey();
});

afterEach(async () => {
  await env?.stop();
  env = undefined;
});

after(async () => {
  await key?.cleanup();
  await rm(work, { recursive: true, force: true });
});

const banner = (desk) => desk.session.execute(
  'const b = document.querySelector("[data-testid=update-banner]"); return b ? b.textContent : null');
const press = (desk, testId) => desk.session.execute(`document.querySelector('[data-testid="${testId}"]').click()`);

// Serves the updates folder and counts answered manifest requests, so a test knows when the interface checked.
async function countingUpdateServer(updatesDir) {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname.slice(UPDATER_PATH.length + 1));
    if (name === 'latest.json') res.once('finish', () => { server.checks += 1; });
    try {
      const body = await readFile(path.join(updatesDir, path.basename(name)));
      res.writeHead(200, { 'content-length': body.length }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  server.checks = 0;
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}` };
}

test('"Later" hides the offer for the rest of the run, also after a reload', check(async () => {
  const updatesDir = path.join(work, 'later');
  await mkdir(updatesDir);
  const { server, url } = await countingUpdateServer(updatesDir);
  try {
    await publish({ updatesDir, serverUrl: url, key, version: '0.2.0', pkg: await buildPackage(work, '0.2.0') });
    env = await DeskEnvironment.start({ env: updaterEnv(url, key) });
    const desk = await env.startDesk();
    const text = await waitFor(() => banner(desk), { ...FIRST_CHECK, what: 'the update banner' });
    assert.match(text, /^Quelt Desk 0\.2\.0 is available \(you have 0\.1\.20\)/);
    await press(desk, 'update-later');
    assert.equal(await banner(desk), null);
    assert.equal(await desk.session.execute('return sessionStorage.getItem("desk:update-dismissed")'), '0.2.0');

    const before = server.checks;
    await desk.session.refresh();
    await waitFor(() => server.checks > before, { ...FIRST_CHECK, what: 'the check after the reload' });
    // A check of our own takes a whole round trip, by which time the interface's answered check has
    // reached the page.
    assert.equal((await desk.invoke('plugin:updater|check', { timeout: 15000 })).value?.version, '0.2.0');
    assert.equal(await banner(desk), null, 'a dismissed version shows no banner');
  } finally {
    server.close();
  }
}));

test('"Update now" downloads, installs and restarts into the new version', check(async () => {
  const updatesDir = path.join(work, 'now');
  await mkdir(updatesDir);
  const service = await startServer({ demo: false, flags: ['--updates-dir', updatesDir] });
  try {
    await publish({ updatesDir, serverUrl: service.url, key, version: '0.2.0', pkg: await buildPackage(work, '0.2.0') });
    env = await DeskEnvironment.start({ env: updaterEnv(service.url, key) });
    const desk = await env.startDesk();
    await waitFor(() => banner(desk), { ...FIRST_CHECK, what: 'the update banner' });
    await press(desk, 'update-now');
    const launches = path.join(env.env.XDG_DATA_HOME, 'quelt-desk', 'versions', '0.2.0', 'launches');
    await waitFor(() => existsSync(launches), { what: 'the installed program to start' });
    await waitFor(async () => (await busNameOwnerPid(env.busAddress, APP_ID)) === desk.pid,
      { what: 'the restarted program to own the bus name' });
    assert.deepEqual(readFileSync(launches, 'utf8').trim().split('\n'), [String(desk.pid)]);
  } finally {
    await service.stop();
  }
}));
