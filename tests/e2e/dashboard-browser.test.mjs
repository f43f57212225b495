// After sign-in the dashboard is the landing page and shows the demo workspace's own figures, as the
// service computes them, in a plain browser against the real service.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { signInThroughPages, startBrowserWorld } from '../lib/browser.mjs';
import { getJson } from '../lib/server.mjs';

let world;
let ui;
let server;
let browser;

before(async () => {
  world = await startBrowserWorld();
  ({ ui, server, browser } = world);
});

after(() => world?.stop());

test('the landing dashboard shows the figures the service computes for the signed-in agent', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login: 'admin@demo.test', password: server.demoPassword });
    await page.waitForURL(`${ui.url}/demo/dashboard`);
    await page.getByRole('region', { name: 'Organization Overview' }).waitFor();

    const token = await page.evaluate(() => localStorage.getItem('access_token'));
    const demo = JSON.parse(await page.evaluate(() => localStorage.getItem('demo_organization')));
    const { body } = await getJson(server.url, `/api/dashboard?organization_id=${demo.id}`, token);
    const d = body.data;
    assert.ok(d.stats.total > 0, 'the demo workspace has tickets');

    const tile = (label) => page.getByRole('region', { name: 'Organization Overview' }).getByRole('link', { name: new RegExp(`^${label}`) });
    for (const [label, value] of [['Total', d.stats.total], ['Open', d.stats.open], ['Pending', d.stats.pending], ['Closed', d.stats.closed], ['Agents', d.stats.agents], ['Contacts', d.stats.contacts], ['Customers', d.stats.customers]]) {
      assert.equal(await tile(label).innerText().then((t) => t.replace(/\s+/g, ' ').trim()), `${label} ${value}`, label);
    }
    await page.getByText(`Assigned: ${d.my_work.assigned_to_me}`, { exact: true }).waitFor();
    await page.getByText(`High: ${d.need_attention.high_priority}`, { exact: true }).waitFor();
    const decision = page.getByRole('region', { name: 'Decision report' });
    await decision.getByText('Whole organization').waitFor();
    assert.match(await decision.getByRole('link', { name: /SLA breached/ }).innerText(), new RegExp(`^${d.decision.sla_breached}\\b`));
    await page.getByText(`${d.recent_tickets.length} tickets found`).waitFor();

    await page.getByRole('row', { name: new RegExp(d.recent_tickets[0].ticket_number) }).click();
    await page.waitForURL(`${ui.url}/demo/tickets/${d.recent_tickets[0].id}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
