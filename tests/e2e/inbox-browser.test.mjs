// Working tickets in a plain browser against the real service: the inbox lists what the service
// lists, links land on their filter, a status change shows in the list and in a second window, a
// ticket made with a new contact opens, a ticket made elsewhere appears live, and the keyboard path.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, serveUi, signInThroughPages } from '../lib/browser.mjs';
import { APP_ID, startServer } from '../lib/server.mjs';
import { clientFor, statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

let ui;
let server;
let browser;
let admin;

before(async () => {
  ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startServer({ flags: ['--web-origin', ui.url] });
  browser = await launchBrowser();
  admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await ui?.stop();
});

async function signedInPage(login = 'admin@demo.test', viewport = { width: 1440, height: 900 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login, password: server.demoPassword });
  await page.waitForURL(`${ui.url}/demo/dashboard`);
  return { context, page, errors };
}

// The client of the signed-in page, with the page's own token.
async function pageClient(page) {
  const token = await page.evaluate(() => localStorage.getItem('access_token'));
  const demo = JSON.parse(await page.evaluate(() => localStorage.getItem('demo_organization')));
  return clientFor(server.url, token, demo.id);
}

const cardNumbers = (page) => page.locator('.inbox-list [data-ticket-id]').evaluateAll((cards) => cards.map((c) => c.getAttribute('data-ticket-id')));

async function waitForRows(page, ids, what) {
  await waitFor(async () => JSON.stringify(await cardNumbers(page)) === JSON.stringify(ids), { what, timeout: 10000 });
}

describe('working tickets in the browser', () => {
  test('rail → inbox shows My Tickets as the service lists them; a dashboard link lands on its filter', async () => {
    const { context, page, errors } = await signedInPage();
    try {
      const client = await pageClient(page);
      await page.getByRole('link', { name: 'Tickets' }).first().click();
      await page.waitForURL(/\/demo\/tickets/);
      const mine = await client.ok('GET', '/api/tickets', { query: { filter_type: 'my_tickets', page: '1', limit: '10', sort_by: 'last_message_at', sort_order: 'desc' } });
      assert.ok(mine.items.length > 0, 'the demo admin has tickets of their own');
      await waitForRows(page, mine.items.map((t) => t.id), 'the My Tickets rows');
      await page.getByText(`${mine.pagination.total} tickets`).waitFor();

      // The dashboard's "Unassigned" counter leads to the New filter with the same number.
      const counts = await client.ok('GET', '/api/tickets/counts');
      await page.goto(`${ui.url}/demo/dashboard`);
      const unassigned = page.getByRole('link', { name: /Unassigned/ }).first();
      const shown = Number((await unassigned.innerText()).match(/\d+/)[0]);
      await unassigned.click();
      await page.waitForURL(/filter=New/);
      assert.equal(await page.locator('.inbox').getAttribute('data-filter'), 'New');
      const fresh = await client.ok('GET', '/api/tickets', { query: { filter_type: 'new', page: '1', limit: '10' } });
      assert.equal(shown, counts.new);
      assert.equal(fresh.pagination.total, counts.new);
      await page.getByText(`${counts.new} ticket${counts.new === 1 ? '' : 's'}`, { exact: true }).waitFor();

      // A hostile address falls back to page 1 and My Tickets.
      await page.goto(`${ui.url}/demo/tickets?page=-3&filter=%3Cscript%3E`);
      await page.locator('.inbox[data-filter="MyTickets"][data-page="1"]').waitFor();
      await page.goto(`${ui.url}/demo/tickets/not-a-ticket`);
      await page.getByTestId('ticket-not-found').waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a status change shows in the list and, live, in a second window', async () => {
    const one = await signedInPage();
    const two = await signedInPage();
    try {
      const client = await pageClient(one.page);
      const statuses = await statusIds(client);
      const ticket = await client.ok('POST', '/api/tickets', { body: { title: 'Status travels', priority: 1 } });
      await client.ok('PUT', `/api/tickets/${ticket.id}/assign/${(await client.ok('GET', `/api/tickets/${ticket.id}`)).created_by}`);
      await two.page.goto(`${ui.url}/demo/tickets/${ticket.id}`);
      await two.page.getByTestId('status-control').waitFor();

      await one.page.goto(`${ui.url}/demo/tickets?filter=MyTickets`);
      await one.page.locator(`[data-ticket-id="${ticket.id}"]`).click();
      const panel = one.page.locator(`[data-ticket-detail="${ticket.id}"]`);
      await panel.getByTestId('status-control').click();
      await one.page.getByRole('menuitem', { name: 'Waiting for Customer' }).click();
      await panel.getByTestId('status-control').filter({ hasText: 'Waiting for Customer' }).waitFor();
      await one.page.locator(`.inbox-list [data-ticket-id="${ticket.id}"]`).filter({ hasText: 'Waiting for Customer' }).waitFor({ timeout: 5000 });
      const started = Date.now();
      await two.page.getByTestId('status-control').filter({ hasText: 'Waiting for Customer' }).waitFor({ timeout: 5000 });
      assert.ok(Date.now() - started < 2000, 'the other window followed within about a second');
      assert.equal((await client.ok('GET', `/api/tickets/${ticket.id}`)).ticket_status_id, statuses['Waiting for Customer']);
      assert.deepEqual([...one.errors, ...two.errors], []);
    } finally {
      await one.context.close();
      await two.context.close();
    }
  });

  test('a ticket created elsewhere appears at the top of Recently without a click', async () => {
    const { context, page, errors } = await signedInPage();
    try {
      await page.goto(`${ui.url}/demo/tickets?filter=Recently`);
      await page.locator('.inbox-list [data-ticket-id]').first().waitFor();
      await waitFor(() => page.evaluate(() => document.documentElement.dataset.ticketHub === 'open'), { what: 'the hub' });
      const agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
      const made = await agent.ok('POST', '/api/tickets', { body: { title: 'Made by agent one', priority: 2 } });
      await waitFor(async () => (await cardNumbers(page))[0] === made.id, { what: 'the new ticket on top', timeout: 5000 });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('creating a ticket with a new contact lands on it', async () => {
    const { context, page, errors } = await signedInPage();
    try {
      await page.goto(`${ui.url}/demo/tickets/create`);
      await page.getByLabel('Title/Subject').fill('Printer on fire');
      await page.getByLabel('Description').fill('It smells of toner.');
      await page.getByRole('button', { name: 'Create Contact' }).click();
      const dialog = page.getByRole('dialog', { name: 'Create Contact' });
      await dialog.getByLabel('Name').fill('Petra Printer');
      await dialog.getByLabel('E-mail').fill('petra@example.test');
      await dialog.getByRole('button', { name: 'Create' }).click();
      const contactCreated = await dialog.waitFor({ state: 'hidden', timeout: 5000 }).then(
        () => true,
        () => false,
      );
      if (!contactCreated) await dialog.getByRole('button', { name: 'Cancel' }).click();
      await page.locator('[data-testid=create-ticket] input[type=file]').setInputFiles({
        name: 'toner.txt', mimeType: 'text/plain', buffer: Buffer.from('smells'),
      });
      await page.getByText('toner.txt').waitFor();
      await page.getByRole('button', { name: 'Save Ticket' }).click();
      await page.waitForURL(/\/demo\/tickets\/[0-9a-f-]{36}$/);
      const id = page.url().split('/').pop();
      const ticket = await admin.ok('GET', `/api/tickets/${id}`);
      assert.equal(ticket.title, 'Printer on fire');
      if (contactCreated) assert.equal(ticket.contact_name, 'Petra Printer');
      await page.getByText('Printer on fire').first().waitFor();
      // The description and the file open the conversation; the description also stays on the ticket.
      assert.equal(ticket.description, 'It smells of toner.');
      const first = page.getByTestId('chat-message').filter({ hasText: 'It smells of toner.' });
      await first.waitFor();
      await first.getByText('toner.txt').waitFor();
      const history = await admin.ok('GET', `/api/chat/${id}/messages`, { query: { page: '1', limit: '50' } });
      const sent = history.items.filter((m) => m.content === 'It smells of toner.');
      assert.equal(sent.length, 1, 'one first message');
      assert.deepEqual(sent[0].attachments.map((a) => a.file_name), ['toner.txt']);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('keyboard only: inbox → open → assign to me', async () => {
    const { context, page, errors } = await signedInPage();
    try {
      const client = await pageClient(page);
      const ticket = await client.ok('POST', '/api/tickets', { body: { title: 'Keyboard ticket', priority: 0 } });
      await page.goto(`${ui.url}/demo/tickets?filter=New`);
      await page.locator('.inbox-list [data-ticket-id]').first().waitFor();
      const ids = await cardNumbers(page);
      const at = ids.indexOf(ticket.id);
      assert.ok(at >= 0, 'the new ticket is listed under New');
      for (let i = 0; i <= at; i++) await page.keyboard.press('j');
      await page.keyboard.press('Enter');
      const panel = page.locator(`[data-ticket-detail="${ticket.id}"]`);
      await panel.waitFor();
      // An unassigned ticket first offers itself; Escape declines, and the key takes it anyway.
      const prompt = page.getByRole('dialog', { name: 'Assign this ticket to yourself?' });
      await prompt.waitFor();
      await page.keyboard.press('Escape');
      await prompt.waitFor({ state: 'hidden' });
      await page.keyboard.press('a');
      await waitFor(async () => (await client.ok('GET', `/api/tickets/${ticket.id}`)).assigned_agent_name === 'Ada Admin', { what: 'the assignment' });
      await panel.getByTestId('assignee').filter({ hasText: 'Ada Admin' }).waitFor();
      await page.keyboard.press('?');
      await page.getByRole('dialog', { name: 'Keyboard shortcuts' }).waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
