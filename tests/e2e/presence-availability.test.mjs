// The desktop's presence drives the agent's availability in the real host: a screensaver peer and a
// logind peer on the private bus (which the host also takes as its system bus), the service on
// loopback. Locking or sleeping sets "away" with reason "idle" at once, on screen and on the service;
// unlocking or waking checks the agent back in, and after waking the ticket hub socket is opened anew.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { APP_ID, getJson, signIn, startServer } from '../lib/server.mjs';
import { clientFor } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

let server;
let serverDir;
let env;
let desk;
let admin;
const check = (body) => withDiagnostics(() => env, body);

const shown = () =>
  desk.session.execute('const d = document.documentElement.dataset; return { state: d.availability, reason: d.availabilityReason, connects: Number(d.ticketHubConnects || 0), hub: d.ticketHub }');
const onService = () => admin.ok('GET', '/api/me/availability');

async function signInWindow() {
  const tokens = await signIn(server.url, { login: 'admin@demo.test', password: server.demoPassword });
  const list = await getJson(server.url, `/api/organization/app/${APP_ID}`, tokens.access_token);
  admin = clientFor(server.url, tokens.access_token, list.body.data.find((w) => w.nick_name === 'demo').id);
  // Checked in before the window opens: the window loads that state on entering the workspace.
  await admin.ok('PUT', '/api/me/availability', { body: { available: true, reason: 'manual' } });
  await desk.signInTo(server, { login: 'admin@demo.test' });
  await waitFor(async () => (await shown()).state === 'available' && (await shown()).hub === 'open', { timeout: 20000, what: 'checked in with the hub open' });
}

before(async () => {
  server = await startServer();
  serverDir = server.dataDir;
  env = await DeskEnvironment.start({ presence: true, env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  await signInWindow();
});

after(async () => {
  await env?.stop();
  await server?.stop();
  if (serverDir) await rm(serverDir, { recursive: true, force: true });
});

test('the screen locking sets away/idle within a second; unlocking checks back in', check(async () => {
  await env.screensaver.active(true);
  await waitFor(async () => (await shown()).state === 'away', { timeout: 1000, what: 'away on screen within a second' });
  assert.equal((await shown()).reason, 'idle');
  assert.deepEqual(await onService().then((a) => [a.available, a.reason]), [false, 'idle']);

  await env.screensaver.active(false);
  await waitFor(async () => (await shown()).state === 'available', { timeout: 1000, what: 'available again within a second' });
  assert.equal((await onService()).available, true);
}));

test('sleep sets away; waking checks back in and opens a fresh hub socket', check(async () => {
  const before = (await shown()).connects;
  await env.logind.prepareForSleep(true);
  await waitFor(async () => (await shown()).state === 'away', { timeout: 1000, what: 'away on sleep' });
  assert.equal((await onService()).reason, 'idle');
  await env.logind.prepareForSleep(false);
  await waitFor(async () => (await shown()).state === 'available', { timeout: 2000, what: 'available after waking' });
  await waitFor(async () => {
    const s = await shown();
    return s.connects > before && s.hub === 'open';
  }, { timeout: 10000, what: 'the hub socket opened anew' });
}));

test('a manual check-out stays: locking and unlocking do not check the agent in', check(async () => {
  await admin.ok('PUT', '/api/me/availability', { body: { available: false, reason: 'manual' } });
  await desk.session.navigate(`${APP_ORIGIN}/demo/dashboard`);
  await waitFor(async () => (await shown()).state === 'away' && (await shown()).hub === 'open', { timeout: 10000, what: 'the manual check-out loaded' });
  const before = (await shown()).connects;
  await env.screensaver.active(true);
  await env.screensaver.active(false);
  // The bus delivers in order: once a later sleep signal shows, both lock signals were handled.
  await env.logind.prepareForSleep(true);
  await env.logind.prepareForSleep(false);
  await waitFor(async () => (await shown()).connects > before && (await shown()).hub === 'open', { timeout: 10000, what: 'the hub back after waking' });
  assert.equal((await shown()).state, 'away');
  assert.deepEqual(await onService().then((a) => [a.available, a.reason]), [false, 'manual']);
}));
