// Shared pieces of the service benchmarks: the binary, a server whose request log goes to a file
// (a pipe read by the benchmark would throttle the service), and bounded wrk runs.
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// QUELT_SERVER_BIN, else build/release/server/quelt-server; exits with a hint when it is missing.
export function serviceBinary() {
  const bin = process.env.QUELT_SERVER_BIN ?? join(root, 'build', 'release', 'server', 'quelt-server');
  if (!existsSync(bin)) {
    console.error(`no service binary at ${bin}; run tools/build --release or set QUELT_SERVER_BIN`);
    process.exit(2);
  }
  return bin;
}

// bin: another build of the service, for comparing two builds in one run.
export async function startBenchServer({ flags = [], bin = serviceBinary() } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'quelt-bench-'));
  const demoPassword = `bench-${process.pid}-${Date.now()}`;
  const log = openSync(join(dataDir, 'requests.log'), 'w');
  const proc = spawn(bin,
    ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--demo', '--demo-password', demoPassword, ...flags],
    { stdio: ['ignore', 'pipe', log] });
  const lines = createInterface({ input: proc.stdout });
  const url = await new Promise((resolve, reject) => {
    lines.on('line', (line) => {
      const m = line.match(/^quelt-server listening on (http:\/\/127\.0\.0\.1:\d+)$/);
      if (m) resolve(m[1]);
    });
    proc.once('exit', (code) => reject(new Error(`quelt-server exited with ${code}`)));
  });
  const exited = new Promise((resolve) => proc.once('exit', resolve));
  return {
    url,
    dataDir,
    demoPassword,
    pid: proc.pid,
    async stop() {
      proc.kill('SIGTERM');
      await exited;
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// wrk prints durations as 812.00us, 3.21ms, 1.02s, 1.50m or 2.00h, padded with blanks.
export function toMs(value, unit) {
  return Number(value) * { us: 0.001, ms: 1, s: 1000, m: 60000, h: 3600000 }[unit];
}

// One bounded wrk run: {rps, p99 (ms), non2xx}.
export async function wrk(url, { headers = {}, threads = '2', connections = '32', duration = '3s' } = {}) {
  const args = ['-t', threads, '-c', connections, '-d', duration, '--latency'];
  for (const [k, v] of Object.entries(headers)) args.push('-H', `${k}: ${v}`);
  const { stdout } = await run('wrk', [...args, url]);
  return parseWrk(stdout);
}

// {rps, p99 (ms), non2xx} from wrk's --latency report.
export function parseWrk(stdout) {
  const rps = Number(stdout.match(/Requests\/sec:\s+([\d.]+)/)[1]);
  const p99 = stdout.match(/^\s+99%\s+([\d.]+)(us|ms|s|m|h)\s*$/m);
  if (!p99) throw new Error(`wrk printed no 99% latency:\n${stdout}`);
  const non2xx = Number(stdout.match(/Non-2xx or 3xx responses:\s+(\d+)/)?.[1] ?? 0);
  return { rps, p99: toMs(p99[1], p99[2]), non2xx };
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
