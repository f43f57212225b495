// Working tickets in the real host: the rail leads to the inbox, the keyboard alone opens a ticket
// and takes it, and the unread figure reaches the window title and the tray's tooltip.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { APP_ID, getJson, signIn, startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const ENTER = '\uE007';

let server;
let serverDir;
let env;
let desk;
let admin;
const check = (body) => withDiagnostics(() => env, body);

async function signInWindow() {
  const tokens = await signIn(server.url, { login: 'admin@demo.test', password: server.demoPassword });
  const list = await getJson(server.url, `/api/organization/app/${APP_ID}`, tokens.access_token);
  const demo = list.body.data.find((w) => w.nick_name === 'demo');
  await desk.session.execute(`
    const [access, refresh, record] = arguments;
    localStorage.clear();
    localStorage.setItem('access_token', access);
    localStorage.setItem('refresh_token', refresh);
    localStorage.setItem('demo_organization', JSON.stringify(record));`,
  [tokens.access_token, tokens.refresh_token, demo]);
  await desk.session.navigate(`${APP_ORIGIN}/demo/dashboard`);
  await waitFor(() => desk.session.execute('return document.documentElement.dataset.ticketHub === "open"'),
    { timeout: 20000, what: 'the ticket hub to connect' });
}

const rowIds = () => desk.session.execute(
  'return [...document.querySelectorAll(".inbox-list [data-ticket-id]")].map((c) => c.getAttribute("data-ticket-id"))');

before(async () => {
  server = await startServer();
  serverDir = server.dataDir;
  env = await DeskEnvironment.start({ watcher: true, env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  await signInWindow();
});

after(async () => {
  await env?.stop();
  await server?.stop();
  if (serverDir) await rm(serverDir, { recursive: true, force: true });
});

test('rail "Tickets" opens the inbox with the My Tickets the service lists', check(async () => {
  await desk.session.click(await desk.session.findElement('a[href="/demo/tickets"]'));
  const mine = await admin.ok('GET', '/api/tickets', { query: { filter_type: 'my_tickets', page: '1', limit: '10' } });
  assert.ok(mine.items.length > 0);
  await waitFor(async () => JSON.stringify(await rowIds()) === JSON.stringify(mine.items.map((t) => t.id)),
    { what: 'the My Tickets rows', timeout: 15000 });
}));

test('keyboard only: New → move → Enter opens → a assigns to me', check(async () => {
  const ticket = await admin.ok('POST', '/api/tickets', { body: { title: 'Taken by keyboard', priority: 1 } });
  await desk.session.navigate(`${APP_ORIGIN}/demo/tickets?filter=New`);
  const at = await waitFor(async () => {
    const ids = await rowIds();
    return ids.includes(ticket.id) ? ids.indexOf(ticket.id) + 1 : false;
  }, { what: 'the new ticket under New', timeout: 15000 });
  await desk.session.pressKeys(...Array(at).fill('j'), ENTER);
  await waitFor(() => desk.session.execute(`return !!document.querySelector('[data-ticket-detail="${ticket.id}"] [data-testid=status-control]')`),
    { what: 'the ticket opened beside the list' });
  // An unassigned ticket first offers itself; Escape declines, and the key takes it anyway.
  const offered = () => desk.session.execute(
    'return [...document.querySelectorAll("[role=dialog]")].some((d) => d.textContent.includes("Assign this ticket to yourself?"))');
  await waitFor(offered, { what: 'the self-assignment offer' });
  await desk.session.pressKeys('\uE00C');
  await waitFor(async () => !(await offered()), { what: 'the offer to close' });
  await desk.session.pressKeys('a');
  await waitFor(async () => (await admin.ok('GET', `/api/tickets/${ticket.id}`)).assigned_agent_name === 'Ada Admin',
    { what: 'the assignment on the service' });
  await waitFor(() => desk.session.execute(
    `return document.querySelector('[data-ticket-detail="${ticket.id}"] [data-testid=assignee]')?.textContent === 'Ada Admin'`),
  { what: 'the assignee shown' });
}));

test('the unread figure is in the window title and the tray tooltip', check(async () => {
  await desk.session.navigate(`${APP_ORIGIN}/demo/tickets?filter=Unread`);
  const counts = await waitFor(async () => {
    const c = await admin.ok('GET', '/api/tickets/counts');
    return c.unread > 0 ? c : false;
  }, { what: 'unread tickets for the admin' });
  const expected = `(${counts.unread}) Quelt Desk`;
  await waitFor(async () => (await desk.waitForVisibility(true)).title === expected, { what: `the title ${expected}`, timeout: 15000 });
  await waitFor(async () => (await env.watcher.properties()).ToolTip?.title === expected, { what: 'the tray tooltip' });
  const refused = await desk.invoke('plugin:badge|set_unread_count', { count: 'lots' });
  assert.equal(refused.ok, false);
  assert.equal((await desk.waitForVisibility(true)).title, expected, 'a refused call changes nothing');
}));
