// Starts the real quelt-server on a free loopback port with its own data directory, and signs in
// through the hosted OAuth flow the way a browser would. Node built-ins only.
import { createHash, randomBytes } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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

// flags: extra command-line flags. demo (default true) seeds the demo data with a random password.
// dataDir: reuse an existing data directory (a restart); it is then not removed by stop().
export async function startServer({ flags = [], demo = true, dataDir, env = {}, name = 'quelt-server' } = {}) {
  const ownsDir = !dataDir;
  const dir = dataDir ?? (await mkdtemp(join(tmpdir(), 'quelt-server-')));
  const demoPassword = demo ? (env.QUELT_SERVER_DEMO_PASSWORD ?? `pw-${randomBytes(9).toString('base64url')}`) : undefined;
  const args = ['--listen', '127.0.0.1:0', '--data-dir', dir, ...(demo ? ['--demo', '--demo-password', demoPassword] : []), ...flags];
  const proc = startProcess(serverBinary(), args, { name, env: { ...process.env, ...env } });
  let url;
  try {
    url = (await proc.waitForLine(LISTENING, { stream: 'stdout', timeout: 20000 })).match(LISTENING)[1];
  } catch (error) {
    await proc.stop();
    if (ownsDir) await rm(dir, { recursive: true, force: true });
    throw error;
  }
  return {
    url,
    dataDir: dir,
    demoPassword,
    proc,
    // SIGTERM, wait for the exit; removes the data directory it created unless keepData.
    async stop({ keepData = false } = {}) {
      await proc.stop(10000);
      if (ownsDir && !keepData) await rm(dir, { recursive: true, force: true });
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
