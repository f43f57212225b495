// Sign-in as a desktop user meets it: the real host opens the service's sign-in page in the default
// browser (played here by Chromium), the service redirects to the app's deep link, and the desktop
// launches the program a second time with it; the running window completes the sign-in.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, test } from 'node:test';
import { launchBrowser, signInForApp } from '../lib/browser.mjs';
import { APP_ID, APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { describeExit } from '../lib/process.mjs';
import { DEEP_LINK_REDIRECT, getJson, refresh, startServer } from '../lib/server.mjs';
import { busNameOwnerPid } from '../lib/session-bus.mjs';
import { recordOpenedUrls } from '../lib/url-recorder.mjs';
import { DEMO_ADMIN as ADMIN, isOwnerRail, REFUSED_CALLBACKS } from '../lib/sign-in-cases.mjs';
import { waitFor } from '../lib/wait.mjs';

const DEEP_LINK_EVENT = 'deep-link://new-url';
const WAITING = 'Finish signing in in your browser';

let server;
let env;
let desk;
let opener;
let browser;
let callback;
let sentinels = 0;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  server = await startServer();
  env = await DeskEnvironment.start({ env: { QUELT_AUTH_URL: server.url } });
  opener = await recordOpenedUrls(env);
  browser = await launchBrowser();
  desk = await env.startDesk();
  await desk.record(DEEP_LINK_EVENT);
});

after(async () => {
  await browser?.close();
  await env?.stop();
  await server?.stop();
});

const shown = () => desk.session.execute(`
  return {
    path: location.pathname,
    heading: document.querySelector('h1')?.textContent ?? null,
    alert: document.querySelector('[role=alert]')?.textContent ?? null,
  };`);

async function waitForPage(expected, what) {
  return waitFor(async () => {
    const now = await shown();
    return Object.entries(expected).every(([key, value]) => now[key] === value) && now;
  }, { what });
}

// A real click, so the page sees the gesture a person makes.
async function press(xpath) {
  const element = await waitFor(() => desk.session.findElementByXPath(xpath), { what: `the control ${xpath}` });
  await desk.session.click(element);
}

const storage = (key) => desk.session.execute('return localStorage.getItem(arguments[0])', [key]);
const flowKeys = () => desk.session.execute(
  'return Object.keys(localStorage).filter((k) => k.startsWith("oauth:flow:"))');

// As the desktop does with a link it was asked to open: the program again, the URL its only argument.
async function launchWith(url) {
  const launch = env.launch([url], { name: `second launch ${url.slice(0, 60)}` });
  const exit = await launch.waitForExit(20000);
  assert.equal(exit.code, 0, `${describeExit(exit)}\n${launch.describe()}`);
}

// Hand-offs reach the page in order, so once this harmless link has arrived every earlier one has
// been handed to the interface's own listener (registered before ours).
async function sentinel() {
  const url = `io.quelt.queltdesk://sentinel/${++sentinels}`;
  await launchWith(url);
  await waitFor(async () => ((await desk.recorded(DEEP_LINK_EVENT)) ?? []).some((p) => p.includes(url)),
    { what: `the deep link ${url} to reach the page` });
}

async function startSignIn() {
  const before = opener.urls().length;
  await press('//button[normalize-space()="Sign In"]');
  await waitForPage({ path: '/login', heading: WAITING }, 'the sign-in page to wait for the browser');
  await waitFor(() => opener.urls().length > before, { what: 'the default browser to be asked for the sign-in page' });
  const opened = opener.urls().slice(before);
  assert.equal(opened.length, 1, `one sign-in opens one browser page: ${opened.join(' ')}`);
  return opened[0];
}

test('signing in through the system browser lands the window on the demo dashboard with the rail', check(async () => {
  await waitForPage({ path: '/' }, 'the entry page');
  const authorize = new URL(await startSignIn());

  assert.equal(`${authorize.origin}${authorize.pathname}`, `${server.url}/oauth/authorize`);
  assert.match(authorize.search, /[?&]scope=openid\+profile(&|$)/, 'the scope is form-encoded');
  const query = Object.fromEntries(authorize.searchParams);
  assert.deepEqual({ ...query, state: '', code_challenge: '' }, {
    response_type: 'code', client_id: 'queltesk-front', redirect_uri: DEEP_LINK_REDIRECT, scope: 'openid profile',
    code_challenge_method: 'S256', state: '', code_challenge: '',
  });
  assert.match(query.state, /^[A-Za-z0-9_-]{32}$/);
  assert.deepEqual(await flowKeys(), [`oauth:flow:${query.state}`], 'the host keeps exactly one pending sign-in');
  const pending = JSON.parse(await storage(`oauth:flow:${query.state}`));
  assert.match(pending.verifier, /^[A-Za-z0-9_-]{43}$/);
  assert.equal(createHash('sha256').update(pending.verifier).digest('base64url'), query.code_challenge,
    'the challenge the service gets is the digest of the verifier kept for the exchange');
  assert.equal(pending.next, null);

  callback = await signInForApp(browser, authorize.href, { login: ADMIN, password: server.demoPassword, redirectPrefix: DEEP_LINK_REDIRECT });
  const answer = new URL(callback);
  assert.equal(answer.searchParams.get('state'), query.state);
  assert.ok(answer.searchParams.get('code'));

  await launchWith(callback);
  await waitForPage({ path: '/demo/dashboard' }, 'the dashboard of the demo workspace');
  await desk.waitForVisibility(true, 'the hand-off to bring the window forward', { focused: true });
  const frame = await waitFor(async () => {
    const seen = await desk.session.execute(`
      const rail = document.querySelector('nav[aria-label="Main"]');
      const label = (a) => [...a.children].filter((c) => c.getAttribute('aria-hidden') !== 'true')
        .map((c) => c.textContent).join('').trim();
      return rail?.dataset.permissions === 'ready' && {
        entries: [...rail.querySelectorAll('a')].map(label),
        current: [...rail.querySelectorAll('a[aria-current=page]')].map(label),
        account: document.querySelector('button[aria-label^="Account:"]')?.getAttribute('aria-label') ?? null,
        title: document.title,
      };`);
    // The gated entries join once the permission answer is in.
    return seen;
  }, { what: 'the rail with every entry an owner may see' });
  assert.ok(isOwnerRail(frame.entries), `an owner's rail: ${frame.entries}`);
  assert.deepEqual({ ...frame, entries: undefined }, { entries: undefined, current: ['Dashboard'], account: 'Account: Ada Admin', title: 'Dashboard | Quelt Desk' });

  assert.deepEqual(await flowKeys(), [], 'the pending sign-in was used up');
  assert.equal(JSON.parse(await storage('organization')).nick_name, 'demo');
  assert.equal(JSON.parse(await storage('demo_organization')).nick_name, 'demo');
  const { id, ...user } = JSON.parse(await storage('user'));
  assert.ok(id);
  assert.deepEqual(user, { first_name: 'Ada', last_name: 'Admin', username: 'admin', email: ADMIN });
  const me = await getJson(server.url, '/api/auth/user', await storage('access_token'));
  assert.equal(me.status, 200, 'the stored access token is the service\'s own');
  assert.equal((me.body.data ?? me.body).email, ADMIN);
}));

test('the same callback handed over again changes nothing', check(async () => {
  assert.ok(callback, 'needs the sign-in above');
  // The dashboard's greeting arrives after its route: take the picture once the page is whole.
  const page = await waitFor(async () => { const now = await shown(); return now.heading !== null && now; }, { what: 'the dashboard heading' });
  const before = { page, access: await storage('access_token'), refresh: await storage('refresh_token') };
  // Any completion would read a pending record and call the token endpoint.
  await desk.session.execute(`
    window.__attempts = [];
    const getItem = Storage.prototype.getItem;
    Storage.prototype.getItem = function (key) {
      if (String(key).startsWith('oauth:flow:')) window.__attempts.push('read ' + key);
      return getItem.call(this, key);
    };
    const fetch = window.fetch;
    window.fetch = function (input, init) {
      window.__attempts.push('fetch ' + String(input instanceof Request ? input.url : input));
      return fetch.call(this, input, init);
    };`);
  await launchWith(callback);
  await sentinel();
  const attempts = await desk.session.execute('return window.__attempts');
  assert.deepEqual(attempts.filter((a) => /oauth/.test(a)), []);
  assert.deepEqual({ page: await shown(), access: await storage('access_token'), refresh: await storage('refresh_token') }, before);
}));

test('signing out returns to the entry page and the service refuses the old refresh token', check(async () => {
  const oldRefresh = await storage('refresh_token');
  assert.ok(oldRefresh, 'needs the sign-in above');
  await desk.session.execute(`
    window.__logout = null;
    const fetch = window.fetch;
    window.fetch = function (input, init) {
      const sent = fetch.call(this, input, init);
      if (String(input).endsWith('/oauth/logout')) {
        sent.then((r) => { window.__logout = { status: r.status }; }, (e) => { window.__logout = { error: String(e) }; });
      }
      return sent;
    };`);
  await press('//button[starts-with(@aria-label, "Account:")]');
  await press('//*[@role="menuitem" and normalize-space()="Log out"]');
  await waitForPage({ path: '/' }, 'the entry page');
  await waitFor(() => desk.session.findElementByXPath('//button[normalize-space()="Sign In"]'),
    { what: 'the entry page to offer signing in again' });
  assert.deepEqual(await desk.session.execute(
    'return ["access_token", "refresh_token", "user"].map((k) => localStorage.getItem(k))'), [null, null, null]);
  const logout = await waitFor(() => desk.session.execute('return window.__logout'), { what: 'the logout to be answered' });
  assert.equal(logout.error, undefined, `the logout reached the service: ${JSON.stringify(logout)}`);
  // One refresh, only after the logout was answered: a refusal here cannot be a rotation's doing.
  assert.equal((await refresh(server.url, oldRefresh)).status, 401);
}));

test('a failed or unusable callback leaves the window on the sign-in page with the reason', check(async () => {
  for (const c of REFUSED_CALLBACKS) {
    await desk.session.navigate(`${APP_ORIGIN}/`);
    await startSignIn();
    const [pending] = await flowKeys();
    await launchWith(`${DEEP_LINK_REDIRECT}?${c.query}`);
    const page = await waitForPage({ path: '/login', alert: c.text }, `the sign-in page to say why (${c.name})`);
    assert.equal(page.heading, "Sign-in didn't finish", c.name);
    assert.deepEqual(await flowKeys(), [pending], `${c.name}: the sign-in that is waiting is still the one pending`);
  }
}));

test('a callback that starts the program completes the sign-in begun before it was closed', check(async () => {
  await desk.session.navigate(`${APP_ORIGIN}/`);
  const authorize = await startSignIn();
  await desk.session.delete();
  await waitFor(async () => (await busNameOwnerPid(env.busAddress, APP_ID)) === undefined,
    { what: 'the program to have ended' });

  const link = await signInForApp(browser, authorize, { login: ADMIN, password: server.demoPassword, redirectPrefix: DEEP_LINK_REDIRECT });
  desk = await env.startDesk({ args: ['--automation', link] });
  await waitForPage({ path: '/demo/dashboard' }, 'the program started by the link to open the dashboard');
  assert.deepEqual(await flowKeys(), []);
  const me = await getJson(server.url, '/api/auth/user', await storage('access_token'));
  assert.equal((me.body.data ?? me.body).email, ADMIN);
}));
