// Throwaway PostgreSQL for the suites: a scratch cluster (tools/pg-scratch) and a fresh database per
// service start, copied from a template the service itself migrated once, so that a start costs a
// file copy rather than the whole schema. Node built-ins and Debian's psql only.
import { execFile } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { statSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startProcess } from './process.mjs';
import { waitFor } from './wait.mjs';

const run = promisify(execFile);
const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SCRATCH = join(ROOT, 'tools', 'pg-scratch');
const URL_SHAPE = /^(postgres(?:ql)?:\/\/[^/?]*\/)([^?]*)(\?.*)?$/;
const LISTENING = /^quelt-server listening on (http:\/\/127\.0\.0\.1:\d+)$/;

// The same cluster address with another database name.
export function databaseUrl(clusterUrl, name) {
  const m = clusterUrl.match(URL_SHAPE);
  if (!m) throw new Error(`not a postgres:// URL: ${clusterUrl}`);
  return `${m[1]}${encodeURIComponent(name)}${m[3] ?? ''}`;
}

// Runs SQL through psql (stopping at the first error); returns its unaligned rows, one per line.
export async function psql(url, sql) {
  try {
    const { stdout } = await run('psql', [url, '-X', '-v', 'ON_ERROR_STOP=1', '-Atq', '-c', sql], { timeout: 60000 });
    return stdout.trim() === '' ? [] : stdout.trim().split('\n');
  } catch (error) {
    throw new Error(`psql failed on ${JSON.stringify(sql.slice(0, 200))}: ${error.stderr || error.message}`);
  }
}

function quoteIdent(name) {
  if (!/^[a-z_][a-z0-9_]*$/.test(name)) throw new Error(`unsafe database name ${name}`);
  return `"${name}"`;
}

export class PostgresCluster {
  #owned;
  #templates = new Map();

  constructor(url, owned) {
    this.url = url;
    this.#owned = owned;
  }

  sql(text, database) {
    return psql(database ? databaseUrl(this.url, database) : this.url, text);
  }

  // An empty database; `drop()` removes it even while a killed service's sessions linger.
  async createDatabase({ template, prefix = 'quelt' } = {}) {
    const name = `${prefix}_${process.pid}_${randomBytes(5).toString('hex')}`;
    await this.sql(`CREATE DATABASE ${quoteIdent(name)}${template ? ` TEMPLATE ${quoteIdent(template)}` : ''}`);
    return {
      name,
      url: databaseUrl(this.url, name),
      drop: () => this.sql(`DROP DATABASE IF EXISTS ${quoteIdent(name)} WITH (FORCE)`),
    };
  }

  // A fresh database holding the schema of the service binary `bin` and nothing else.
  async freshDatabase({ bin = process.env.QUELT_SERVER_BIN } = {}) {
    return this.createDatabase({ template: await this.migratedTemplate(bin) });
  }

  // The template is named after the binary and its build time, so processes sharing one cluster share
  // it, and a rebuilt service gets its own. Two processes racing to build it each build a private
  // copy and the first rename wins.
  async migratedTemplate(bin) {
    if (!bin) throw new Error('QUELT_SERVER_BIN is not set (tools/test exports it)');
    const key = createHash('sha256').update(`${bin}:${statSync(bin).mtimeMs}`).digest('hex').slice(0, 12);
    const name = `quelt_template_${key}`;
    if (!this.#templates.has(name)) this.#templates.set(name, this.#buildTemplate(bin, name));
    try {
      return await this.#templates.get(name);
    } catch (error) {
      this.#templates.delete(name);
      throw error;
    }
  }

  async #exists(name) {
    return (await this.sql(`SELECT 1 FROM pg_database WHERE datname = '${name}'`)).length > 0;
  }

  async #buildTemplate(bin, name) {
    if (await this.#exists(name)) return name;
    const db = await this.createDatabase({ prefix: 'quelt_building' });
    try {
      await migrateWithService(bin, db.url);
      // A backend outlives its client for a moment, and a database in use cannot be renamed.
      await waitFor(async () => (await this.sql(`SELECT count(*) FROM pg_stat_activity WHERE datname = '${db.name}'`))[0] === '0', {
        timeout: 10000,
        what: `the service's sessions on ${db.name} to end`,
      });
      await this.sql(`ALTER DATABASE ${quoteIdent(db.name)} RENAME TO ${quoteIdent(name)}`);
    } catch (error) {
      await db.drop();
      if (await this.#exists(name)) return name;
      throw error;
    }
    return name;
  }

  // Stops the cluster when this process started it; a shared one (QUELT_PG_URL) is left running.
  async stop() {
    if (this.#owned) await run(SCRATCH, ['stop', this.url], { timeout: 60000 });
  }
}

// Starts the service on `databaseUrl` until it listens (its migrations have run by then) and stops it.
async function migrateWithService(bin, url) {
  const dir = await mkdtemp(join(tmpdir(), 'quelt-migrate-'));
  const proc = startProcess(bin, ['--listen', '127.0.0.1:0', '--data-dir', dir, '--database', url], { name: 'quelt-server (migrate)' });
  try {
    await proc.waitForLine(LISTENING, { stream: 'stdout', timeout: 60000 });
  } finally {
    await proc.stop(10000);
    await rm(dir, { recursive: true, force: true });
  }
}

// The cluster named by QUELT_PG_URL (tools/test starts one for every suite), or a new scratch cluster
// this process owns and removes on stop().
export async function startPostgres() {
  const shared = process.env.QUELT_PG_URL;
  if (shared) return new PostgresCluster(shared, false);
  const { stdout } = await run(SCRATCH, ['start'], { timeout: 120000 });
  return new PostgresCluster(stdout.trim(), true);
}
