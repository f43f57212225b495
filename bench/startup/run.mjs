// Cold start to first paint and idle memory of quelt-desk, against a bare WebKitGTK window in the same run.
// Usage: node bench/startup/run.mjs [runs]   (QUELT_DESK_BIN, QUELT_BUILD_DIR as in tools/test)
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { DESK_BIN, DeskEnvironment } from '../../tests/lib/desk.mjs';
import { startProcess } from '../../tests/lib/process.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '..', '..');
const RUNS = Number(process.argv[2] ?? process.env.BENCH_RUNS ?? 5);
const BASELINE_PAGE = '<!doctype html><html><body><h1>Quelt Desk</h1></body></html>';

if (!process.env.DISPLAY) {
  const again = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1440x900x24', process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit' });
  process.exit(again.status ?? 1);
}

function baselineBinary() {
  const built = path.join(process.env.QUELT_BUILD_DIR ?? path.join(ROOT, 'build', 'test'), 'bench', 'startup', 'quelt-empty-view');
  if (existsSync(built)) return built;
  const dir = mkdtempSync(path.join(tmpdir(), 'quelt-bench-'));
  process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
  const out = path.join(dir, 'quelt-empty-view');
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' });
  execFileSync('g++', ['-O2', '-o', out, path.join(HERE, 'empty_view.cpp'), ...flags.trim().split(/\s+/)], { stdio: 'inherit' });
  return out;
}

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // exited while listing
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) ?? []));
  return tree;
}

// Proportional set size of a process and everything it started (web, network and sandbox helpers).
function treePss(pid) {
  let kib = 0;
  const pids = descendants(pid);
  for (const p of pids) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'));
      if (match) kib += Number(match[1]);
    } catch {
      // exited or a kernel thread
    }
  }
  return { mib: kib / 1024, processes: pids.length };
}

async function idleMemory(pid) {
  const samples = [];
  for (let i = 0; i < 60; i++) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    samples.push(treePss(pid));
    const last = samples.slice(-4).map((s) => s.mib);
    if (last.length === 4 && Math.max(...last) - Math.min(...last) < 0.01 * Math.max(...last)) break;
  }
  return samples.at(-1);
}

async function measure(binary, args) {
  const env = await DeskEnvironment.start();
  try {
    const detector = startProcess('/usr/bin/python3', [path.join(HERE, 'first_paint.py'), '60'], { name: 'first-paint', env: env.env });
    await detector.waitForLine(/^ready$/);
    const started = process.hrtime.bigint();
    const target = env.launch(args, { binary, name: path.basename(binary) });
    detector.child.stdin.write(`${target.pid}\n`);
    const line = await detector.waitForLine(/^(painted \d+|timeout)$/, { timeout: 70000 });
    if (line === 'timeout') throw new Error(`${binary} never painted\n${target.describe()}`);
    const since = (text) => Number(BigInt(text.split(' ')[1]) - started) / 1e6;
    const shownMs = since(await detector.waitForLine(/^shown \d+$/));
    const paintMs = since(line);
    const memory = await idleMemory(target.pid);
    return { shownMs, paintMs, ...memory };
  } finally {
    await env.stop();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

if (!existsSync(DESK_BIN)) {
  console.error(`no host binary at ${DESK_BIN}: build it (tools/build --test) or set QUELT_DESK_BIN`);
  process.exit(2);
}
const baseline = baselineBinary();
const results = { desk: [], baseline: [] };
await measure(DESK_BIN, []);  // warm the page cache once so every measured run starts alike
await measure(baseline, [BASELINE_PAGE]);
for (let i = 0; i < RUNS; i++) {
  results.desk.push(await measure(DESK_BIN, []));
  results.baseline.push(await measure(baseline, [BASELINE_PAGE]));
}

const row = (label, value) => console.log(`  ${label.padEnd(20)} ${value}`);
const shown = { desk: median(results.desk.map((r) => r.shownMs)), baseline: median(results.baseline.map((r) => r.shownMs)) };
const paint = { desk: median(results.desk.map((r) => r.paintMs)), baseline: median(results.baseline.map((r) => r.paintMs)) };
const pss = { desk: median(results.desk.map((r) => r.mib)), baseline: median(results.baseline.map((r) => r.mib)) };
console.log(`start-up to first paint, median of ${RUNS} runs each (after one warm-up run each)`);
row('quelt-desk', `${paint.desk.toFixed(0)} ms  [${results.desk.map((r) => r.paintMs.toFixed(0)).join(', ')}]`);
row('WebKitGTK baseline', `${paint.baseline.toFixed(0)} ms  [${results.baseline.map((r) => r.paintMs.toFixed(0)).join(', ')}]`);
row('ratio', `${(paint.desk / paint.baseline).toFixed(2)}  (goal <= 1.2)`);
console.log('of which until the window is shown, median');
row('quelt-desk', `${shown.desk.toFixed(0)} ms`);
row('WebKitGTK baseline', `${shown.baseline.toFixed(0)} ms`);
row('ratio', (shown.desk / shown.baseline).toFixed(2));
console.log('memory at idle: PSS of the process and the processes it started, median');
row('quelt-desk', `${pss.desk.toFixed(1)} MiB in ${results.desk.at(-1).processes} processes`);
row('WebKitGTK baseline', `${pss.baseline.toFixed(1)} MiB in ${results.baseline.at(-1).processes} processes`);
row('ratio', `${(pss.desk / pss.baseline).toFixed(2)}  (goal <= 1.25)`);
