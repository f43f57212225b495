// The interface's bundle, built from the tree as it is: its brotli size, the three largest modules,
// the entry script's share of all scripts, and what the first workspace screen loads (JS and CSS,
// as a real browser fetches it for /demo/dashboard) against the whole bundle. Prints ratios.
// With a git revision as argument, that revision's interface is built and measured the same way in
// the same run, and the figures are also given against it.
// Usage: node bench/startup/bundle.mjs [baseline-revision]   (QUELT_SERVER_BIN as in tools/test)
import { execSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';
import { launchBrowser, serveUi, signInThroughPages } from '../../tests/lib/browser.mjs';
import { APP_ID, startServer } from '../../tests/lib/server.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const UI = path.resolve(HERE, '..', '..', 'ui');
const ASSETS = '_app/immutable';

function scratch() {
  const out = mkdtempSync(path.join(tmpdir(), 'quelt-bundle-'));
  process.on('exit', () => rmSync(out, { recursive: true, force: true }));
  return out;
}

// The interface of `revision` (its ui/ and the CMakeLists.txt its version comes from), sharing this
// tree's installed packages.
function checkout(revision) {
  const out = scratch();
  execSync(`git archive ${revision} ui CMakeLists.txt | tar -x -C ${out}`, { cwd: path.dirname(UI), stdio: ['ignore', 'ignore', 'inherit'] });
  symlinkSync(path.join(UI, 'node_modules'), path.join(out, 'ui', 'node_modules'));
  return path.join(out, 'ui');
}

// An older tree may not write the module report; its figures then go without it.
function build(ui = UI) {
  const out = scratch();
  const dist = path.join(out, 'dist');
  const report = path.join(out, 'report.json');
  const run = spawnSync('npx', ['vite', 'build', '--outDir', dist, '--emptyOutDir', '--logLevel', 'error'], {
    cwd: ui, env: { ...process.env, QUELT_BUNDLE_REPORT: report }, stdio: ['ignore', 'ignore', 'inherit'],
  });
  if (run.status !== 0) throw new Error(`the interface in ${ui} did not build`);
  return { dist, report: existsSync(report) ? JSON.parse(readFileSync(report, 'utf8')) : null };
}

function sizes(dist, files) {
  let raw = 0;
  let brotli = 0;
  for (const file of files) {
    const bytes = readFileSync(path.join(dist, file));
    raw += bytes.length;
    brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  return { raw, brotli, count: files.length };
}

// What a browser fetches from the bundle to show the first workspace screen, with a session
// already in place (the sign-in pages are not part of it).
async function firstRouteFiles(dist) {
  let server;
  const ui = await serveUi({ dist, config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startServer({ flags: ['--web-origin', ui.url] });
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext();
    const signing = await context.newPage();
    await signInThroughPages(signing, { uiUrl: ui.url, serverUrl: server.url, login: 'admin@demo.test', password: server.demoPassword });
    await signing.waitForURL(`${ui.url}/demo/dashboard`);
    await signing.close();
    const page = await context.newPage();
    const fetched = new Set();
    page.on('request', (request) => {
      const { pathname } = new URL(request.url());
      if (pathname.startsWith(`/${ASSETS}/`)) fetched.add(pathname.slice(1));
    });
    await page.goto(`${ui.url}/demo/dashboard`);
    await page.locator('#overview-title').waitFor();
    await page.waitForLoadState('networkidle');
    return [...fetched].filter((file) => /\.(js|css)$/.test(file));
  } finally {
    await browser.close();
    await server.stop();
    await ui.stop();
  }
}

function entryFiles(dist) {
  const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
  return [...html.matchAll(/(?:src|href)="\/?(_app\/immutable\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]);
}

function largestModules(report, count) {
  const modules = new Map();
  for (const chunk of report.chunks) {
    for (const [id, length] of Object.entries(chunk.modules)) modules.set(id, (modules.get(id) ?? 0) + length);
  }
  const short = (id) => id.replace(/^.*node_modules\//, '').replace(`${UI}/`, 'ui/');
  return [...modules].sort((a, b) => b[1] - a[1]).slice(0, count).map(([id, length]) => ({ id: short(id), length }));
}

async function measure({ dist, report }) {
  const all = readdirSync(path.join(dist, ASSETS)).filter((f) => /\.(js|css)$/.test(f)).map((f) => `${ASSETS}/${f}`);
  const shell = entryFiles(dist);
  return {
    report,
    shell,
    whole: sizes(dist, all),
    scripts: sizes(dist, all.filter((f) => f.endsWith('.js'))),
    entry: sizes(dist, shell.filter((f) => f.endsWith('.js'))),
    route: sizes(dist, await firstRouteFiles(dist)),
  };
}

const baselineRevision = process.argv[2];
const { report, shell, whole, scripts, entry, route } = await measure(build());
const baseline = baselineRevision ? await measure(build(checkout(baselineRevision))) : null;

const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
const row = (label, value) => console.log(`  ${label.padEnd(34)} ${value}`);
console.log('interface bundle (a fresh production build of this tree)');
row('whole bundle (JS + CSS)', `${kib(whole.raw)} in ${whole.count} files, brotli ${kib(whole.brotli)}`);
row('entry script', `${kib(entry.raw)}, brotli ${kib(entry.brotli)}`);
row('entry script ÷ all scripts', `${(entry.raw / scripts.raw).toFixed(2)}  (brotli ${(entry.brotli / scripts.brotli).toFixed(2)})`);
row('files the entry document names', shell.join(', '));
row('first workspace route (JS + CSS)', `${kib(route.raw)} in ${route.count} files, brotli ${kib(route.brotli)}`);
row('first route ÷ whole bundle', `${(route.raw / whole.raw).toFixed(2)}  (brotli ${(route.brotli / whole.brotli).toFixed(2)}; goal <= 0.33)`);
console.log('three largest modules (rendered size before minifying)');
for (const { id, length } of largestModules(report, 3)) row(id, kib(length));
if (baseline) {
  console.log(`against ${baselineRevision}, built and loaded the same way in this run`);
  row('entry script', `${kib(baseline.entry.raw)} then; now ÷ then ${(entry.raw / baseline.entry.raw).toFixed(2)} (brotli ${(entry.brotli / baseline.entry.brotli).toFixed(2)})`);
  row('first workspace route', `${kib(baseline.route.raw)} then; now ÷ then ${(route.raw / baseline.route.raw).toFixed(2)} (brotli ${(route.brotli / baseline.route.brotli).toFixed(2)})`);
  row('first route ÷ whole bundle then', `${(baseline.route.raw / baseline.whole.raw).toFixed(2)}  (brotli ${(baseline.route.brotli / baseline.whole.brotli).toFixed(2)})`);
}
