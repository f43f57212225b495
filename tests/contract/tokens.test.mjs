// Refresh-token rotation, the grace window for concurrent windows, theft revocation, and access-token lifetime.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { getJson, jwtClaims, refresh, signIn, startServer } from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';

async function refreshed(url, token) {
  const res = await refresh(url, token);
  return { status: res.status, body: await res.json() };
}

describe('refresh rotation with the default grace window', () => {
  let server;
  let session;
  before(async () => {
    server = await startServer();
    session = await signIn(server.url, { password: server.demoPassword });
  });
  after(() => server?.stop());

  test('a refresh answers a new pair and the old refresh token stops working', async () => {
    const first = await signIn(server.url, { cookie: session.cookie });
    const next = await refreshed(server.url, first.refresh_token);
    assert.equal(next.status, 200);
    assert.ok(next.body.access_token && next.body.refresh_token);
    assert.notEqual(next.body.refresh_token, first.refresh_token);
    assert.equal(jwtClaims(next.body.access_token).email, 'admin@demo.test');
    assert.equal((await getJson(server.url, '/api/auth/user', next.body.access_token)).status, 200);

    const reused = await refreshed(server.url, first.refresh_token);
    assert.equal(reused.status, 401);
    assert.ok(reused.body.message);
    // Within the grace window the reuse is only refused: the sign-in goes on with the new token.
    const onward = await refreshed(server.url, next.body.refresh_token);
    assert.equal(onward.status, 200);
  });

  test('windows renewing at once with the same token: one wins, the others get 401, the sign-in survives', async () => {
    const s = await signIn(server.url, { cookie: session.cookie });
    const answers = await Promise.all(Array.from({ length: 8 }, () => refreshed(server.url, s.refresh_token)));
    const winners = answers.filter((a) => a.status === 200);
    assert.equal(winners.length, 1);
    assert.deepEqual(answers.filter((a) => a.status !== 200).map((a) => a.status), Array(7).fill(401));
    assert.equal((await refreshed(server.url, winners[0].body.refresh_token)).status, 200);
  });

  test('the refresh token is also taken from the cookie', async () => {
    const s = await signIn(server.url, { cookie: session.cookie });
    const res = await fetch(`${server.url}/api/auth/refresh`, { method: 'POST', headers: { Cookie: `refresh_token=${s.refresh_token}`, 'Content-Type': 'application/json' } });
    assert.equal(res.status, 200);
    assert.ok((await res.json()).refresh_token);
  });

  test('refusals', async () => {
    const cases = [
      { name: 'no token at all', body: '{}', status: 401 },
      { name: 'unknown token', body: JSON.stringify({ refresh_token: 'nope' }), status: 401 },
      { name: 'token of the wrong type', body: JSON.stringify({ refresh_token: 42 }), status: 401 },
      { name: 'malformed JSON', body: '{"refresh_token":', status: 400 },
    ];
    for (const { name, body, status } of cases) {
      const res = await fetch(`${server.url}/api/auth/refresh`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
      assert.equal(res.status, status, name);
      assert.ok((await res.json()).message, name);
    }
  });

  test('1000 concurrent renewals of distinct sign-ins: none lost, none doubled', async () => {
    const sessions = [];
    for (let i = 0; i < 10; i++) {
      sessions.push(...(await Promise.all(Array.from({ length: 100 }, () => signIn(server.url, { cookie: session.cookie })))));
    }
    const answers = await Promise.all(sessions.map((s) => refreshed(server.url, s.refresh_token)));
    assert.equal(answers.filter((a) => a.status === 200).length, 1000);
    const issued = new Set(answers.map((a) => a.body.refresh_token));
    assert.equal(issued.size, 1000, 'every renewal got its own token');
    // Each new token works exactly once more: none was stored twice or lost.
    const onward = await Promise.all(answers.map((a) => refreshed(server.url, a.body.refresh_token)));
    assert.equal(onward.filter((a) => a.status === 200).length, 1000);
  });
});

describe('refresh reuse after the grace window', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--refresh-grace', '0'] });
  });
  after(() => server?.stop());

  test('is treated as theft and ends the whole sign-in, not other sign-ins', async () => {
    const victim = await signIn(server.url, { password: server.demoPassword });
    const bystander = await signIn(server.url, { cookie: victim.cookie });
    const rotated = await refreshed(server.url, victim.refresh_token);
    assert.equal(rotated.status, 200);
    assert.equal((await refreshed(server.url, victim.refresh_token)).status, 401);
    assert.equal((await refreshed(server.url, rotated.body.refresh_token)).status, 401, 'the family is revoked');
    assert.equal((await refreshed(server.url, bystander.refresh_token)).status, 200);
  });
});

describe('short access-token lifetime', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--access-token-ttl', '1'] });
  });
  after(() => server?.stop());

  test('an access token works until it expires, then answers 401 until renewed', async () => {
    const s = await signIn(server.url, { password: server.demoPassword });
    const claims = jwtClaims(s.access_token);
    assert.equal(claims.exp - claims.iat, 1);
    const expired = await waitFor(async () => {
      const r = await getJson(server.url, '/api/auth/user', s.access_token);
      return r.status === 401 ? r : undefined;
    }, { timeout: 5000, what: 'the access token to expire' });
    assert.match(expired.body.message, /expired/i);
    const renewed = await refreshed(server.url, s.refresh_token);
    assert.equal(renewed.status, 200);
    assert.equal((await getJson(server.url, '/api/auth/user', renewed.body.access_token)).status, 200);
  });
});
