// Starts the real quelt-server on a free loopback port with its own data directory, and signs in
// through the hosted OAuth flow the way a browser would. Node built-ins only.
import { execFile } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startProcess } from './process.mjs';

export const CLIENT_ID = 'queltesk-front';
export const DEEP_LINK_REDIRECT = 'io.quelt.queltdesk://oauth/callback';
export const APP_ID = '7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47';

const LISTENING = /^quelt-server listening on (http:\/\/127\.0\.0\.1:\d+)$/;

function serverBinary() {
  const bin = process.env.QUELT_SERVER_BIN;
  if (!bin) throw new Error('QUELT_SERVER_BIN is not set (tools/test exports it)');
  return bin;
}

// Which store the service runs on: QUELT_TEST_STORE=sqlite (default) or postgres. With postgres
// every start gets a fresh database on the cluster of QUELT_PG_URL (or a scratch cluster of this
// process's own), tied to the data directory, so a restart on the same directory finds its data.
export const STORE = process.env.QUELT_TEST_STORE ?? 'sqlite';
if (!['sqlite', 'postgres'].includes(STORE)) throw new Error(`QUELT_TEST_STORE must be sqlite or postgres, not ${STORE}`);

let postgres;
const databases = new Map(); // data directory → {url, drop()}
function postgresCluster() {
  postgres ??= import('./postgres.mjs').then(async (pg) => {
    const cluster = await pg.startPostgres();
    // The databases a test left behind (restarted on a directory of its own, or killed) go when it ends.
    process.once('beforeExit', async () => {
      await Promise.allSettled([...databases.values()].map((db) => db.drop()));
      databases.clear();
      await cluster.stop();
    });
    return { cluster, psql: pg.psql };
  });
  return postgres;
}

async function databaseFor(dir) {
  if (!databases.has(dir)) databases.set(dir, await (await postgresCluster()).cluster.freshDatabase());
  return databases.get(dir);
}

async function dropDatabase(dir) {
  const db = databases.get(dir);
  databases.delete(dir);
  await db?.drop();
}

const execFileAsync = promisify(execFile);

// SQL straight on a service's database, for fixtures a route cannot make: rows as text, columns
// separated by `|`, one row a line (both stores' command-line clients print that shape).
async function runSql(dir, query) {
  if (STORE === 'postgres') return (await (await postgresCluster()).psql((await databaseFor(dir)).url, query)).join('\n');
  const { stdout } = await execFileAsync('sqlite3', ['-cmd', '.timeout 5000', join(dir, 'quelt.db'), query]);
  return stdout.trim();
}

// Rows of a query as objects.
async function queryRows(dir, query) {
  if (STORE === 'postgres') return JSON.parse((await runSql(dir, `SELECT coalesce(json_agg(q), '[]') FROM (${query}) q`)) || '[]');
  const { stdout } = await execFileAsync('sqlite3', ['-cmd', '.timeout 5000', '-json', join(dir, 'quelt.db'), query]);
  return JSON.parse(stdout.trim() || '[]');
}

// Makes every insert into `table` (of rows where `when` holds, a condition on NEW) fail, as a full
// disk would; returns the undo.
async function failInserts(dir, table, { when } = {}) {
  if (STORE === 'postgres') {
    await runSql(dir, `CREATE FUNCTION test_fail_insert() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected fault'; END $$;
      CREATE TRIGGER test_fail_insert BEFORE INSERT ON ${table} FOR EACH ROW ${when ? `WHEN (${when})` : ''} EXECUTE FUNCTION test_fail_insert();`);
    return () => runSql(dir, `DROP TRIGGER test_fail_insert ON ${table}; DROP FUNCTION test_fail_insert();`);
  }
  await runSql(dir, `CREATE TRIGGER test_fail_insert BEFORE INSERT ON ${table} ${when ? `WHEN ${when}` : ''}
    BEGIN SELECT RAISE(ABORT, 'injected fault'); END;`);
  return () => runSql(dir, 'DROP TRIGGER test_fail_insert;');
}

// The same for a data directory whose service is not running (or was killed).
export const sqlOn = runSql;
export const rowsOn = queryRows;

// The flags that put a service on the store of the run, for a data directory.
export async function storeFlags(dir) {
  return STORE === 'postgres' ? ['--database', (await databaseFor(dir)).url] : [];
}

// flags: extra command-line flags. demo (default true) seeds the demo data with a random password.
// dataDir: reuse an existing data directory (a restart); it is then not removed by stop().
// database: a postgres:// URL the caller manages, whatever the run's store.
export async function startServer({ flags = [], demo = true, dataDir, database, env = {}, name = 'quelt-server' } = {}) {
  const ownsDir = !dataDir;
  const dir = dataDir ?? (await mkdtemp(join(tmpdir(), 'quelt-server-')));
  const demoPassword = demo ? (env.QUELT_SERVER_DEMO_PASSWORD ?? `pw-${randomBytes(9).toString('base64url')}`) : undefined;
  const removeOwned = async () => {
    if (!ownsDir) return;
    await rm(dir, { recursive: true, force: true });
    if (STORE === 'postgres' && !database) await dropDatabase(dir);
  };
  const args = ['--listen', '127.0.0.1:0', '--data-dir', dir, ...(database ? ['--database', database] : await storeFlags(dir)), ...(demo ? ['--demo', '--demo-password', demoPassword] : []), ...flags];
  const proc = startProcess(serverBinary(), args, { name, env: { ...process.env, ...env } });
  let url;
  try {
    url = (await proc.waitForLine(LISTENING, { stream: 'stdout', timeout: 20000 })).match(LISTENING)[1];
  } catch (error) {
    await proc.stop();
    await removeOwned();
    throw error;
  }
  return {
    url,
    dataDir: dir,
    demoPassword,
    proc,
    store: STORE,
    sql: (query) => runSql(dir, query),
    rows: (query) => queryRows(dir, query),
    failInserts: (table, options) => failInserts(dir, table, options),
    // SIGTERM, wait for the exit; removes the data directory it created unless keepData.
    async stop({ keepData = false } = {}) {
      await proc.stop(10000);
      if (!keepData) await removeOwned();
      return proc.exit;
    },
    async kill9() {
      proc.signal('SIGKILL');
      return proc.waitForExit(10000);
    },
  };
}

export function pkcePair() {
  const verifier = randomBytes(32).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  return { verifier, challenge };
}

export function authorizeQuery({ challenge, state = randomBytes(24).toString('base64url'), redirectUri = DEEP_LINK_REDIRECT, ...overrides } = {}) {
  return {
    response_type: 'code',
    client_id: CLIENT_ID,
    redirect_uri: redirectUri,
    state,
    scope: 'openid profile',
    code_challenge: challenge,
    code_challenge_method: 'S256',
    ...overrides,
  };
}

function formBody(fields) {
  return new URLSearchParams(Object.entries(fields).filter(([, v]) => v !== undefined)).toString();
}

const FORM = { 'Content-Type': 'application/x-www-form-urlencoded' };

// What a browser holds after the hosted form was shown: the form's anti-forgery token and the
// cookie it is bound to (joined with `cookie`, when given); no token when the query was refused. A browser that already holds a form cookie
// gets no new one, so the given cookie is kept.
export async function hostedForm(url, query, { cookie } = {}) {
  const res = await fetch(`${url}/oauth/authorize?${formBody(query)}`, { redirect: 'manual', headers: cookie ? { Cookie: cookie } : {} });
  const html = await res.text();
  // An authorize query the service refuses shows no form, hence no token.
  const token = html.match(/name="form_token" value="([^"]*)"/)?.[1];
  const set = res.headers.get('set-cookie')?.split(';')[0];
  return { token, cookie: [cookie, set].filter(Boolean).join('; ') };
}

// Posts the hosted sign-in form as a browser would after showing it; returns the raw response (a
// 302 to the redirect URI on success). `formToken: null` leaves the token out.
export async function submitSignIn(url, query, { login, password, cookie, formToken } = {}) {
  const form = await hostedForm(url, query, { cookie });
  return fetch(`${url}/oauth/authorize`, {
    method: 'POST',
    redirect: 'manual',
    headers: { ...FORM, ...(form.cookie ? { Cookie: form.cookie } : {}) },
    body: formBody({ ...query, login, password, form_token: formToken === undefined ? form.token : formToken ?? undefined }),
  });
}

export function exchangeCode(url, { code, verifier, redirectUri = DEEP_LINK_REDIRECT, clientId = CLIENT_ID }) {
  return fetch(`${url}/oauth/token`, {
    method: 'POST',
    headers: FORM,
    body: formBody({ grant_type: 'authorization_code', code, redirect_uri: redirectUri, client_id: clientId, code_verifier: verifier }),
  });
}

export function callbackParams(res) {
  const location = res.headers.get('location');
  if (!location) throw new Error(`expected a redirect, got ${res.status}`);
  return new URL(location).searchParams;
}

// Signs in through the hosted form (or the browser session cookie, when given) and exchanges the
// code. Returns {access_token, refresh_token, cookie}.
export async function signIn(url, { login = 'admin@demo.test', password, cookie } = {}) {
  const { verifier, challenge } = pkcePair();
  const query = authorizeQuery({ challenge });
  const res = cookie
    ? await fetch(`${url}/oauth/authorize?${formBody(query)}`, { redirect: 'manual', headers: { Cookie: cookie } })
    : await submitSignIn(url, query, { login, password });
  if (res.status !== 302) throw new Error(`sign-in answered ${res.status}: ${await res.text()}`);
  const code = callbackParams(res).get('code');
  const token = await exchangeCode(url, { code, verifier });
  const body = await token.json();
  if (token.status !== 200) throw new Error(`token exchange answered ${token.status}: ${JSON.stringify(body)}`);
  const setCookie = res.headers.get('set-cookie');
  return { ...body, cookie: setCookie ? setCookie.split(';')[0] : cookie };
}

export function refresh(url, refreshToken) {
  return fetch(`${url}/api/auth/refresh`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ refresh_token: refreshToken }),
  });
}

export async function getJson(url, path, token, init = {}) {
  const res = await fetch(`${url}${path}`, {
    ...init,
    headers: { Accept: 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}), ...init.headers },
  });
  const text = await res.text();
  let body;
  try {
    body = text ? JSON.parse(text) : undefined;
  } catch {
    body = text;
  }
  return { status: res.status, headers: res.headers, body };
}

export function jwtClaims(token) {
  return JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString('utf8'));
}
