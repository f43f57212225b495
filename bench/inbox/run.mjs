#!/usr/bin/env node
// The inbox in Chromium on the built interface against the release service with 100,000 tickets:
// page switches ("Next" clicked → the new rows painted) against an in-app navigation to an empty
// route in the same run, then a burst of hub events while the inbox is shown: the longest task the
// page saw (PerformanceObserver) and whether the rows are right at the end.
// Usage: node bench/inbox/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_TICKETS, default 100000; BENCH_SWITCHES, default 40; BENCH_EVENTS_PER_S, BENCH_EVENT_SECONDS)
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { serviceBinary, startBenchServer } from '../lib/service.mjs';

const { APP_ID, getJson, signIn } = await import('../../tests/lib/server.mjs');
const { launchBrowser, serveUi, signInThroughPages } = await import('../../tests/lib/browser.mjs');
const { clientFor, statusIds } = await import('../../tests/lib/tickets.mjs');
const run = promisify(execFile);

const COUNT = process.env.BENCH_TICKETS ?? '100000';
const SWITCHES = Number(process.env.BENCH_SWITCHES ?? 40);
const RATE = Number(process.env.BENCH_EVENTS_PER_S ?? 100);
const SECONDS = Number(process.env.BENCH_EVENT_SECONDS ?? 10);
const storeBin = join(dirname(serviceBinary()), '..', 'bench', 'tickets', 'tickets_bench_store');
if (!existsSync(storeBin)) {
  console.error(`missing ${storeBin}; build the bench target tickets_bench_store next to the service`);
  process.exit(2);
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let server;
let ui;
let browser;
try {
  ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startBenchServer({ flags: ['--web-origin', ui.url] });
  const admin = await signIn(server.url, { password: server.demoPassword });
  const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data.find((w) => w.nick_name === 'demo');
  console.log(`adding ${COUNT} tickets`);
  await run(storeBin, [server.dataDir, COUNT, server.demoPassword], { maxBuffer: 1 << 24 });
  const api = clientFor(server.url, admin.access_token, demo.id);

  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login: 'admin@demo.test', password: server.demoPassword });
  await page.waitForURL(`${ui.url}/demo/dashboard`);
  await page.goto(`${ui.url}/demo/tickets?filter=AllTickets`);
  await page.locator('.inbox-list [data-ticket-id]').first().waitFor({ timeout: 60000 });

  // One timed step in the page: act, then wait for `done` and the next paint.
  const timed = (action) =>
    page.evaluate(async (step) => {
      const first = () => document.querySelector('.inbox-list [data-ticket-id]')?.getAttribute('data-ticket-id');
      const before = first();
      const started = performance.now();
      if (step === 'next') [...document.querySelectorAll('[data-testid=inbox-pager] button')].at(-1).click();
      if (step === 'prev') [...document.querySelectorAll('[data-testid=inbox-pager] button')].at(-2).click();
      if (step === 'away') {
        history.pushState(null, '', '/demo/bench-empty');
        dispatchEvent(new PopStateEvent('popstate'));
      }
      if (step === 'back') history.back();
      const done = () => (step === 'away' ? !document.querySelector('.inbox') : (first() && first() !== before && !document.querySelector('.inbox [aria-busy=true]')));
      while (!done()) await new Promise((r) => requestAnimationFrame(r));
      await new Promise((r) => requestAnimationFrame(r));
      return performance.now() - started;
    }, action);

  const switches = [];
  const navigations = [];
  for (let i = 0; i < SWITCHES; i++) {
    switches.push(await timed(i % 2 === 0 ? 'next' : 'prev'));
    navigations.push(await timed('away'));
    await page.goBack();
    await page.locator('.inbox-list [data-ticket-id]').first().waitFor();
  }
  const row = (name, values) =>
    console.log(`${name.padEnd(40)} ${percentile(values, 50).toFixed(1).padStart(8)} ${percentile(values, 95).toFixed(1).padStart(8)}`);
  console.log(`\n${SWITCHES} rounds${' '.repeat(24)}   p50 ms   p95 ms`);
  row('in-app navigation to an empty route', navigations);
  row('page switch (Next/Prev → rows painted)', switches);
  console.log(`page switch ÷ navigation: p50 ${(percentile(switches, 50) / percentile(navigations, 50)).toFixed(2)}, p95 ${(percentile(switches, 95) / percentile(navigations, 95)).toFixed(2)}`);

  // The burst: status changes on the rows on screen, RATE per second for SECONDS.
  await page.goto(`${ui.url}/demo/tickets?filter=AllTickets`);
  await page.locator('.inbox-list [data-ticket-id]').first().waitFor();
  await page.evaluate(() => {
    window.__longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longest = Math.max(window.__longest, e.duration);
    }).observe({ type: 'longtask', buffered: false });
  });
  const statuses = Object.values(await statusIds(api));
  const shown = await page.locator('.inbox-list [data-ticket-id]').evaluateAll((cards) => cards.map((c) => c.getAttribute('data-ticket-id')));
  const total = RATE * SECONDS;
  const started = Date.now();
  const pending = [];
  for (let i = 0; i < total; i++) {
    const due = started + (i * 1000) / RATE;
    if (due > Date.now()) await sleep(due - Date.now());
    pending.push(api.call('PUT', `/api/tickets/${shown[i % shown.length]}/status/${statuses[i % statuses.length]}`));
  }
  const answers = await Promise.all(pending);
  const sent = (Date.now() - started) / 1000;
  // Settled: the rows on screen are the service's first page.
  const expected = (await api.ok('GET', '/api/tickets', { query: { filter_type: 'all', page: '1', limit: '10' } })).items;
  const deadline = Date.now() + 15000;
  let matches = false;
  while (!matches && Date.now() < deadline) {
    const now = await page.locator('.inbox-list [data-ticket-id]').evaluateAll((cards) => cards.map((c) => [c.getAttribute('data-ticket-id'), c.innerText]));
    // An open ticket someone took reads "In Progress" on the cards.
    const shownStatus = (t) => (t.ticket_status_name === 'Open' && t.assigned_agent_id ? 'In Progress' : t.ticket_status_name);
    matches = now.length === expected.length && now.every(([id, text], i) => id === expected[i].id && text.includes(shownStatus(expected[i])));
    if (!matches) await sleep(200);
  }
  const longest = await page.evaluate(() => window.__longest);
  console.log(`\nburst: ${total} status changes in ${sent.toFixed(1)} s (${answers.filter((a) => a.status !== 200).length} refused)`);
  console.log(`longest task during the burst: ${longest.toFixed(0)} ms (goal: none over 50 ms)`);
  console.log(`rows equal to the service's first page afterwards: ${matches ? 'yes' : 'no'}`);
  await context.close();
} finally {
  await browser?.close();
  await server?.stop();
  await ui?.stop();
}
