// Sign-in to workspace frame, and what the first workspace route costs to load.
//  1. From the callback deep link arriving (the second launch) to the workspace frame painted (the
//     rail visible) in the real host, against reopening the same frame by a reload in the same run.
//  2. Script and style bytes the first workspace route loads, compressed as embedded (brotli 11)
//     and with gzip, against the whole bundle.
// Usage: node bench/signin/run.mjs [runs]   (QUELT_DESK_BIN, QUELT_SERVER_BIN as in tools/test)
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
process.env.QUELT_SERVER_BIN ??= path.join(ROOT, 'build', 'test', 'server', 'quelt-server');
const RUNS = Number(process.argv[2] ?? process.env.BENCH_RUNS ?? 5);

if (!process.env.DISPLAY) {
  const again = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1440x900x24', process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit' });
  process.exit(again.status ?? 1);
}

const { launchBrowser, serveUi, signInForApp, signInThroughPages, UI_DIST } = await import('../../tests/lib/browser.mjs');
const { APP_ORIGIN, DESK_BIN, DeskEnvironment } = await import('../../tests/lib/desk.mjs');
const { APP_ID, DEEP_LINK_REDIRECT, startServer } = await import('../../tests/lib/server.mjs');
const { recordOpenedUrls } = await import('../../tests/lib/url-recorder.mjs');
const { DEMO_ADMIN: ADMIN } = await import('../../tests/lib/sign-in-cases.mjs');
const { waitFor } = await import('../../tests/lib/wait.mjs');

for (const [what, file] of [['host', DESK_BIN], ['service', process.env.QUELT_SERVER_BIN]]) {
  if (!existsSync(file)) {
    console.error(`no ${what} binary at ${file}: build it (tools/build --test) or set QUELT_DESK_BIN / QUELT_SERVER_BIN`);
    process.exit(2);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const row = (label, value) => console.log(`  ${label.padEnd(38)} ${value}`);
const list = (values) => `[${values.map((v) => v.toFixed(0)).join(', ')}]`;

// In the page: the time (ms since the epoch) of the first frame painted with the rail in the DOM,
// and of the deep link `link` reaching the page, or of a click on the button named `click`.
const PROBE = `
  const [link, click, done] = arguments;
  const now = () => performance.timeOrigin + performance.now();
  const probe = window.__probe = { started: null, painted: null };
  const observer = new MutationObserver(() => {
    if (!document.querySelector('nav[aria-label="Main"] a')) return;
    observer.disconnect();
    requestAnimationFrame(() => { probe.painted = now(); });
  });
  observer.observe(document.body, { childList: true, subtree: true });
  if (click) {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === click);
    if (!button) { done('no button ' + click); return; }
    probe.started = now();
    button.click();
    done(true);
    return;
  }
  window.__QUELT__.listen('deep-link://new-url', (e) => {
    if (probe.started === null && JSON.stringify(e.payload).includes(link)) probe.started = now();
  }).then(() => done(true), (err) => done(String(err)));`;

async function probe(desk, { link = null, click = null }) {
  const ready = await desk.session.executeAsync(PROBE, [link, click]);
  if (ready !== true) throw new Error(`probe: ${ready}`);
}

const painted = (desk) => waitFor(
  () => desk.session.execute('return window.__probe && window.__probe.painted && window.__probe'),
  { what: 'the rail to be painted', timeout: 20000 });

async function until(desk, script, what) {
  await waitFor(() => desk.session.execute(script), { what, timeout: 20000 });
}

// Each run: sign in through the browser and the second launch; then, still signed in, enter the
// workspace from the entry page, which paints the same frame without the sign-in's own steps.
async function frameTimes(server) {
  const env = await DeskEnvironment.start({ env: { QUELT_AUTH_URL: server.url } });
  const browser = await launchBrowser();
  try {
    const opener = await recordOpenedUrls(env);
    const desk = await env.startDesk();
    const runs = [];
    for (let i = 0; i <= RUNS; i++) {
      await desk.session.execute('localStorage.clear()');
      const asked = opener.urls().length;
      await desk.session.navigate(`${APP_ORIGIN}/login`);
      await waitFor(() => opener.urls().length > asked, { what: 'the sign-in page to open the browser' });
      const callback = await signInForApp(browser, opener.urls().at(-1),
        { login: ADMIN, password: server.demoPassword, redirectPrefix: DEEP_LINK_REDIRECT });
      await probe(desk, { link: callback });
      const spawned = Date.now();
      const second = env.launch([callback], { name: 'second launch' });
      const signIn = await painted(desk);
      await second.waitForExit(20000);

      await desk.session.navigate(`${APP_ORIGIN}/`);
      await until(desk, 'return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Go to Dashboard")',
        'the entry page of a signed-in user');
      await probe(desk, { click: 'Go to Dashboard' });
      const entered = await painted(desk);
      if (i === 0) continue;  // warm-up: file caches and the service's first queries
      runs.push({
        handOff: signIn.started - spawned,
        completion: signIn.painted - signIn.started,
        total: signIn.painted - spawned,
        baseline: entered.painted - entered.started,
      });
    }
    return runs;
  } finally {
    await browser.close();
    await env.stop();
  }
}

const compressed = (bytes) => ({
  raw: bytes.length,
  brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }).length,
  gzip: gzipSync(bytes, { level: 9 }).length,
});

function sum(files) {
  const total = { files: files.length, raw: 0, brotli: 0, gzip: 0 };
  for (const file of files) {
    const size = compressed(readFileSync(path.join(UI_DIST, file)));
    for (const key of ['raw', 'brotli', 'gzip']) total[key] += size[key];
  }
  return total;
}

function bundleFiles(dir = UI_DIST, prefix = '') {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const name = path.posix.join(prefix, entry.name);
    if (entry.isDirectory()) return bundleFiles(path.join(dir, entry.name), name);
    return /\.(js|css)$/.test(entry.name) ? [name] : [];
  });
}

// The interface in Chromium, signed in; a fresh tab opens the dashboard and every script and style
// it fetches from the interface's origin is counted.
async function firstRouteFiles() {
  let server;
  const ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  const browser = await launchBrowser();
  try {
    server = await startServer({ flags: ['--web-origin', ui.url], name: 'quelt-server (bytes)' });
    const context = await browser.newContext();
    const page = await context.newPage();
    await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login: ADMIN, password: server.demoPassword });
    await page.close();

    const fresh = await context.newPage();
    const loaded = new Set();
    fresh.on('response', (response) => {
      const url = new URL(response.url());
      if (url.origin === ui.url && /\.(js|css)$/.test(url.pathname)) loaded.add(url.pathname.slice(1));
    });
    await fresh.goto(`${ui.url}/demo/dashboard`);
    await fresh.getByRole('navigation', { name: 'Main' }).getByRole('link').first().waitFor();
    await fresh.waitForLoadState('networkidle');
    if (new URL(fresh.url()).pathname !== '/demo/dashboard') throw new Error(`the dashboard moved to ${fresh.url()}`);
    return [...loaded].sort();
  } finally {
    await browser.close();
    await server?.stop();
    await ui.stop();
  }
}

const server = await startServer();
let runs;
try {
  runs = await frameTimes(server);
} finally {
  await server.stop();
}
const first = firstRouteFiles();
const whole = sum(bundleFiles());
const route = sum(await first);

const m = (key) => median(runs.map((r) => r[key]));
console.log(`callback deep link to workspace frame painted (rail visible), median of ${runs.length} runs (after one warm-up)`);
row('second launch to link in the page', `${m('handOff').toFixed(0)} ms  ${list(runs.map((r) => r.handOff))}`);
row('link in the page to rail painted', `${m('completion').toFixed(0)} ms  ${list(runs.map((r) => r.completion))}`);
row('second launch to rail painted', `${m('total').toFixed(0)} ms  ${list(runs.map((r) => r.total))}`);
row('baseline: entry page to rail painted', `${m('baseline').toFixed(0)} ms  ${list(runs.map((r) => r.baseline))}`);
row('ratio, link in page / baseline', (m('completion') / m('baseline')).toFixed(2));
row('ratio, second launch / baseline', (m('total') / m('baseline')).toFixed(2));
console.log('script and style bytes for the first workspace route (/demo/dashboard) against the whole bundle');
for (const key of ['raw', 'brotli', 'gzip']) {
  row(`${key === 'raw' ? 'uncompressed' : key}`, `${route[key]} of ${whole[key]} bytes`);
}
row('files', `${route.files} of ${whole.files}`);
row('ratio (brotli, as embedded)', `${(route.brotli / whole.brotli).toFixed(2)}  (goal < 0.33)`);
row('ratio (gzip)', (route.gzip / whole.gzip).toFixed(2));
