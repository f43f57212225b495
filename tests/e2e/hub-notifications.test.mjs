// Live ticket events in the real host: a change made through the service's REST API shows a toast in
// the window and a desktop notification on the session bus, also while the window is hidden.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

let server;
let serverDir;
let env;
let desk;
let agent;
const check = (body) => withDiagnostics(() => env, body);

// Signs admin into the window the way the sign-in flow leaves it, on the workspace dashboard.
async function signInWindow() {
  await desk.signInTo(server, { login: 'admin@demo.test' });
  await waitFor(() => desk.session.execute('return document.documentElement.dataset.ticketHub === "open"'),
    { timeout: 20000, what: 'the ticket hub to connect' });
}

const toastTexts = () => desk.session.execute(
  'return [...document.querySelectorAll(".toast")].map((t) => t.innerText.replace(/\\s+/g, " "))');

before(async () => {
  server = await startServer();
  serverDir = server.dataDir;
  env = await DeskEnvironment.start({ notifications: true, env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
  await signInWindow();
});

after(async () => {
  await env?.stop();
  await server?.stop();
  if (serverDir) await rm(serverDir, { recursive: true, force: true });
});

const hubState = () => desk.session.execute('return document.documentElement.dataset.ticketHub ?? null');

// A plain second launch brings the hidden window back.
async function showWindow() {
  const launch = env.launch([], { name: 'second launch' });
  const exit = await launch.waitForExit(20000);
  assert.equal(exit.code, 0, launch.describe());
  await desk.waitForVisibility(true);
}

// The first number of the dashboard's overview, the workspace's ticket total.
const shownTotal = () => desk.session.execute(`
  const tile = document.querySelector('[data-testid="overview-tiles"] a');
  return tile ? Number(tile.innerText.replace(/\\D+/g, '')) : null;`);

test('a ticket another agent creates through the API changes the dashboard total without a click', check(async () => {
  await waitFor(async () => (await shownTotal()) !== null, { what: 'the dashboard figures' });
  const before = await shownTotal();
  await agent.ok('POST', '/api/tickets', { body: { title: 'Counted live on the dashboard', priority: 1 } });
  const expected = (await agent.ok('GET', '/api/dashboard')).stats.total;
  assert.equal(expected, before + 1);
  await waitFor(async () => (await shownTotal()) === expected, { what: 'the total to follow the hub event' });
}));

test('a new ticket shows a toast; a status change also reaches the notification server', check(async () => {
  const ticket = await agent.ok('POST', '/api/tickets', { body: { title: 'Printer on fire', priority: 1 } });
  const toast = await waitFor(async () => (await toastTexts()).find((t) => t.includes('Printer on fire')),
    { what: 'the new-ticket toast' });
  assert.match(toast, new RegExp(`^New ticket ${ticket.ticket_number} Printer on fire`));

  const statuses = await statusIds(agent);
  await agent.ok('PUT', `/api/tickets/${ticket.id}/status/${statuses.Closed}`);
  const title = `${ticket.ticket_number} → Closed`;
  await waitFor(async () => (await toastTexts()).some((t) => t.startsWith(title)), { what: 'the status toast' });
  const shown = await env.notifications.waitForNotification((n) => n.summary === title, 'the status notification');
  assert.match(shown.body, /^Printer on fire · .+ moved it from .+ to Closed$/);
  assert.equal(shown.app_name, 'Quelt Desk');
  // In front, a new ticket raises its toast but no desktop notification.
  assert.equal(env.notifications.received().some((n) => n.summary.startsWith('New ticket')), false);
}));

test('the bell lists what the service recorded, and "Read all" reaches the service', check(async () => {
  const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  await waitFor(async () => (await admin.ok('GET', '/api/notifications')).unread_count > 0,
    { what: 'the service to record a notification for admin' });
  await desk.session.execute('document.querySelector("button[aria-label=Notifications]").click()');
  const rows = await waitFor(async () => {
    const texts = await desk.session.execute(
      'return [...document.querySelectorAll(".notification-row")].map((r) => r.innerText.replace(/\\s+/g, " "))');
    return texts.some((t) => t.includes('Printer on fire')) && texts;
  }, { what: 'the list to show the ticket\'s notification' });
  assert.ok(rows.length >= 1);
  await desk.session.execute('document.querySelector("button[title=\'Mark all as read\']").click()');
  await waitFor(async () => (await admin.ok('GET', '/api/notifications')).unread_count === 0,
    { what: 'the service to count nothing unread' });
  assert.equal(await desk.session.execute('return document.querySelector(".bell-badge")'), null);
  await desk.session.execute('document.querySelector("button[aria-label=Notifications]").click()');
}));

test('with the window hidden, a new ticket still arrives as a desktop notification', check(async () => {
  await desk.requestClose();
  await desk.waitForVisibility(false);
  await waitFor(() => desk.session.execute('return document.visibilityState === "hidden"'),
    { what: 'the page to learn it is hidden' });
  const ticket = await agent.ok('POST', '/api/tickets', { body: { title: 'Wifi down on floor 3', priority: 2 } });
  const shown = await env.notifications.waitForNotification(
    (n) => n.summary === `New ticket ${ticket.ticket_number}`, 'the hidden-window notification');
  assert.match(shown.body, /^Wifi down on floor 3/);
  assert.equal((await desk.mainWindow()).viewable, false, 'the window stayed hidden');
}));

test('what happened while the hidden window was cut off is replayed once when it comes back', check(async () => {
  const port = new URL(server.url).port;
  await server.stop({ keepData: true });
  await waitFor(async () => (await hubState()) === 'closed', { what: 'the hub to notice the service is gone' });
  server = await startServer({ dataDir: serverDir, flags: ['--listen', `127.0.0.1:${port}`],
    env: { QUELT_SERVER_DEMO_PASSWORD: server.demoPassword }, name: 'quelt-server (restarted)' });
  // Hidden, the window schedules no reconnect, so this event can only arrive by replay.
  const missed = await agent.ok('POST', '/api/tickets', { body: { title: 'Made while away', priority: 1 } });
  assert.equal(await hubState(), 'closed');

  await showWindow();
  await waitFor(async () => (await toastTexts()).some((t) => t.includes('Made while away')),
    { timeout: 20000, what: 'the replayed new-ticket toast' });
  await agent.ok('POST', '/api/tickets', { body: { title: 'Sentinel after the replay', priority: 1 } });
  await waitFor(async () => (await toastTexts()).some((t) => t.includes('Sentinel after the replay')),
    { what: 'the live toast after the replay' });
  const replayed = (await toastTexts()).filter((t) => t.startsWith(`New ticket ${missed.ticket_number} `));
  assert.equal(replayed.length, 1, `delivered once: ${JSON.stringify(replayed)}`);
}));
