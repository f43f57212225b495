import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, serveUi, UI_DIST } from '../lib/browser.mjs';
import { freePort } from '../lib/net.mjs';
import { startProcess } from '../lib/process.mjs';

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

test('the development server serves the same entry page, every module found', async () => {
  const uiDir = path.dirname(UI_DIST);
  const port = await freePort();
  const vite = startProcess(process.execPath, [path.join(uiDir, 'node_modules', 'vite', 'bin', 'vite.js'),
    '--port', String(port), '--strictPort', '--bypass-lock'],
    // CI=true turns colours on, and colour codes inside the printed address would hide it from the wait.
    { name: 'vite dev', cwd: uiDir, env: { ...process.env, NO_COLOR: '1' } });
  const page = await browser.newPage();
  try {
    await vite.waitForLine(new RegExp(`http://127\\.0\\.0\\.1:${port}/`), { timeout: 20000 });
    const missing = [];
    page.on('response', (r) => { if (r.status() >= 400) missing.push(`${r.status()} ${r.url()}`); });
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.getByRole('button', { name: 'Sign In' }).waitFor({ timeout: 15000 });
    assert.equal(await page.getByTestId('host-version').textContent(), 'Running in the browser');
    assert.deepEqual(missing, []);
  } catch (error) {
    error.message += `\n${vite.describe()}`;
    throw error;
  } finally {
    await page.close();
    await vite.stop();
  }
});
