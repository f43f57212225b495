// The hosted sign-in form refuses forged posts and slows down guessing without locking anyone out.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  authorizeQuery, callbackParams, getJson, hostedForm, pkcePair, startServer, submitSignIn,
} from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';

const FORM = { 'Content-Type': 'application/x-www-form-urlencoded' };
const query = () => authorizeQuery({ challenge: pkcePair().challenge });

function post(url, fields, headers = {}) {
  return fetch(`${url}/oauth/authorize`, { method: 'POST', redirect: 'manual', headers: { ...FORM, ...headers }, body: new URLSearchParams(fields).toString() });
}

describe('sign-in form forgery', () => {
  let server;
  before(async () => {
    server = await startServer();
  });
  after(() => server?.stop());

  test('a post without the form served to this browser is refused and signs nobody in', async () => {
    const q = query();
    const mine = await hostedForm(server.url, q);
    const theirs = await hostedForm(server.url, q);
    const credentials = { ...q, login: 'admin@demo.test', password: server.demoPassword };
    const cases = [
      { name: 'no token, no cookie (a form on another site)', fields: credentials, headers: {} },
      { name: 'no token', fields: credentials, headers: { Cookie: mine.cookie } },
      { name: 'wrong token', fields: { ...credentials, form_token: 'x'.repeat(43) }, headers: { Cookie: mine.cookie } },
      { name: 'token of another browser', fields: { ...credentials, form_token: theirs.token }, headers: { Cookie: mine.cookie } },
      { name: 'token without its cookie', fields: { ...credentials, form_token: mine.token }, headers: {} },
      { name: 'foreign Origin', fields: { ...credentials, form_token: mine.token }, headers: { Cookie: mine.cookie, Origin: 'https://evil.example' } },
      { name: 'opaque Origin', fields: { ...credentials, form_token: mine.token }, headers: { Cookie: mine.cookie, Origin: 'null' } },
    ];
    for (const { name, fields, headers } of cases) {
      const res = await post(server.url, fields, headers);
      assert.equal(res.status, 403, name);
      assert.equal(res.headers.get('location'), null, name);
      assert.doesNotMatch(res.headers.get('set-cookie') ?? '', /quelt_session=/, name);
    }
    // The browser's own form, from its own origin, still signs in.
    const ok = await post(server.url, { ...credentials, form_token: mine.token }, { Cookie: mine.cookie, Origin: server.url });
    assert.equal(ok.status, 302);
    assert.ok(callbackParams(ok).get('code'));
  });

  test('a refused form comes back with a fresh token that works', async () => {
    const q = query();
    const refused = await post(server.url, { ...q, login: 'admin@demo.test', password: server.demoPassword });
    assert.equal(refused.status, 403);
    const html = await refused.text();
    const token = html.match(/name="form_token" value="([^"]*)"/)[1];
    const cookie = refused.headers.get('set-cookie').split(';')[0];
    const again = await post(server.url, { ...q, login: 'admin@demo.test', password: server.demoPassword, form_token: token }, { Cookie: cookie });
    assert.equal(again.status, 302);
  });
});

describe('sign-in attempt limits', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--sign-in-limit-account', '3', '--sign-in-limit-address', '8', '--sign-in-max-delay', '2'] });
  });
  after(() => server?.stop());

  const attempt = (login, password) => submitSignIn(server.url, query(), { login, password });
  // Attempts at once: whatever the machine's speed, those after the first land inside its delay.
  const burst = (login, n) => Promise.all(Array.from({ length: n }, () => attempt(login, 'wrong')));

  async function assertLimited(answers) {
    const statuses = answers.map((r) => r.status);
    assert.deepEqual([...new Set(statuses)].filter((s) => s !== 401 && s !== 429), [], String(statuses));
    const limited = answers.filter((r) => r.status === 429);
    assert.ok(limited.length > 0, `some of ${statuses} were held back`);
    for (const r of limited) {
      const wait = Number(r.headers.get('retry-after'));
      assert.ok(wait >= 1 && wait <= 2, `Retry-After ${wait}`);
      assert.match(await r.text(), /Too many sign-in attempts/);
    }
  }

  test('guessing one account is slowed with 429 and Retry-After, and the owner gets in after the wait', async () => {
    for (let i = 0; i < 3; i++) assert.equal((await attempt('agent1@demo.test', 'wrong')).status, 401);
    await assertLimited(await burst('agent1@demo.test', 4));
    // The right password is held back too while a delay runs; once it has passed it signs in.
    let last;
    await waitFor(async () => (last = await attempt('agent1@demo.test', server.demoPassword)).status !== 429,
      { timeout: 10000, what: 'the delay to pass' });
    assert.equal(last.status, 302);
    // A success starts the count again.
    for (let i = 0; i < 3; i++) assert.equal((await attempt('agent1@demo.test', 'wrong')).status, 401);
  });

  test('the delay stops growing at the configured cap', async () => {
    for (let i = 0; i < 3; i++) await attempt('nobody@demo.test', 'wrong');
    for (let i = 0; i < 4; i++) {
      await waitFor(async () => (await attempt('nobody@demo.test', 'wrong')).status !== 429, { timeout: 10000, what: 'the delay to pass' });
      await assertLimited(await burst('nobody@demo.test', 3));
    }
  });
});

describe('sign-in from one address across accounts, and a flood of hashes', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--sign-in-limit-account', '1000', '--sign-in-limit-address', '4', '--sign-in-max-delay', '2'] });
  });
  after(() => server?.stop());

  test('one address trying many accounts is slowed too', async () => {
    for (let i = 0; i < 4; i++) assert.equal((await submitSignIn(server.url, query(), { login: `user${i}@demo.test`, password: 'x' })).status, 401);
    const others = await Promise.all(Array.from({ length: 4 }, (_, i) => submitSignIn(server.url, query(), { login: `other${i}@demo.test`, password: 'x' })));
    assert.ok(others.some((r) => r.status === 429), String(others.map((r) => r.status)));
  });
});

describe('password hashing under a flood', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--sign-in-limit-account', '100000', '--sign-in-limit-address', '100000'] });
  });
  after(() => server?.stop());

  test('more parallel sign-ins than the hashing queue holds get 503 with Retry-After, never a crash', async () => {
    const q = query();
    const shown = await hostedForm(server.url, q);
    const body = { ...q, login: 'admin@demo.test', password: 'wrong', form_token: shown.token };
    const answers = await Promise.all(Array.from({ length: 200 }, () => post(server.url, body, { Cookie: shown.cookie })));
    const statuses = answers.map((r) => r.status);
    assert.deepEqual([...new Set(statuses)].filter((s) => s !== 401 && s !== 503), []);
    const busy = answers.filter((r) => r.status === 503);
    assert.ok(busy.length > 0, 'some were refused while the queue was full');
    for (const r of busy) assert.equal(r.headers.get('retry-after'), '1');
    assert.equal((await getJson(server.url, '/api/health')).status, 200);
  });
});
