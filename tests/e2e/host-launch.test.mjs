// The host launched directly, as from a desktop menu: the tray without and with a tray host, and quitting.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, test } from 'node:test';
import { APP_ID, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { startTrayWatcher } from '../lib/peers.mjs';
import { busNameOwnerPid } from '../lib/session-bus.mjs';
import { waitFor } from '../lib/wait.mjs';

let env;
const check = (body) => withDiagnostics(() => env, body);

afterEach(async () => {
  await env?.stop();
  env = undefined;
});

async function launchHost(options) {
  env = await DeskEnvironment.start(options);
  const host = env.launch([]);
  await waitFor(async () => (await busNameOwnerPid(env.busAddress, APP_ID)) === host.pid,
    { what: `the host to own ${APP_ID}` });
  await env.waitForWindow(host.pid, true);
  return host;
}

test('with no tray host the program starts, says so once, and registers when a tray host appears', check(async () => {
  const host = await launchHost({ watcher: false });
  const watcher = await startTrayWatcher(env.env);
  env.cleanup.add(() => watcher.stop());
  env.processes.push(watcher.process);
  await watcher.waitForItem(host.pid);
  assert.ok(host.running);
  const notices = host.stderr.split('\n').filter((line) => /StatusNotifierWatcher/.test(line));
  assert.equal(notices.length, 1, host.stderr);
}));

test('"Quit Quelt Desk" ends the process with status 0, even while the window is hidden', check(async () => {
  const host = await launchHost({ watcher: true });
  await env.watcher.waitForItem(host.pid);
  await env.requestClose(host.pid);
  await env.waitForWindow(host.pid, false);
  assert.ok(host.running, 'closing the window must not end the process');
  await env.watcher.clickMenu('Quit Quelt Desk').catch(() => {});  // the reply may race the exit
  const exit = await host.waitForExit(15000);
  assert.deepEqual(exit, { code: 0, signal: null });
  assert.equal(await busNameOwnerPid(env.busAddress, APP_ID), undefined, 'the single-instance name is released');
}));

test('a program started by a deep link has it as the current link; other arguments leave none', check(async () => {
  const cases = [
    { name: 'one deep link', args: ['io.quelt.queltdesk://oauth/callback?code=launch'], current: ['io.quelt.queltdesk://oauth/callback?code=launch'] },
    { name: 'a deep link and another argument', args: ['io.quelt.queltdesk://oauth/callback?code=x', 'more'], current: null },
  ];
  for (const c of cases) {
    env = await DeskEnvironment.start();
    const desk = await env.startDesk({ args: ['--automation', ...c.args] });
    assert.deepEqual(await desk.invoke('plugin:deep-link|get_current'), { ok: true, value: c.current }, c.name);
    await env.stop();
    env = undefined;
  }
}));
