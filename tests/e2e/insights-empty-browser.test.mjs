// A workspace that has no tickets yet, in a plain browser against the real service: every insights tab
// and report says there is nothing for the period instead of drawing empty charts, and nothing fails.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { signInThroughPages, startBrowserWorld } from '../lib/browser.mjs';
import { APP_ID, getJson } from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';

const NICK = 'quiet-desk';
let world;
let page;
const errors = [];

before(async () => {
  world = await startBrowserWorld();
  const context = await world.browser.newContext({ viewport: { width: 1280, height: 800 } });
  page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await signInThroughPages(page, { uiUrl: world.ui.url, serverUrl: world.server.url, login: 'admin@demo.test', password: world.server.demoPassword });
  await page.waitForURL(`${world.ui.url}/demo/dashboard`);
  const token = await page.evaluate(() => localStorage.getItem('access_token'));
  const made = await getJson(world.server.url, '/api/organization/create', token, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      app_id: APP_ID, name: 'Quiet Desk', nick_name: NICK, email: 'help@quiet.test', phone_number: '5550100',
      address: { line1: '1 Main St', line2: '', city: 'Springfield', region: '', postal_code: '12345', country_id: '', attribute_id: '', latitude: '', longitude: '' },
    }),
  });
  assert.equal(made.status, 201, JSON.stringify(made.body));
  // The workspace record the switcher would keep when choosing it.
  const listed = (await getJson(world.server.url, `/api/organization/app/${APP_ID}`, token)).body.data;
  const record = listed.find((w) => w.nick_name === NICK);
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), [`${NICK}_organization`, JSON.stringify(record)]);
});

after(() => world?.stop());

// The content's text once it has stopped changing and nothing visible is loading.
async function settledText() {
  let last = null;
  return waitFor(async () => {
    const text = await page.evaluate(() => {
      const content = document.getElementById('frame-content');
      const loading = content?.querySelectorAll('[aria-busy="true"], .mantine-Loader-root, .mantine-Skeleton-root') ?? [];
      if (!content?.innerText.trim() || [...loading].some((e) => e.getClientRects().length > 0)) return null;
      return content.innerText;
    });
    const same = text !== null && text === last;
    last = text;
    return same && text;
  }, { interval: 300, what: 'the screen to settle' });
}

const charts = () => page.evaluate(() => document.querySelectorAll('#frame-content figure, #frame-content .recharts-wrapper').length);

test('insights: each tab shows its empty state and draws no chart', async () => {
  await page.goto(`${world.ui.url}/${NICK}/insights`);
  const cases = [
    { tab: 0, texts: ['No trend data available', 'No tickets found'] },
    { tab: 1, texts: ['No data available'] },
    { tab: 3, texts: ['No trend data available', 'No data yet'] },
    { tab: 4, texts: ['No breaches found! All tickets are within SLA limits'] },
  ];
  for (const { tab, texts } of cases) {
    await page.getByRole('tab').nth(tab).click();
    const text = await settledText();
    for (const wanted of texts) assert.ok(text.includes(wanted), `tab ${tab} says "${wanted}":\n${text}`);
    assert.equal(await charts(), 0, `tab ${tab} draws no chart`);
  }
  assert.deepEqual(errors, []);
});

test('reports: the ticket and participant reports say there is nothing, and nothing can be exported', async () => {
  await page.goto(`${world.ui.url}/${NICK}/reports/ticket`);
  assert.ok((await settledText()).includes('No tickets found for the selected filters.'));
  assert.equal(await page.getByRole('button', { name: /^Export/ }).isDisabled(), true, 'an empty view exports nothing');

  await page.goto(`${world.ui.url}/${NICK}/reports/participants`);
  assert.ok((await settledText()).includes('No participants found for this period.'));

  // The owner is the one agent, with nothing assigned.
  await page.goto(`${world.ui.url}/${NICK}/reports/agents`);
  await settledText();
  const assigned = await page.evaluate(() => [...document.querySelectorAll('#frame-content tbody tr')].map((row) => row.children[1]?.textContent));
  assert.deepEqual(assigned, ['0']);
  assert.deepEqual(errors, []);
});
