import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, serveUi } from '../lib/browser.mjs';

let ui;
let browser;

before(async () => {
  ui = await serveUi({ config: { authUrl: 'http://127.0.0.1:9', appId: 'browser-test' } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await ui?.stop();
});

test('in a plain browser the entry page renders without the host bridge, and says so', async () => {
  const page = await browser.newPage();
  await page.goto(ui.url);
  await page.getByText('Quelt Desk').first().waitFor();
  assert.equal(await page.getByTestId('host-version').textContent(), 'Running in the browser');
  assert.equal(await page.evaluate(() => typeof window.__QUELT__), 'undefined');
  await page.close();
});

test('a path that is not a file gets the entry document with the config injected before the scripts', async () => {
  const page = await browser.newPage();
  const response = await page.goto(`${ui.url}/demo/tickets/42?tab=chat`);
  assert.equal(response.status(), 200);
  const html = await response.text();
  assert.ok(html.indexOf('__QUELT_CONFIG__') < html.indexOf('<script type="module"'), html);
  await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0);
  assert.deepEqual(await page.evaluate(() => window.__QUELT_CONFIG__), { authUrl: 'http://127.0.0.1:9', appId: 'browser-test' });
  await page.close();
});
