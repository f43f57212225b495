// Bad input gets a clear JSON error and never takes the service down.
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { after, before, describe, test } from 'node:test';
import { rawExchange } from '../lib/net.mjs';
import { getJson, signIn, startServer } from '../lib/server.mjs';

const MAX_BODY = 4096;

describe('bad input', () => {
  let server;
  let token;
  before(async () => {
    server = await startServer({ flags: ['--max-body', String(MAX_BODY)] });
    token = (await signIn(server.url, { password: server.demoPassword })).access_token;
  });
  after(() => server?.stop());

  test('each kind of bad request gets its status and a message', async () => {
    const json = { 'Content-Type': 'application/json' };
    const form = { 'Content-Type': 'application/x-www-form-urlencoded' };
    const cases = [
      { name: 'malformed JSON', path: '/api/auth/refresh', method: 'POST', headers: json, body: '{"refresh_token": "x"', status: 400 },
      { name: 'JSON that is not an object', path: '/api/auth/refresh', method: 'POST', headers: json, body: '["x"]', status: 400 },
      { name: 'malformed form', path: '/oauth/token', method: 'POST', headers: form, body: 'grant_type=%zz', status: 400 },
      { name: 'form endpoint given JSON', path: '/oauth/token', method: 'POST', headers: json, body: '{}', status: 400 },
      { name: 'oversized body', path: '/api/auth/refresh', method: 'POST', headers: json, body: `{"x":"${'a'.repeat(MAX_BODY * 4)}"}`, status: 413 },
      { name: 'unknown path', path: '/api/no-such-thing', method: 'GET', status: 404 },
      { name: 'unknown path outside the API', path: '/nothing/here', method: 'GET', status: 404 },
      { name: 'wrong method', path: '/api/auth/user', method: 'DELETE', status: 405 },
      { name: 'missing token', path: '/api/auth/user', method: 'GET', status: 401 },
      { name: 'bad token', path: '/api/auth/user', method: 'GET', headers: { Authorization: 'Bearer not.a.jwt' }, status: 401 },
      { name: 'not a bearer scheme', path: '/api/auth/user', method: 'GET', headers: { Authorization: `Basic ${token}` }, status: 401 },
      { name: 'malformed query', path: '/api/contacts?organization_id=%G1', method: 'GET', headers: { Authorization: `Bearer ${token}` }, status: 400 },
      { name: 'malformed path escape', path: '/api/organization/app/%ZZ', method: 'GET', headers: { Authorization: `Bearer ${token}` }, status: 400 },
    ];
    for (const { name, path, method, headers, body, status } of cases) {
      const res = await getJson(server.url, path, undefined, { method, headers, body });
      assert.equal(res.status, status, name);
      assert.match(res.headers.get('content-type'), /application\/json/, name);
      assert.equal(typeof res.body.message, 'string', name);
      if (status === 405) assert.equal(res.headers.get('allow'), 'GET');
    }
  });

  test('a body just under the limit is read; the limit counts the body, not the headers', async () => {
    const body = JSON.stringify({ refresh_token: 'x'.repeat(MAX_BODY - 40) });
    assert.ok(body.length <= MAX_BODY);
    const res = await getJson(server.url, '/api/auth/refresh', undefined, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
    assert.equal(res.status, 401);
  });

  test('garbage on the socket gets 400 and the service keeps serving', async () => {
    const answers = await Promise.all([
      rawExchange(server.url, 'NOT HTTP AT ALL\r\n\r\n'),
      rawExchange(server.url, 'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n'),
      rawExchange(server.url, `POST /api/auth/refresh HTTP/1.1\r\nHost: x\r\nContent-Length: ${MAX_BODY * 100}\r\n\r\n{"a":`),
    ]);
    assert.match(answers[0], /^HTTP\/1\.1 400/);
    assert.match(answers[1], /^HTTP\/1\.1 400/);
    assert.match(answers[2], /^HTTP\/1\.1 413/);
    // A client that vanishes mid-body must not hurt anyone else.
    const { hostname, port } = new URL(server.url);
    await new Promise((resolve) => {
      const s = connect(Number(port), hostname, () => {
        s.write('POST /api/auth/refresh HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{"refr');
        s.destroy();
        resolve();
      });
    });
    const health = await getJson(server.url, '/api/health');
    assert.deepEqual([health.status, health.body], [200, { status: 'ok' }]);
    assert.ok(server.proc.running);
  });

  test('the request log names method, path and status but never query strings or tokens', async () => {
    const secret = 'secret-query-value-123';
    await getJson(server.url, `/api/contacts?organization_id=x&token=${secret}`, token);
    await getJson(server.url, '/api/auth/refresh', undefined, { method: 'POST', body: JSON.stringify({ refresh_token: secret }) });
    const line = await server.proc.waitForLine(/^GET \/api\/contacts \d{3} [\d.]+ms$/, { stream: 'stderr' });
    assert.ok(line);
    assert.ok(!server.proc.stderr.includes(secret));
    assert.ok(!server.proc.stderr.includes(token));
    assert.ok(!server.proc.stderr.includes(server.demoPassword));
  });
});
