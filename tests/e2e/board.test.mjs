// The board in the real host: a card dragged from "Open" to "In Progress" changes the status for
// every window; forwarding reaches the other agent's "My Tickets"; a hand-off to the fake project
// app locks the ticket's status until the issue is finished there.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { launchBrowser, serveUi } from '../lib/browser.mjs';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { startFakeProjects } from '../lib/fake-projects.mjs';
import { APP_ID, getJson, jwtClaims, signIn, startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const SECRET = 'board-e2e-webhook-secret-0001';

let fake;
let server;
let ui;
let browser;
let env;
let desk;
let admin;
let statuses;
const check = (body) => withDiagnostics(() => env, body);

async function sessionFor(login) {
  const tokens = await signIn(server.url, { login, password: server.demoPassword });
  const list = await getJson(server.url, `/api/organization/app/${APP_ID}`, tokens.access_token);
  return { tokens, demo: list.body.data.find((w) => w.nick_name === 'demo') };
}

const SEED = `
  const [access, refresh, record, view] = arguments;
  localStorage.clear();
  localStorage.setItem('access_token', access);
  localStorage.setItem('refresh_token', refresh);
  localStorage.setItem('demo_organization', JSON.stringify(record));
  localStorage.setItem('tkv2_view', view);`;

async function openHostBoard(view) {
  const { tokens, demo } = await sessionFor('admin@demo.test');
  await desk.session.navigate(`${APP_ORIGIN}/demo/dashboard`);
  await desk.session.execute(SEED, [tokens.access_token, tokens.refresh_token, demo, view]);
  await desk.session.navigate(`${APP_ORIGIN}/demo/tickets-v2`);
  await waitFor(() => desk.session.execute('return document.documentElement.dataset.ticketHub === "open" && !!document.querySelector("[data-testid=board]")'),
    { timeout: 20000, what: 'the board with a connected hub' });
}

// A second window: the interface in Chromium, signed in as `login`, on the board's list view
// (or on the inbox's My Tickets with `inbox`).
async function openBrowserBoard(login, { inbox = false } = {}) {
  const { tokens, demo } = await sessionFor(login);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${ui.url}/`);
  await page.evaluate(([access, refresh, record]) => {
    localStorage.clear();
    localStorage.setItem('access_token', access);
    localStorage.setItem('refresh_token', refresh);
    localStorage.setItem('demo_organization', JSON.stringify(record));
    localStorage.setItem('tkv2_view', 'list');
    localStorage.setItem('tkv2_filter', 'MyTickets');
  }, [tokens.access_token, tokens.refresh_token, demo]);
  // With the Open status chosen the inbox names it (otherwise a taken Open ticket reads "In Progress").
  const inboxPath = `/demo/tickets?filter=MyTickets&ticket_status_ids=${statuses.Open},${statuses['In Progress']}`;
  await page.goto(`${ui.url}${inbox ? inboxPath : '/demo/tickets-v2'}`);
  await page.locator(inbox ? '[role=option][data-ticket-id]' : '[data-testid=board-list]').first().waitFor();
  return { page, context, userId: jwtClaims(tokens.access_token).sub };
}

const rowText = (page, id) => page.locator(`[data-testid=board-row][data-ticket-id="${id}"]`).innerText().catch(() => '');
const inboxText = (page, id) => page.locator(`[role=option][data-ticket-id="${id}"]`).innerText({ timeout: 1000 }).catch(() => '');
const hostClick = (selector) => desk.session.execute(`const el = document.querySelector(arguments[0]); if (!el) return false; el.click(); return true;`, [selector]);
const hostClickText = (text) => desk.session.execute(
  `const el = [...document.querySelectorAll('button')].find((b) => b.innerText.trim() === arguments[0] && !b.disabled); if (!el) return false; el.click(); return true;`, [text]);

before(async () => {
  fake = await startFakeProjects({ projects: [{ id: 'p-web', key: 'WEB', name: 'Web shop' }] });
  ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startServer({ flags: ['--web-origin', ui.url, '--projects-url', fake.url, '--projects-token', fake.token, '--projects-webhook-secret', SECRET] });
  fake.webhookTo(`${server.url}/api/integrations/projects/webhook`, SECRET);
  browser = await launchBrowser();
  env = await DeskEnvironment.start({ env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  statuses = await statusIds(admin);
});

after(async () => {
  await env?.stop();
  await browser?.close();
  await server?.stop();
  await ui?.stop();
  await fake?.stop();
  if (server?.dataDir) await rm(server.dataDir, { recursive: true, force: true });
});

// Drags `card` onto `column` with pointer events as a mouse sends them (the drag library reads their
// coordinates): it starts once the card has stopped moving (the board lays out as its data
// arrives), and lets go only once the column says the card is over it. True when it was.
function dragCard(card, column) {
  return desk.session.executeAsync(`
    const [card, column, done] = arguments;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const target = () => document.querySelector('[data-testid=kanban-column][data-column="' + column + '"]');
    const at = (x, y, type, el) => el.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: x, clientY: y, pointerId: 1, button: 0, buttons: type === 'pointerup' ? 0 : 1, isPrimary: true, pointerType: 'mouse' }));
    (async () => {
      let before;
      for (let i = 0; i < 300; i++) {
        const r = document.querySelector(card)?.getBoundingClientRect();
        if (r && before && r.top === before.top && r.left === before.left && target()) break;
        before = r;
        await frame();
      }
      const el = document.querySelector(card);
      if (!el || !target()) return done(false);
      const from = el.getBoundingClientRect();
      const to = target().getBoundingClientRect();
      const x0 = from.left + from.width / 2, y0 = from.top + from.height / 2;
      const x1 = to.left + to.width / 2, y1 = to.top + 60;
      at(x0, y0, 'pointerdown', el);
      for (let i = 1; i <= 20; i++) {
        await frame();
        at(x0 + ((x1 - x0) * i) / 20, y0 + ((y1 - y0) * i) / 20, 'pointermove', document);
      }
      // The pointer rests on the column, as a hand does, until the library has settled on it.
      for (let i = 0; i < 300 && !target()?.dataset.over; i++) {
        await frame();
        at(x1, y1, 'pointermove', document);
      }
      const over = !!target()?.dataset.over;
      at(x1, y1, 'pointerup', document);
      done(over);
    })();`, [card, column]);
}

async function myTicket(title) {
  const t = await admin.ok('POST', '/api/tickets', { body: { title, priority: 2, ticket_status_id: statuses.Open } });
  await admin.ok('PUT', `/api/tickets/${t.id}/assign/${jwtClaims(admin.token).sub}`);
  if ((await admin.ok('GET', `/api/tickets/${t.id}`)).ticket_status_id !== statuses.Open) await admin.ok('PUT', `/api/tickets/${t.id}/status/${statuses.Open}`);
  return t;
}

test('a card dragged from Open to In Progress changes the status, and another window\'s inbox shows it', check(async () => {
  const ticket = await myTicket('Drag me across');
  const other = await openBrowserBoard('admin@demo.test', { inbox: true });
  try {
    await waitFor(async () => (await inboxText(other.page, ticket.id)).includes('Open'), { what: 'the other window\'s inbox to list the ticket as Open' });
    await openHostBoard('kanban');
    const card = `[data-testid=kanban-card][data-ticket-id="${ticket.id}"]`;
    await waitFor(() => desk.session.execute(`return !!document.querySelector(arguments[0])`, [card]), { what: 'the card on the kanban' });
    // A gesture that never reached the column (the card re-rendered under the pointer before the
    // drag began) dropped nothing, so it is made again.
    await waitFor(() => dragCard(card, 'In Progress'), { timeout: 30000, what: 'the In Progress column to take the dragged card' });
    await waitFor(async () => (await admin.ok('GET', `/api/tickets/${ticket.id}`)).ticket_status_id === statuses['In Progress'], { what: 'the service to hold In Progress' });
    await waitFor(async () => (await inboxText(other.page, ticket.id)).includes('In Progress'), { what: 'the other window\'s inbox to show In Progress' });
    const column = await desk.session.execute(`return document.querySelector(arguments[0])?.closest('[data-testid=kanban-column]')?.dataset.column`, [card]);
    assert.equal(column, 'In Progress');
  } finally {
    await other.context.close();
  }
}));

test('forwarding a ticket to agent1 puts it in agent1\'s My Tickets', check(async () => {
  const ticket = await myTicket('Forward me to agent one');
  const agentWindow = await openBrowserBoard('agent1@demo.test');
  try {
    await openHostBoard('list');
    await waitFor(() => hostClick(`[data-testid=board-row][data-ticket-id="${ticket.id}"] button`), { what: 'the row to open' });
    await waitFor(() => hostClickText('Forward'), { what: 'the Forward button' });
    await waitFor(() => desk.session.execute(`
      const row = [...document.querySelectorAll('[data-testid=forward-agent]')].find((r) => r.innerText.includes('agent1@demo.test'));
      if (!row) return false; row.click(); return true;`), { what: 'agent1 in the forward list' });
    await waitFor(() => hostClickText('Confirm Forward'), { what: 'Confirm Forward' });
    await waitFor(async () => (await admin.ok('GET', `/api/tickets/${ticket.id}`)).assigned_agent_id === agentWindow.userId, { what: 'the service to assign agent1' });
    await waitFor(async () => (await rowText(agentWindow.page, ticket.id)).includes('Forward me to agent one'), { what: 'agent1\'s My Tickets to list the ticket', timeout: 20000 });
  } finally {
    await agentWindow.context.close();
  }
}));

test('passing a ticket to a project locks its status until the issue is finished', check(async () => {
  const ticket = await myTicket('Checkout button broken');
  await openHostBoard('list');
  await waitFor(() => hostClick(`[data-testid=board-row][data-ticket-id="${ticket.id}"] button`), { what: 'the row to open' });
  await waitFor(() => hostClickText('Pass to project'), { what: 'the hand-off entry' });
  // The only project is chosen by itself; the title comes from the ticket.
  await waitFor(() => desk.session.execute(`
    const b = [...document.querySelectorAll('.mantine-Modal-content button')].find((x) => x.innerText.trim() === 'Pass to project');
    if (!b || b.disabled) return false; b.click(); return true;`), { what: 'the enabled submit button' });
  const issue = await waitFor(() => fake.issues().find((i) => i.source.ticket_id === ticket.id), { what: 'the issue in the project app' });
  await waitFor(() => desk.session.execute('return !!document.querySelector("[data-testid=panel-locked]") && document.querySelector("[data-testid=panel-status]").disabled'),
    { what: 'the status control to lock' });
  assert.match(await desk.session.execute('return document.querySelector("[data-testid=panel-locked]").innerText'), new RegExp(issue.key));

  await fake.setIssueStatus(issue.key, 'done');
  await waitFor(() => desk.session.execute('return !document.querySelector("[data-testid=panel-locked]") && !document.querySelector("[data-testid=panel-status]").disabled'),
    { what: 'the status control to unlock', timeout: 20000 });
  assert.equal((await admin.ok('GET', `/api/tickets/${ticket.id}`)).ticket_status_id, statuses.Open);
}));
