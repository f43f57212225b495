// Sign-in in a plain browser: the interface (ui/dist) on its own origin, the real service allowing
// that origin, the hosted sign-in page, and the /auth/callback page completing the sign-in.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';
import { fillHostedSignIn, launchBrowser, serveUi, signInThroughPages } from '../lib/browser.mjs';
import { APP_ID, refresh, startServer } from '../lib/server.mjs';
import { DEMO_ADMIN as ADMIN, isOwnerRail, REFUSED_CALLBACKS } from '../lib/sign-in-cases.mjs';
import { waitFor } from '../lib/wait.mjs';


let ui;
let server;
let browser;
let context;
const failures = [];

before(async () => {
  ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startServer({ flags: ['--web-origin', ui.url] });
  browser = await launchBrowser();
});

afterEach(async () => {
  await context?.close();
  context = undefined;
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await ui?.stop();
});

// A fresh profile per test; page errors fail the test that caused them.
async function newPage() {
  context = await browser.newContext();
  const page = await context.newPage();
  page.on('pageerror', (error) => failures.push(error.message));
  return page;
}

function withPage(body) {
  return async () => {
    failures.length = 0;
    const page = await newPage();
    try {
      await body(page);
    } catch (error) {
      error.message += `\n(at ${page.url()})\n${(await page.innerText('body').catch(() => '')).slice(0, 800)}`;
      throw error;
    }
    assert.deepEqual(failures, [], 'no uncaught page errors');
  };
}

const pathOf = (page) => { const u = new URL(page.url()); return u.pathname + u.search; };

async function railEntries(page) {
  const nav = page.getByRole('navigation', { name: 'Main' });
  // The gated entries join once the permission answer is in.
  await waitFor(async () => (await nav.getAttribute('data-permissions')) === 'ready', { what: 'the permission answer in the rail' });
  const links = nav.getByRole('link');
  return links.evaluateAll((all) => all.map((a) => [...a.children]
    .filter((c) => c.getAttribute('aria-hidden') !== 'true').map((c) => c.textContent).join('').trim()));
}

const signIn = (page, loginPath) => signInThroughPages(page,
  { uiUrl: ui.url, serverUrl: server.url, login: ADMIN, password: server.demoPassword, loginPath });

test('signing in from the entry page goes through the hosted page and lands on the demo dashboard', withPage(async (page) => {
  await page.goto(ui.url);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.waitForURL((url) => url.origin === server.url && url.pathname === '/oauth/authorize');
  const query = Object.fromEntries(new URL(page.url()).searchParams);
  assert.equal(query.redirect_uri, `${ui.url}/auth/callback`);
  assert.equal(query.client_id, 'queltesk-front');
  assert.equal(query.code_challenge_method, 'S256');

  let callback;
  page.on('request', (request) => {
    if (request.isNavigationRequest() && request.url().startsWith(`${ui.url}/auth/callback?`)) callback = request.url();
  });
  await fillHostedSignIn(page, { login: ADMIN, password: server.demoPassword });
  await page.waitForURL(`${ui.url}/demo/dashboard`);
  const rail = await railEntries(page);
  assert.ok(isOwnerRail(rail), `an owner's rail: ${rail}`);
  assert.equal(await page.title(), 'Dashboard | Quelt Desk');
  await page.getByRole('button', { name: 'Account: Ada Admin' }).waitFor();
  assert.equal(new URL(callback).searchParams.get('state'), query.state);
  assert.deepEqual(await page.evaluate(() => ({
    pending: Object.keys(sessionStorage).filter((k) => k.startsWith('oauth:flow:')),
    hostStore: Object.keys(localStorage).filter((k) => k.startsWith('oauth:flow:')),
    workspace: JSON.parse(localStorage.getItem('organization') ?? 'null')?.nick_name,
  })), { pending: [], hostStore: [], workspace: 'demo' }, 'the tab\'s pending sign-in was used up; the workspace is stored');

  // The same callback again (history, a reload) finds its sign-in already used.
  await page.goto(callback);
  await page.getByRole('heading', { name: 'Sign-in failed' }).waitFor();
  await page.getByText('Login state expired or unknown — please try again').waitFor();
  assert.equal(await page.getByRole('link', { name: 'Try again' }).getAttribute('href'), '/login');
}));

test('signing out returns to the entry page and the service refuses the old refresh token', withPage(async (page) => {
  await signIn(page);
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  const oldRefresh = await page.evaluate(() => localStorage.getItem('refresh_token'));
  assert.ok(oldRefresh);
  const logout = page.waitForResponse((r) => r.url() === `${server.url}/oauth/logout` && r.request().method() === 'POST');
  await page.getByRole('button', { name: /^Account:/ }).click();
  await page.getByRole('menuitem', { name: 'Log out' }).click();
  await page.waitForURL(`${ui.url}/`);
  await page.getByRole('button', { name: 'Sign In' }).waitFor();
  assert.deepEqual(await page.evaluate(() => ['access_token', 'refresh_token', 'user'].map((k) => localStorage.getItem(k))),
    [null, null, null]);
  const sent = new URLSearchParams((await logout).request().postData() ?? '');
  assert.equal(sent.get('refresh_token'), oldRefresh);
  // Asked once, after the logout was answered: a refusal cannot be a rotation's doing.
  assert.equal((await refresh(server.url, oldRefresh)).status, 401);
}));

test('a failed or incomplete callback shows why, with a way to try again', withPage(async (page) => {
  for (const c of REFUSED_CALLBACKS) {
    await page.goto(`${ui.url}/auth/callback?${c.query}`);
    await page.getByRole('heading', { name: 'Sign-in failed' }).waitFor();
    assert.equal(await page.getByText(c.text, { exact: true }).count(), 1, c.name);
    assert.equal(pathOf(page), `/auth/callback?${c.query}`, `${c.name}: no navigation`);
  }
  await page.getByRole('link', { name: 'Try again' }).click();
  await page.waitForURL((url) => url.origin === server.url && url.pathname === '/oauth/authorize');
}));

test('a next path on this site is followed after sign-in; any other is ignored', withPage(async (page) => {
  const cases = [
    { next: '/demo/dashboard?from=next', lands: '/demo/dashboard?from=next' },
    { next: '//elsewhere.example/demo/tickets', lands: '/demo/dashboard' },
    { next: 'https://elsewhere.example/demo/tickets', lands: '/demo/dashboard' },
  ];
  for (const c of cases) {
    // Signed out, and no service session that would skip the form.
    await page.goto(ui.url);
    await page.evaluate(() => localStorage.clear());
    await context.clearCookies();
    await signIn(page, `/login?next=${encodeURIComponent(c.next)}`);
    await waitFor(() => pathOf(page) === c.lands, { what: `${c.next} to land on ${c.lands}, at ${pathOf(page)}` });
  }
}));
