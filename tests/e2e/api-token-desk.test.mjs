// Outside software in the real host: a token generated on the API integration page with "Write tickets"
// creates a ticket through /api/v1/tickets, and the ticket appears in the open inbox by itself.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { openWorkspaceWindow } from '../lib/desk-workspace.mjs';
import { v1 } from '../lib/api-v1.mjs';
import { startServer } from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';

let server;
let env;
let desk;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  server = await startServer();
  env = await DeskEnvironment.start({ watcher: true, env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  await openWorkspaceWindow(desk, server, { path: '/demo/settings/api-integration' });
});

after(async () => {
  await env?.stop();
  await server?.stop();
});

test('a "Write tickets" token creates a ticket that shows up live in the inbox', check(async () => {
  const s = desk.session;
  const name = await waitFor(() => s.execute(`
    const input = [...document.querySelectorAll('input')].find((i) => i.labels?.[0]?.textContent.includes('Token name'));
    if (!input) return false;
    input.focus();
    return true;`), { what: 'the token name field', timeout: 20000 });
  assert.ok(name);
  await s.pressKeys(...'e2e backend'.split(''));
  await s.execute(`
    const box = [...document.querySelectorAll('input[type=checkbox]')].find((i) => i.labels?.[0]?.textContent.trim() === 'Write tickets');
    box.click();`);
  await s.click(await s.findElementByXPath("//button[normalize-space()='Generate token']"));
  const token = await waitFor(() => s.execute(`return document.querySelector('[data-testid=token-secret]')?.textContent || false`),
    { what: 'the one-time token dialog' });
  assert.match(token, /^qdk_/);
  await s.click(await s.findElementByXPath("//button[normalize-space()='Done']"));

  await s.navigate(`${APP_ORIGIN}/demo/tickets?filter=New`);
  await waitFor(() => s.execute('return document.documentElement.dataset.ticketHub === "open" && !!document.querySelector(".inbox-list")'),
    { what: 'the inbox with the hub connected', timeout: 20000 });
  const created = await v1(server.url, token, 'POST', '/api/v1/tickets', { body: { title: 'Order 1042 arrived broken', priority: 2 } });
  assert.equal(created.status, 201, JSON.stringify(created.body));
  const id = created.body.data.id;
  await waitFor(() => s.execute(`return !!document.querySelector('.inbox-list [data-ticket-id="${id}"]')`),
    { what: 'the new ticket in the inbox without a reload', timeout: 15000 });
  // The token can only write: reading the ticket back is refused.
  assert.equal((await v1(server.url, token, 'GET', `/api/v1/tickets/${created.body.data.ticket_number}`)).status, 403);
}));
