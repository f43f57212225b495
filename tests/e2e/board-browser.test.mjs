// The board in a plain browser against the real service: a row held under the pointer shows its
// preview, the advanced filters narrow what the service lists and clear again, the edit dialog
// saves through the service, and the ticket settings hold the custom-field editor.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, serveUi } from '../lib/browser.mjs';
import { APP_ID, getJson, jwtClaims, signIn, startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

let ui;
let server;
let browser;
let admin;
let statuses;

before(async () => {
  ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startServer({ flags: ['--web-origin', ui.url] });
  browser = await launchBrowser();
  admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  statuses = await statusIds(admin);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await ui?.stop();
});

async function boardPage(path = '/demo/tickets-v2') {
  const tokens = await signIn(server.url, { login: 'admin@demo.test', password: server.demoPassword });
  const list = await getJson(server.url, `/api/organization/app/${APP_ID}`, tokens.access_token);
  const demo = list.body.data.find((w) => w.nick_name === 'demo');
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${ui.url}/`);
  await page.evaluate(([a, r, d]) => {
    localStorage.setItem('access_token', a);
    localStorage.setItem('refresh_token', r);
    localStorage.setItem('demo_organization', JSON.stringify(d));
    localStorage.setItem('tkv2_view', 'list');
    localStorage.setItem('tkv2_filter', 'MyTickets');
  }, [tokens.access_token, tokens.refresh_token, demo]);
  await page.goto(`${ui.url}${path}`);
  return { page, context, errors };
}

async function myTicket(title, status = 'Open') {
  const t = await admin.ok('POST', '/api/tickets', { body: { title, description: `About ${title}`, priority: 2, ticket_status_id: statuses.Open } });
  await admin.ok('PUT', `/api/tickets/${t.id}/assign/${jwtClaims(admin.token).sub}`);
  if ((await admin.ok('GET', `/api/tickets/${t.id}`)).ticket_status_id !== statuses[status]) await admin.ok('PUT', `/api/tickets/${t.id}/status/${statuses[status]}`);
  return t;
}

const row = (id) => `[data-testid=board-row][data-ticket-id="${id}"]`;
const listedIds = (page) => page.locator('[data-testid=board-row]').evaluateAll((rows) => rows.map((r) => r.dataset.ticketId));

test('a row held under the pointer shows its preview beside it; leaving the row hides it', async () => {
  const ticket = await myTicket('Preview me please');
  const { page, context, errors } = await boardPage();
  try {
    const box = await page.locator(row(ticket.id)).boundingBox({ timeout: 10000 });
    await page.mouse.move(box.x + 40, box.y + box.height / 2);
    await page.mouse.move(box.x + 44, box.y + box.height / 2);
    const preview = page.locator('[data-testid=board-preview]');
    await preview.waitFor({ state: 'visible' });
    const text = await preview.innerText();
    for (const part of ['Preview me please', 'About Preview me please', ticket.ticket_number, 'Open']) assert.ok(text.includes(part), `${part} in ${text}`);
    const place = await preview.boundingBox();
    assert.ok(place.x >= box.x + 44 && place.x <= box.x + 44 + 20, `beside the pointer: ${place.x}`);
    await page.mouse.move(box.x + 40, box.y - 200);
    await preview.waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('advanced filters narrow the list to what the service filters, and the header clears them', async () => {
  const open = await myTicket('Filter keeps me');
  const moved = await myTicket('Filter drops me', 'In Progress');
  const { page, context, errors } = await boardPage();
  try {
    await waitFor(async () => (await listedIds(page)).includes(moved.id), { what: 'both tickets listed' });
    await page.getByRole('button', { name: 'Advanced' }).click();
    const dialog = page.getByRole('dialog', { name: 'Advanced Filters' });
    await dialog.getByLabel('Ticket Status').click();
    await page.getByRole('option', { name: 'Open', exact: true }).click();
    await dialog.getByRole('button', { name: 'Apply' }).click();
    await page.getByTestId('board-filters-active').waitFor();
    await waitFor(async () => {
      const ids = await listedIds(page);
      return ids.includes(open.id) && !ids.includes(moved.id);
    }, { what: 'only the Open ticket listed' });
    const wanted = await admin.ok('GET', '/api/tickets', { query: { filter_type: 'my_tickets', page: '1', limit: '20', ticket_status_ids: statuses.Open, sort_by: 'last_message_at', sort_order: 'desc' } });
    assert.deepEqual(await listedIds(page), wanted.items.map((t) => t.id), 'the rows the service lists for that status');
    await page.getByRole('button', { name: 'Clear filters' }).click();
    await waitFor(async () => (await listedIds(page)).includes(moved.id), { what: 'the other ticket back' });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('Edit ticket from the row menu saves through the service and the row shows it', async () => {
  const ticket = await myTicket('Edit me from the board');
  const { page, context, errors } = await boardPage();
  try {
    await page.locator(`${row(ticket.id)} [aria-label=More]`).click({ timeout: 10000 });
    await page.getByRole('menuitem', { name: 'Edit ticket' }).click();
    const title = page.getByRole('dialog').getByLabel('Title');
    await waitFor(async () => (await title.inputValue().catch(() => '')) === 'Edit me from the board', { what: 'the dialog filled from the ticket' });
    await title.fill('Edited on the board');
    await page.getByRole('dialog').getByRole('button', { name: /Save|Update/ }).click();
    await waitFor(async () => (await admin.ok('GET', `/api/tickets/${ticket.id}`)).title === 'Edited on the board', { what: 'the service to hold the new title' });
    await waitFor(async () => (await page.locator(row(ticket.id)).innerText()).includes('Edited on the board'), { what: 'the row to show the new title' });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the ticket settings\' Custom Fields tab is the custom-field editor for tickets', async () => {
  await admin.ok('POST', '/api/custom-fields', { body: { entity_type: 'ticket', name: 'order_reference', label: 'Order reference', field_type: 'text' } });
  const { page, context, errors } = await boardPage('/demo/settings/ticket/custom-fields');
  try {
    await page.getByRole('tab', { name: 'Custom Fields', selected: true }).waitFor();
    await page.getByText('Order reference').first().waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
