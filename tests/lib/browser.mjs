// The interface in a plain browser: ui/dist served on a loopback port, Debian's Chromium via playwright-core.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { APP_ID, getJson, signIn, startServer } from './server.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const UI_DIST = path.join(ROOT, 'ui', 'dist');
export const CHROMIUM = '/usr/bin/chromium';

const MEDIA_TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.jpg': 'image/jpeg', '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8', '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm',
};

// The same global the host injects before any page script, so the interface reads one config either way.
function withConfig(html, config) {
  const json = JSON.stringify(config).replace(/</g, '\\u003c');
  const script = `<script>window.__QUELT_CONFIG__ = ${json};</script>`;
  return html.includes('<head>') ? html.replace('<head>', `<head>${script}`) : script + html;
}

async function fileFor(dist, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return undefined;
  }
  if (decoded.includes('\0')) return undefined;
  const candidate = path.resolve(dist, `.${decoded}`);
  if (candidate !== dist && !candidate.startsWith(dist + path.sep)) return undefined;
  try {
    return (await stat(candidate)).isFile() ? candidate : undefined;
  } catch {
    return undefined;
  }
}

// Serves `dist`; every path that is not a file gets the entry document, like the host's scheme.
// `config` may be a function, read on each request, for a service that starts after this origin is known.
export async function serveUi({ dist = UI_DIST, config = {} } = {}) {
  const document = await readFile(path.join(dist, 'index.html'), 'utf8');
  const server = createServer(async (req, res) => {
    const { pathname } = new URL(req.url, 'http://localhost');
    const file = await fileFor(dist, pathname);
    if (!file || path.basename(file) === 'index.html') {
      res.writeHead(200, { 'content-type': MEDIA_TYPES['.html'], 'cache-control': 'no-store' });
      res.end(withConfig(document, typeof config === 'function' ? config() : config));
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'content-type': MEDIA_TYPES[path.extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    } catch (error) {
      res.writeHead(500, { 'content-type': 'text/plain' });
      res.end(String(error.message));
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const url = `http://127.0.0.1:${server.address().port}`;
  return {
    url,
    stop: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    }),
  };
}

// args: more Chromium switches (a benchmark's frame-rate switches).
export function launchBrowser({ args = [] } = {}) {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...args],
  });
}

// A second person's window: a fresh browser context signed in as `login` (the tokens put where the
// interface keeps them, no hosted page), opened at `path` of the served interface.
export async function openSignedInPage(browser, { uiUrl, server, login, nick = 'demo', path = `/${nick}/dashboard` }) {
  const tokens = await signIn(server.url, { login, password: server.demoPassword });
  const list = await getJson(server.url, `/api/organization/app/${APP_ID}`, tokens.access_token);
  const record = list.body.data.find((w) => w.nick_name === nick);
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${uiUrl}/`);
  await page.evaluate(([access, refresh, key, value]) => {
    localStorage.clear();
    localStorage.setItem('access_token', access);
    localStorage.setItem('refresh_token', refresh);
    localStorage.setItem(key, JSON.stringify(value));
  }, [tokens.access_token, tokens.refresh_token, `${nick}_organization`, record]);
  await page.goto(`${uiUrl}${path}`);
  return { page, context };
}

// Fills the service's hosted sign-in form on the page already showing it.
export async function fillHostedSignIn(page, { login, password }) {
  await page.getByLabel('Email or username').fill(login);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Sign in' }).click();
}

// The plain-browser sign-in from the interface's `loginPath` at `uiUrl`, through the hosted form of
// `serverUrl`, back to the interface past /auth/callback. Resolves with the authorize URL used.
export async function signInThroughPages(page, { uiUrl, serverUrl, login, password, loginPath = '/login' }) {
  // The sign-in page replaces itself with the hosted page, perhaps before its own load event.
  await page.goto(`${uiUrl}${loginPath}`, { waitUntil: 'commit' });
  await page.waitForURL((url) => url.origin === serverUrl && url.pathname === '/oauth/authorize');
  const authorize = new URL(page.url());
  await fillHostedSignIn(page, { login, password });
  await page.waitForURL((url) => url.origin === uiUrl && url.pathname !== '/auth/callback');
  return authorize;
}

// Plays the desktop's browser on an authorize URL the host opened: signs in on the hosted page and
// returns the callback URL the service redirects to. The browser is never let near the app scheme:
// the form's answer is fetched without following it, and a stand-in page is shown instead.
export async function signInForApp(browser, authorizeUrl, { login, password, redirectPrefix }) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    let callback;
    await page.route((url) => url.pathname === '/oauth/authorize', async (route) => {
      if (route.request().method() !== 'POST') return route.continue();
      const response = await route.fetch({ maxRedirects: 0 });
      const location = response.headers().location ?? '';
      if (response.status() !== 302 || !location.startsWith(redirectPrefix)) return route.fulfill({ response });
      callback = location;
      return route.fulfill({ status: 200, contentType: 'text/html', body: '<p data-returned>Return to the app</p>' });
    });
    await page.goto(authorizeUrl);
    await fillHostedSignIn(page, { login, password });
    await page.locator('[data-returned], [role=alert]').first().waitFor();
    if (!callback) throw new Error(`the hosted sign-in did not redirect to the app: ${await page.innerText('body')}`);
    return callback;
  } finally {
    await context.close();
  }
}

// One suite's world: the interface served, the demo service it signs in to (allowing that origin) and
// a browser. `world.server` may be replaced (a restarted service); the interface follows it, and
// `stop()` ends whatever is running.
export async function startBrowserWorld({ flags = [] } = {}) {
  const world = {
    async stop() {
      await world.browser?.close();
      await world.server?.stop();
      await world.ui?.stop();
    },
  };
  try {
    world.ui = await serveUi({ config: () => ({ authUrl: world.server.url, appId: APP_ID }) });
    world.server = await startServer({ flags: ['--web-origin', world.ui.url, ...flags] });
    world.browser = await launchBrowser();
  } catch (error) {
    await world.stop();
    throw error;
  }
  return world;
}
