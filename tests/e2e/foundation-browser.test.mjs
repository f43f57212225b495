// The interface's foundation in a plain browser against the real service: accessibility in light
// and dark, Arabic without sideways overflow or English left, a hostile subject that keeps the
// table's rows one height, and the offline banner with the figures refreshing once the service
// is back.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { signInThroughPages, startBrowserWorld } from '../lib/browser.mjs';
import { startServer } from '../lib/server.mjs';
import { clientFor } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const require = createRequire(import.meta.url);
const axeSource = await readFile(require.resolve('axe-core/axe.min.js'), 'utf8');

let world;
let ui;
let server;
let browser;

before(async () => {
  world = await startBrowserWorld();
  ({ ui, server, browser } = world);
});

after(() => world?.stop());

async function signedInDashboard({ colorScheme = 'light', viewport = { width: 1280, height: 800 }, login = 'admin@demo.test' } = {}) {
  const context = await browser.newContext({ viewport, colorScheme, bypassCSP: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login, password: server.demoPassword });
  await page.waitForURL(`${ui.url}/demo/dashboard`);
  await page.locator('#overview-title').waitFor();
  return { context, page, errors };
}

async function pageClient(page) {
  const token = await page.evaluate(() => localStorage.getItem('access_token'));
  const demo = JSON.parse(await page.evaluate(() => localStorage.getItem('demo_organization')));
  return clientFor(server.url, token, demo.id);
}

const overview = (page) => page.getByRole('region', { name: /Organization Overview|نظرة عامة/ });
const totalTile = (page) => page.getByRole('region', { name: /Organization Overview|نظرة عامة/ }).getByRole('link').first();
const shownTotal = async (page) => Number((await totalTile(page).innerText()).replace(/\D+/g, ''));

async function seriousViolations(page) {
  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
}

describe('accessibility', () => {
  for (const colorScheme of ['light', 'dark']) {
    test(`entry, sign-in and dashboard have no serious violation in ${colorScheme}`, async () => {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, colorScheme, bypassCSP: true });
      const page = await context.newPage();
      try {
        await page.goto(ui.url);
        await page.getByRole('button', { name: 'Sign In' }).waitFor();
        assert.deepEqual(await seriousViolations(page), [], 'entry page');
        await page.goto(`${ui.url}/no/such/page`);
        await page.getByRole('heading', { name: 'Page not found' }).waitFor();
        assert.deepEqual(await seriousViolations(page), [], 'error page');
      } finally {
        await context.close();
      }
      const { context: signed, page: dashboard } = await signedInDashboard({ colorScheme });
      try {
        assert.equal(await dashboard.evaluate(() => document.documentElement.dataset.mantineColorScheme), colorScheme);
        assert.deepEqual(await seriousViolations(dashboard), [], 'dashboard');
      } finally {
        await signed.close();
      }
    });
  }
});

// Latin words left outside user text (which sits in <bdi>), keyboard hints and the product's name.
function englishLeft() {
  const allowed = new Set(['Quelt', 'Desk', 'Ctrl', 'Esc', 'TKT', 'CUS']);
  const words = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!element || element.closest('bdi, kbd, script, style, [aria-hidden="true"], [hidden]')) continue;
    // A language's own name in the language menu is written in that language.
    if (element.closest('[lang]:not(html)')) continue;
    if (element.getClientRects().length === 0) continue;
    for (const word of node.textContent.match(/[A-Za-z]{2,}/g) ?? []) if (!allowed.has(word)) words.push(word);
  }
  return words;
}

test('in Arabic the dashboard is laid out right to left, with no sideways overflow and no English left', async () => {
  const { context, page, errors } = await signedInDashboard({ viewport: { width: 1024, height: 700 } });
  try {
    await page.getByRole('button', { name: /^Account:/ }).click();
    await page.getByRole('menuitemradio', { name: 'العربية' }).click();
    await waitFor(async () => (await page.evaluate(() => document.documentElement.lang)) === 'ar', { what: 'the page to turn Arabic' });
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.documentElement.dir), 'rtl');
    assert.equal(await page.evaluate(() => localStorage.getItem('language')), 'ar');
    assert.equal(await page.title(), 'لوحة المعلومات | Quelt Desk');
    const layout = await page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth }));
    assert.ok(layout.scroll <= layout.client, `no sideways overflow (${layout.scroll} > ${layout.client})`);
    assert.deepEqual(await page.evaluate(englishLeft), []);
    // The choice outlives a reload.
    await page.reload();
    await page.locator('#overview-title').waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'ar');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a long hostile subject keeps every row of the recent tickets one height and runs no script', async () => {
  const { context, page, errors } = await signedInDashboard({ viewport: { width: 1024, height: 700 } });
  try {
    const client = await pageClient(page);
    const hostile = `🔥🧯 <script>window.__owned = 1</script> عطل في الطابعة ${'x'.repeat(120)} ${'سطر طويل '.repeat(12)}`.slice(0, 300);
    await client.ok('POST', '/api/tickets', { body: { title: hostile, priority: 3 } });
    await page.getByRole('button', { name: 'Refresh' }).click();
    const table = page.getByRole('table', { name: 'Recent tickets' });
    await table.getByText('عطل في الطابعة', { exact: false }).first().waitFor();
    const heights = await table.locator('tbody tr').evaluateAll((rows) => rows.map((r) => Math.round(r.getBoundingClientRect().height)));
    assert.ok(heights.length > 1);
    assert.equal(new Set(heights).size, 1, `rows of one height: ${heights}`);
    const chips = await table.locator('.q-chip').evaluateAll((all) => all.map((c) => c.getBoundingClientRect().height));
    assert.equal(new Set(chips.map(Math.round)).size, 1, 'chips on one line');
    assert.equal(await page.evaluate(() => window.__owned), undefined);
    const layout = await page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth }));
    assert.ok(layout.scroll <= layout.client, 'no sideways overflow');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the frame stays put: only the content scrolls', async () => {
  const { context, page } = await signedInDashboard({ viewport: { width: 1024, height: 600 } });
  try {
    const account = page.getByRole('button', { name: /^Account:/ });
    const before = await account.boundingBox();
    await page.locator('#frame-content').evaluate((main) => main.scrollTo(0, main.scrollHeight));
    await page.mouse.wheel(0, 2000);
    const after = await account.boundingBox();
    assert.deepEqual(after, before, 'the account menu did not move');
    assert.ok(after.y + after.height <= 600, 'the account menu is on screen');
    assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), 0);
    assert.ok((await page.locator('#frame-content').evaluate((main) => main.scrollTop)) > 0);
  } finally {
    await context.close();
  }
});

test('with the service stopped the banner shows within 2 s; once it is back the figures refresh by themselves', async () => {
  const { context, page, errors } = await signedInDashboard();
  try {
    const client = await pageClient(page);
    const before = await shownTotal(page);
    await waitFor(async () => (await page.evaluate(() => document.documentElement.dataset.ticketHub)) === 'open', { what: 'the hub to open' });
    const port = new URL(server.url).port;
    await server.stop({ keepData: true });
    const stopped = Date.now();
    await page.getByTestId('offline-banner').waitFor({ timeout: 2000 });
    assert.ok(Date.now() - stopped <= 2000);
    assert.match(await page.getByTestId('offline-banner').innerText(), /Offline — reconnecting…/);
    assert.equal(await shownTotal(page), before, 'the last figures stay on screen');

    server = world.server = await startServer({ dataDir: server.dataDir, flags: ['--web-origin', ui.url, '--listen', `127.0.0.1:${port}`],
      env: { QUELT_SERVER_DEMO_PASSWORD: server.demoPassword }, name: 'quelt-server (restarted)' });
    await client.ok('POST', '/api/tickets', { body: { title: 'Made while the window was offline', priority: 1 } });
    const expected = (await client.ok('GET', '/api/dashboard')).stats.total;
    assert.equal(expected, before + 1);
    await page.getByTestId('offline-banner').waitFor({ state: 'detached', timeout: 10000 });
    await waitFor(async () => (await shownTotal(page)) === expected, { what: 'the total to refresh without a click', timeout: 10000 });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('switching from demo to northwind never shows a demo figure, not even for a frame', async () => {
  const { context, page, errors } = await signedInDashboard({ login: 'agent2@demo.test' });
  try {
    const demo = await overview(page).innerText();
    const demoTotal = await shownTotal(page);
    const recent = await page.getByRole('table', { name: 'Recent tickets' }).locator('tbody tr').first().innerText();
    // Every change of the content is written down with the address it was shown under.
    await page.evaluate(() => {
      window.__seen = [];
      const note = () => {
        const content = document.getElementById('frame-content');
        const tile = document.querySelector('[data-testid="overview-tiles"] a');
        window.__seen.push({ path: location.pathname, text: content ? content.innerText : '', total: tile ? tile.innerText : null });
      };
      new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await page.getByRole('button', { name: 'Workspace: Demo Support' }).click();
    await page.getByRole('menuitemradio', { name: /Northwind Traders/ }).click();
    await page.waitForURL(`${ui.url}/northwind/dashboard`);
    await page.getByRole('button', { name: 'Workspace: Northwind Traders' }).waitFor();
    await waitFor(async () => (await shownTotal(page)) === 0, { what: "northwind's own total" });
    const seen = await page.evaluate(() => window.__seen);
    const underNorthwind = seen.filter((s) => s.path.startsWith('/northwind'));
    assert.ok(underNorthwind.length > 0, 'the content changed under the northwind address');
    const firstRecent = recent.split('\t').find((cell) => cell.trim().length > 8)?.trim();
    for (const { text, total } of underNorthwind) {
      assert.ok(!text.includes(demo), 'the demo overview is never shown for northwind');
      if (total !== null) assert.notEqual(Number(total.replace(/\D+/g, '')), demoTotal, `a demo total under northwind: ${total}`);
      if (firstRecent) assert.ok(!text.includes(firstRecent), `a demo ticket (${firstRecent}) is never listed for northwind`);
    }
    assert.notEqual(demoTotal, 0);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
