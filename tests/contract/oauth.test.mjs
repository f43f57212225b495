// The hosted sign-in and the authorization-code exchange with PKCE.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import {
  authorizeQuery, callbackParams, exchangeCode, jwtClaims, pkcePair, signIn, startServer, submitSignIn,
} from '../lib/server.mjs';

const WEB_ORIGIN = 'http://127.0.0.1:5173';

describe('oauth authorization code flow', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--web-origin', WEB_ORIGIN] });
  });
  after(() => server?.stop());

  async function codeFor(query, { password = server.demoPassword } = {}) {
    const res = await submitSignIn(server.url, query, { login: 'admin@demo.test', password });
    assert.equal(res.status, 302, await res.text());
    return callbackParams(res);
  }

  test('the sign-in page is a real form that posts the authorize query back', async () => {
    const { challenge } = pkcePair();
    const query = authorizeQuery({ challenge, state: 'st"<>' });
    const res = await fetch(`${server.url}/oauth/authorize?${new URLSearchParams(query)}`);
    assert.equal(res.status, 200);
    assert.match(res.headers.get('content-type'), /text\/html/);
    const html = await res.text();
    assert.match(html, /<form method="post" action="\/oauth\/authorize">/);
    assert.match(html, /name="password" type="password"/);
    assert.match(html, /name="state" value="st&quot;&lt;&gt;"/);
    assert.match(html, /name="code_challenge" value="[\w-]{43}"/);
    // The page's one inline style is allowed by its hash, and nothing else is.
    const style = html.match(/<style>([^<]*)<\/style>/)[1];
    const hash = createHash('sha256').update(style).digest('base64');
    const csp = res.headers.get('content-security-policy');
    assert.match(csp, /default-src 'none'/);
    assert.ok(csp.includes(`style-src 'sha256-${hash}'`), csp);
    assert.equal(res.headers.get('x-frame-options'), 'DENY');
  });

  test('a correct password redirects with a code and the state unchanged, and the code yields tokens', async () => {
    const { verifier, challenge } = pkcePair();
    const state = 'a b+c/d=é';
    const params = await codeFor(authorizeQuery({ challenge, state }));
    assert.equal(params.get('state'), state);
    const res = await exchangeCode(server.url, { code: params.get('code'), verifier });
    const body = await res.json();
    assert.equal(res.status, 200, JSON.stringify(body));
    assert.ok(body.refresh_token.length >= 40);
    const claims = jwtClaims(body.access_token);
    for (const key of ['sub', 'user_id', 'id']) assert.match(claims[key], /^[0-9a-f-]{36}$/);
    assert.deepEqual(
      { first_name: claims.first_name, last_name: claims.last_name, username: claims.username, email: claims.email },
      { first_name: 'Ada', last_name: 'Admin', username: 'admin', email: 'admin@demo.test' },
    );
    assert.equal(claims.exp - claims.iat, 900);
  });

  test('the web origin callback is accepted as a redirect URI', async () => {
    const { verifier, challenge } = pkcePair();
    const redirectUri = `${WEB_ORIGIN}/auth/callback`;
    const res = await submitSignIn(server.url, authorizeQuery({ challenge, redirectUri }), { login: 'admin', password: server.demoPassword });
    assert.equal(res.status, 302);
    assert.ok(res.headers.get('location').startsWith(`${redirectUri}?code=`));
    const token = await exchangeCode(server.url, { code: callbackParams(res).get('code'), verifier, redirectUri });
    assert.equal(token.status, 200);
  });

  test('authorize requests that cannot be trusted get an error page, never a redirect', async () => {
    const { challenge } = pkcePair();
    const cases = [
      { name: 'redirect URI off the allowlist', query: { redirect_uri: 'https://evil.example/auth/callback' } },
      { name: 'redirect URI of an origin not configured', query: { redirect_uri: 'http://127.0.0.1:9999/auth/callback' } },
      { name: 'unknown client', query: { client_id: 'someone-else' } },
    ];
    for (const { name, query } of cases) {
      const q = new URLSearchParams(authorizeQuery({ challenge, ...query }));
      for (const res of [
        await fetch(`${server.url}/oauth/authorize?${q}`, { redirect: 'manual' }),
        await submitSignIn(server.url, Object.fromEntries(q), { login: 'admin', password: server.demoPassword }),
      ]) {
        assert.equal(res.status, 400, name);
        assert.equal(res.headers.get('location'), null, name);
        assert.match(await res.text(), /Sign-in cannot continue/, name);
      }
    }
  });

  test('protocol errors go back to a valid redirect URI with error, description and state', async () => {
    const { challenge } = pkcePair();
    const cases = [
      { name: 'plain method', query: { code_challenge_method: 'plain' }, error: 'invalid_request' },
      { name: 'no method', query: { code_challenge_method: undefined }, error: 'invalid_request' },
      { name: 'no challenge', query: { code_challenge: undefined }, error: 'invalid_request' },
      { name: 'challenge too long', query: { code_challenge: 'a'.repeat(129) }, error: 'invalid_request' },
      { name: 'challenge too short', query: { code_challenge: 'a'.repeat(42) }, error: 'invalid_request' },
      { name: 'challenge outside base64url', query: { code_challenge: `${'a'.repeat(42)}+` }, error: 'invalid_request' },
      { name: 'padded challenge', query: { code_challenge: `${'a'.repeat(43)}=` }, error: 'invalid_request' },
      { name: 'challenge with a blank', query: { code_challenge: `${'a'.repeat(21)} ${'a'.repeat(21)}` }, error: 'invalid_request' },
      { name: 'token response type', query: { response_type: 'token' }, error: 'unsupported_response_type' },
    ];
    for (const { name, query, error } of cases) {
      const fields = Object.fromEntries(Object.entries(authorizeQuery({ challenge, state: 'keep-me', ...query })).filter(([, v]) => v !== undefined));
      const res = await fetch(`${server.url}/oauth/authorize?${new URLSearchParams(fields)}`, { redirect: 'manual' });
      assert.equal(res.status, 302, name);
      const params = callbackParams(res);
      assert.equal(params.get('error'), error, name);
      assert.ok(params.get('error_description'), name);
      assert.equal(params.get('state'), 'keep-me', name);
      assert.equal(params.get('code'), null, name);
    }
  });

  test('a wrong password shows the form again with an error and no code', async () => {
    const { challenge } = pkcePair();
    const res = await submitSignIn(server.url, authorizeQuery({ challenge }), { login: 'admin@demo.test', password: 'wrong' });
    assert.equal(res.status, 401);
    assert.equal(res.headers.get('location'), null);
    const html = await res.text();
    assert.match(html, /Invalid email or password/);
    assert.match(html, /value="admin@demo.test"/);
  });

  test('token exchange refusals', async () => {
    const { verifier, challenge } = pkcePair();
    const fresh = async () => (await codeFor(authorizeQuery({ challenge }))).get('code');
    const cases = [
      { name: 'wrong verifier', args: async () => ({ code: await fresh(), verifier: pkcePair().verifier }), status: 400, error: 'invalid_grant' },
      { name: 'verifier sent as the challenge', args: async () => ({ code: await fresh(), verifier: challenge }), status: 400, error: 'invalid_grant' },
      { name: 'missing verifier', args: async () => ({ code: await fresh(), verifier: undefined }), status: 400, error: 'invalid_grant' },
      { name: 'other redirect URI', args: async () => ({ code: await fresh(), verifier, redirectUri: `${WEB_ORIGIN}/auth/callback` }), status: 400, error: 'invalid_grant' },
      { name: 'unknown code', args: async () => ({ code: 'not-a-code', verifier }), status: 400, error: 'invalid_grant' },
      { name: 'unknown client', args: async () => ({ code: await fresh(), verifier, clientId: 'other' }), status: 401, error: 'invalid_client' },
    ];
    for (const { name, args, status, error } of cases) {
      const res = await exchangeCode(server.url, await args());
      const body = await res.json();
      assert.equal(res.status, status, name);
      assert.equal(body.error, error, name);
      assert.ok(body.error_description, name);
      assert.equal(body.access_token, undefined, name);
    }
    const wrongGrant = await fetch(`${server.url}/oauth/token`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'grant_type=password&username=admin&password=x',
    });
    assert.equal(wrongGrant.status, 400);
    assert.equal((await wrongGrant.json()).error, 'unsupported_grant_type');
  });

  test('a code is single-use: a failed first attempt burns it, a replay revokes what it produced', async () => {
    const { verifier, challenge } = pkcePair();
    const burnt = (await codeFor(authorizeQuery({ challenge }))).get('code');
    assert.equal((await exchangeCode(server.url, { code: burnt, verifier: pkcePair().verifier })).status, 400);
    assert.equal((await exchangeCode(server.url, { code: burnt, verifier })).status, 400);

    const code = (await codeFor(authorizeQuery({ challenge }))).get('code');
    const first = await exchangeCode(server.url, { code, verifier });
    assert.equal(first.status, 200);
    const tokens = await first.json();
    const replay = await exchangeCode(server.url, { code, verifier });
    assert.equal(replay.status, 400);
    assert.equal((await replay.json()).error, 'invalid_grant');
    const refreshed = await fetch(`${server.url}/api/auth/refresh`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ refresh_token: tokens.refresh_token }),
    });
    assert.equal(refreshed.status, 401);
  });

  test('a browser that signed in gets a code without the form until it signs out', async () => {
    const first = await signIn(server.url, { password: server.demoPassword });
    assert.match(first.cookie, /^quelt_session=/);
    const again = await signIn(server.url, { cookie: first.cookie });
    assert.equal(jwtClaims(again.access_token).email, 'admin@demo.test');

    const { challenge } = pkcePair();
    const forced = await fetch(`${server.url}/oauth/authorize?${new URLSearchParams({ ...authorizeQuery({ challenge }), prompt: 'login' })}`,
      { redirect: 'manual', headers: { Cookie: first.cookie } });
    assert.equal(forced.status, 200);

    const out = await fetch(`${server.url}/oauth/logout`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded', Cookie: first.cookie },
      body: new URLSearchParams({ client_id: 'queltesk-front', refresh_token: again.refresh_token }),
    });
    assert.equal(out.status, 200);
    assert.match(out.headers.get('set-cookie'), /quelt_session=;.*Max-Age=0/);
    const after = await fetch(`${server.url}/oauth/authorize?${new URLSearchParams(authorizeQuery({ challenge }))}`,
      { redirect: 'manual', headers: { Cookie: first.cookie } });
    assert.equal(after.status, 200, 'the form is shown again');
    const renewed = await fetch(`${server.url}/api/auth/refresh`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ refresh_token: again.refresh_token }),
    });
    assert.equal(renewed.status, 401, 'logout revoked the refresh token');
  });

  test('a logout beacon labelled text/plain still revokes its refresh token', async () => {
    const s = await signIn(server.url, { password: server.demoPassword });
    const out = await fetch(`${server.url}/oauth/logout`, {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain;charset=UTF-8' },
      body: new URLSearchParams({ client_id: 'queltesk-front', refresh_token: s.refresh_token }).toString(),
    });
    assert.equal(out.status, 200);
    const renewed = await fetch(`${server.url}/api/auth/refresh`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ refresh_token: s.refresh_token }),
    });
    assert.equal(renewed.status, 401);
  });
});

describe('oauth code lifetime', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--auth-code-ttl', '0'] });
  });
  after(() => server?.stop());

  test('an expired code is refused', async () => {
    const { verifier, challenge } = pkcePair();
    const res = await submitSignIn(server.url, authorizeQuery({ challenge }), { login: 'admin@demo.test', password: server.demoPassword });
    assert.equal(res.status, 302);
    const token = await exchangeCode(server.url, { code: callbackParams(res).get('code'), verifier });
    assert.equal(token.status, 400);
    const body = await token.json();
    assert.equal(body.error, 'invalid_grant');
    assert.match(body.error_description, /expired/);
  });
});
