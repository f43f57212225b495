// Cross-origin calls from the host's app scheme and from configured web origins only.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';

const WEB_ORIGIN = 'http://localhost:4173';

describe('cors', () => {
  let server;
  before(async () => {
    server = await startServer({ demo: false, flags: ['--web-origin', WEB_ORIGIN] });
  });
  after(() => server?.stop());

  const preflight = (origin, requested = 'content-type,authorization') => fetch(`${server.url}/api/auth/refresh`, {
    method: 'OPTIONS',
    headers: { Origin: origin, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': requested },
  });

  test('preflights and calls from allowed origins echo the exact origin with credentials', async () => {
    for (const origin of ['quelt://app', WEB_ORIGIN]) {
      const pre = await preflight(origin);
      assert.equal(pre.status, 204, origin);
      assert.equal(pre.headers.get('access-control-allow-origin'), origin);
      assert.equal(pre.headers.get('access-control-allow-credentials'), 'true');
      assert.match(pre.headers.get('access-control-allow-methods'), /POST/);
      assert.match(pre.headers.get('access-control-allow-headers'), /authorization/i);

      const call = await fetch(`${server.url}/api/auth/refresh`, { method: 'POST', headers: { Origin: origin }, body: '{}' });
      assert.equal(call.status, 401, 'the answer itself is unchanged');
      assert.equal(call.headers.get('access-control-allow-origin'), origin);
      assert.equal(call.headers.get('access-control-allow-credentials'), 'true');
      assert.match(call.headers.get('vary'), /Origin/);
    }
  });

  test('a preflight allows only the headers the interface sends, whatever it asks for', async () => {
    const pre = await preflight(WEB_ORIGIN, 'x-evil,cookie,content-type');
    assert.equal(pre.status, 204);
    const allowed = pre.headers.get('access-control-allow-headers').toLowerCase().split(/,\s*/);
    assert.deepEqual(allowed.sort(), ['accept', 'authorization', 'content-type', 'x-requested-with']);
  });

  test('refresh by cookie needs a JSON request or a custom header, which a cross-site form cannot send', async () => {
    const cookie = { Cookie: 'refresh_token=unknown-token' };
    const cases = [
      { name: 'text/plain form post', headers: { ...cookie, 'Content-Type': 'text/plain' }, status: 400 },
      { name: 'url-encoded form post', headers: { ...cookie, 'Content-Type': 'application/x-www-form-urlencoded' }, status: 400 },
      { name: 'JSON', headers: { ...cookie, 'Content-Type': 'application/json' }, status: 401 },
      { name: 'custom header', headers: { ...cookie, 'Content-Type': 'text/plain', 'X-Requested-With': 'quelt' }, status: 401 },
    ];
    for (const { name, headers, status } of cases) {
      const res = await fetch(`${server.url}/api/auth/refresh`, { method: 'POST', headers: { Origin: 'https://evil.example', ...headers }, body: '' });
      assert.equal(res.status, status, name);
    }
  });

  test('other origins get no CORS headers, and never a wildcard', async () => {
    for (const origin of ['https://evil.example', 'http://localhost:4174', 'quelt://app.evil', 'null', `${WEB_ORIGIN}/`]) {
      const pre = await preflight(origin);
      assert.equal(pre.status, 403, origin);
      assert.equal(pre.headers.get('access-control-allow-origin'), null, origin);
      const call = await fetch(`${server.url}/api/health`, { headers: { Origin: origin } });
      assert.equal(call.status, 200);
      assert.equal(call.headers.get('access-control-allow-origin'), null, origin);
      assert.equal(call.headers.get('access-control-allow-credentials'), null, origin);
    }
  });
});
