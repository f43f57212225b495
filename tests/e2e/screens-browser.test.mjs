// Every built screen of a workspace in a plain browser against the real service: no serious or
// critical accessibility violation in light or dark, and in Arabic no sideways overflow and no
// English left outside what people typed.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { signInThroughPages, startBrowserWorld } from '../lib/browser.mjs';
import { clientFor } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const require = createRequire(import.meta.url);
const axeSource = await readFile(require.resolve('axe-core/axe.min.js'), 'utf8');

let world;
let session;
const ids = {};

before(async () => {
  world = await startBrowserWorld();
  const context = await world.browser.newContext();
  const page = await context.newPage();
  await signInThroughPages(page, { uiUrl: world.ui.url, serverUrl: world.server.url, login: 'admin@demo.test', password: world.server.demoPassword });
  await page.waitForURL(`${world.ui.url}/demo/dashboard`);
  const token = await page.evaluate(() => localStorage.getItem('access_token'));
  const demo = JSON.parse(await page.evaluate(() => localStorage.getItem('demo_organization')));
  const client = clientFor(world.server.url, token, demo.id);
  ids.ticket = (await client.ok('GET', '/api/tickets', { query: { limit: '1' } })).items[0].id;
  ids.contact = (await client.ok('GET', '/api/contacts', { query: { types: '0', limit: '1' } })).items[0].id;
  ids.organization = (await client.ok('GET', '/api/contacts', { query: { types: '1', limit: '1' } })).items[0].id;
  session = await context.storageState();
  await context.close();
});

after(() => world?.stop());

// The screens other than the dashboard (which the foundation suite covers), by address.
const SCREENS = [
  { name: 'inbox', path: () => '/demo/tickets', heading: 'Tickets' },
  { name: 'ticket detail', path: () => `/demo/tickets/${ids.ticket}` },
  { name: 'board', path: () => '/demo/tickets-v2', heading: 'Tickets V2' },
  { name: 'contacts', path: () => '/demo/contacts' },
  { name: 'contact page', path: () => `/demo/contacts/view?id=${ids.contact}` },
  { name: 'organizations', path: () => '/demo/organizations' },
  { name: 'organization page', path: () => `/demo/organizations/view?id=${ids.organization}` },
  { name: 'new ticket', path: () => '/demo/tickets/create' },
  { name: 'ticket statuses', path: () => '/demo/ticket-status' },
  { name: 'SLA policies', path: () => '/demo/sla-policies' },
  { name: 'saved replies', path: () => '/demo/settings/saved-replies' },
  { name: 'attributes', path: () => '/demo/settings/attribute' },
  { name: 'contact fields', path: () => '/demo/settings/contact/custom-fields' },
  { name: 'workspace profile', path: () => '/demo/settings/organization/profile' },
  { name: 'WhatsApp settings', path: () => '/demo/settings/whatsapp' },
  { name: 'storage', path: () => '/demo/storage' },
  { name: 'new contact', path: () => '/demo/contacts/new' },
  { name: 'API integration', path: () => '/demo/settings/api-integration' },
  { name: 'insights', path: () => '/demo/insights' },
  { name: 'insights: agents', path: () => '/demo/insights', tab: 1 },
  { name: 'insights: participants', path: () => '/demo/insights', tab: 3 },
  { name: 'insights: SLA', path: () => '/demo/insights', tab: 4 },
  { name: 'ticket report', path: () => '/demo/reports/ticket' },
  { name: 'agent performance', path: () => '/demo/reports/agents' },
  { name: 'participant report', path: () => '/demo/reports/participants' },
  { name: 'profile', path: () => '/demo/profile' },
  { name: 'edit profile', path: () => '/demo/profile/edit-profile' },
  { name: 'change avatar', path: () => '/demo/profile/change-avatar' },
  { name: 'change password', path: () => '/demo/profile/change-password' },
  { name: 'delete account', path: () => '/demo/profile/delete-account' },
  { name: 'language preference', path: () => '/demo/profile/language' },
  { name: 'notification preferences', path: () => '/demo/profile/notifications' },
  { name: 'settings menu', path: () => '/demo/account' },
  { name: 'help and support', path: () => '/demo/help-support' },
  { name: 'contact us', path: () => '/demo/contact-us' },
  // Pages for people without an account or a confirmed address, opened signed out.
  { name: 'sign-up', path: () => '/signup', signedOut: true },
  { name: 'one-time code', path: () => '/otp?email=new%40example.test', signedOut: true },
  { name: 'forgotten password', path: () => '/forgot-password', signedOut: true },
  { name: 'password reset', path: () => '/reset-password?email=new%40example.test&user_id=1', signedOut: true },
  { name: 'public contact', path: () => '/contact', signedOut: true },
  { name: 'new workspace', path: () => '/organization/create', outside: true },
];

// The screen has arrived: text in the content, nothing visible still loading, and the same text
// twice in a row.
async function settled(page, root) {
  let last = null;
  await waitFor(async () => {
    const state = await page.evaluate((root) => {
      const content = document.querySelector(root);
      if (!content || !content.innerText.trim()) return null;
      const loading = content.querySelectorAll('[aria-busy="true"], .mantine-Loader-root, .mantine-Skeleton-root');
      if ([...loading].some((element) => element.getClientRects().length > 0)) return null;
      return content.innerText;
    }, root);
    const same = state !== null && state === last;
    last = state;
    return same;
  }, { interval: 300, what: 'the screen to settle' });
}

async function open(page, screen) {
  await page.goto(`${world.ui.url}${screen.path()}`);
  await settled(page, screen.signedOut || screen.outside ? '#root' : '#frame-content');
  if (screen.tab !== undefined) {
    await page.getByRole('tab').nth(screen.tab).click();
    await settled(page, '#frame-content');
  }
}

async function seriousViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
}

// Latin words left outside user text (in <bdi> or dir="auto"), keyboard hints, code, placeholders and
// names of products and file formats.
function englishLeft() {
  const allowed = new Set(['Quelt', 'Desk', 'Ctrl', 'Esc', 'TKT', 'CUS', 'WhatsApp', 'Meta', 'Graph', 'API', 'PNG', 'JPEG', 'JPG', 'WebP', 'GIF', 'OAuth']);
  const words = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!element || element.closest('bdi, [dir="auto"], kbd, code, script, style, [aria-hidden="true"], [hidden], [dir="ltr"]')) continue;
    if (element.closest('[lang]:not(html)')) continue;
    if (element.getClientRects().length === 0) continue;
    // {customer_name} and the like are placeholders a person types as they are.
    for (const word of node.textContent.replace(/\{[^}]*\}/g, '').match(/[A-Za-z]{2,}/g) ?? []) {
      if (!allowed.has(word)) words.push(`${word} (${element.tagName.toLowerCase()}.${element.className})`);
    }
  }
  return [...new Set(words)];
}

describe('every workspace screen', () => {
  for (const screen of SCREENS) {
    test(`${screen.name}: no serious violation in light and dark; in Arabic no overflow and no English`, async () => {
      const context = await world.browser.newContext({ storageState: screen.signedOut ? undefined : session, viewport: { width: 1024, height: 700 }, bypassCSP: true });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      try {
        await page.emulateMedia({ colorScheme: 'light' });
        await open(page, screen);
        // Colours change at once when the scheme does, so none is measured halfway.
        await page.addStyleTag({ content: '*, *::before, *::after { transition: none !important; animation: none !important; }' });
        for (const colorScheme of ['light', 'dark']) {
          // The theme follows the desktop's scheme as it changes; no reload needed.
          await page.emulateMedia({ colorScheme });
          await waitFor(() => page.evaluate((scheme) => document.documentElement.dataset.mantineColorScheme === scheme, colorScheme),
            { what: `the ${colorScheme} theme` });
          assert.deepEqual(await seriousViolations(page), [], `${screen.name} in ${colorScheme}`);
          if (screen.heading) {
            // One page heading names the screen, also where the layout shows none.
            assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('h1')].map((h) => h.textContent)), [screen.heading]);
          }
        }
        await page.evaluate(() => localStorage.setItem('language', 'ar'));
        await open(page, screen);
        assert.equal(await page.evaluate(() => document.documentElement.dir), 'rtl');
        const layout = await page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth }));
        assert.ok(layout.scroll <= layout.client, `no sideways overflow (${layout.scroll} > ${layout.client})`);
        assert.deepEqual(await page.evaluate(englishLeft), [], `${screen.name} in Arabic`);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});
