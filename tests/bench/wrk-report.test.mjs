// The benchmarks read wrk's report whatever unit its latencies come in.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { parseWrk } from '../../bench/lib/service.mjs';

const report = (p99) => `Running 3s test @ http://127.0.0.1:1/api/health
  2 threads and 32 connections
  Latency Distribution
     50%  310.00us
     75%  402.00us
     90%  501.00us
     99%  ${p99}
  4000 requests in 3.00s, 1.00MB read
  Non-2xx or 3xx responses: 7
Requests/sec:   1333.33
Transfer/sec:    341.00KB
`;

test('p99 in every unit wrk prints, with its trailing blanks', () => {
  const cases = [['812.00us', 0.812], ['3.21ms', 3.21], ['1.02s ', 1020], ['1.50m ', 90000], ['2.00h', 7200000]];
  for (const [printed, ms] of cases) {
    const parsed = parseWrk(report(printed));
    assert.ok(Math.abs(parsed.p99 - ms) < 1e-9, printed);
    assert.equal(parsed.rps, 1333.33);
    assert.equal(parsed.non2xx, 7);
  }
});

test('a report without latencies is an error, not a crash later on', () => {
  assert.throws(() => parseWrk('Requests/sec: 1.0\n'), /no 99% latency/);
});
