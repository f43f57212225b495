// Requests framed in ways the service does not implement are refused and closed, and no request,
// however malformed, ends the process.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { rawExchange } from '../lib/net.mjs';
import { getJson, startServer } from '../lib/server.mjs';

const chunkedWithTrailer = (name, value) =>
  'POST /api/auth/refresh HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\n' +
  `2\r\n{}\r\n0\r\n${name}: ${value}\r\n\r\n`;

// A second request hidden in the body: if it ran, its answer (a 404 for a made-up path) would follow.
const smuggled = 'GET /smuggled-request HTTP/1.1\r\nHost: x\r\n\r\n';
const withEncoding = (encoding) =>
  `POST /api/auth/refresh HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: ${encoding}\r\n\r\n${smuggled}`;

describe('request framing', () => {
  let server;
  before(async () => {
    server = await startServer({ demo: false });
  });
  after(() => server?.stop());

  async function assertServing() {
    const health = await getJson(server.url, '/api/health');
    assert.equal(health.status, 200);
    assert.ok(server.proc.running);
  }

  test('oversized trailer fields get 400 and the service keeps serving', async () => {
    const big = 'a'.repeat(70 * 1024);
    for (const [name, value] of [['X-Trailer', big], [`X-${big}`, 'v'], ['X-Trailer', 'a'.repeat(1024 * 1024)]]) {
      const answer = await rawExchange(server.url, chunkedWithTrailer(name, value));
      assert.match(answer, /^HTTP\/1\.1 400/);
      await assertServing();
    }
  });

  test('a Transfer-Encoding other than exactly chunked is refused and the body never runs', async () => {
    const cases = ['gzip', 'chunked, identity', 'identity', 'gzip, chunked', 'chunkedx'];
    for (const encoding of cases) {
      const answer = await rawExchange(server.url, withEncoding(encoding));
      assert.match(answer, /^HTTP\/1\.1 400/, encoding);
      assert.equal(answer.match(/HTTP\/1\.1 /g).length, 1, `${encoding}: one answer only`);
      assert.doesNotMatch(answer, /404/, encoding);
      assert.match(answer, /Connection: close/i, encoding);
    }
    const both = await rawExchange(server.url,
      `POST /api/auth/refresh HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n${smuggled}`);
    assert.match(both, /^HTTP\/1\.1 400/);
    assert.equal(both.match(/HTTP\/1\.1 /g).length, 1);
  });

  test('HTTP/1.1 without exactly one Host is refused; HTTP/1.0 may omit it', async () => {
    const missing = await rawExchange(server.url, 'GET /api/health HTTP/1.1\r\n\r\n');
    assert.match(missing, /^HTTP\/1\.1 400/);
    const twice = await rawExchange(server.url, 'GET /api/health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n');
    assert.match(twice, /^HTTP\/1\.1 400/);
    const old = await rawExchange(server.url, 'GET /api/health HTTP/1.0\r\n\r\n');
    assert.match(old, /^HTTP\/1\.0 200/);
  });

  test('a well-formed chunked request is still served', async () => {
    const answer = await rawExchange(server.url,
      'POST /api/auth/refresh HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n' +
      '2\r\n{}\r\n0\r\n\r\n');
    assert.match(answer, /^HTTP\/1\.1 401/);
  });

  test('every answer forbids sniffing and referrers; HTML answers also framing', async () => {
    const json = await fetch(`${server.url}/api/health`);
    assert.equal(json.headers.get('x-content-type-options'), 'nosniff');
    assert.equal(json.headers.get('referrer-policy'), 'same-origin');
    assert.equal(json.headers.get('x-frame-options'), null);
    const page = await fetch(`${server.url}/oauth/authorize?client_id=nobody`);
    assert.equal(page.status, 400);
    assert.match(page.headers.get('content-type'), /text\/html/);
    assert.equal(page.headers.get('x-frame-options'), 'DENY');
    assert.equal(page.headers.get('x-content-type-options'), 'nosniff');
    const csp = page.headers.get('content-security-policy');
    assert.match(csp, /default-src 'none'/);
    assert.match(csp, /frame-ancestors 'none'/);
    assert.doesNotMatch(csp, /unsafe-inline/);
  });
});
