#!/usr/bin/env node
// The board's kanban in Chromium on the built interface against the release service: the first
// render of 500 cards against 20 cards in the same run (columns hold only the cards in sight),
// and frame times (with the frame rate unlimited) and long tasks while one card is dragged across
// the columns of 500. Prints figures only.
import { median, startBenchServer } from '../lib/service.mjs';
import { launchBrowser, serveUi } from '../../tests/lib/browser.mjs';
import { APP_ID, getJson, signIn } from '../../tests/lib/server.mjs';
import { clientFor, statusIds, workspaceIds } from '../../tests/lib/tickets.mjs';

const CARDS = Number(process.env.BENCH_CARDS ?? 500);
const SMALL = 20;
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

async function seed(url, password) {
  const { access_token: token } = await signIn(url, { login: 'admin@demo.test', password });
  const ws = (await workspaceIds(url, token)).demo;
  const client = clientFor(url, token, ws);
  const ids = await statusIds(client);
  const me = JSON.parse(Buffer.from(token.split('.')[1], 'base64url')).sub;
  const made = [];
  for (let i = 0; i < CARDS; i += 50) {
    const batch = await Promise.all(Array.from({ length: Math.min(50, CARDS - i) }, (_, j) =>
      client.ok('POST', '/api/tickets', { body: { title: `Bench card ${i + j}`, priority: (i + j) % 4, ticket_status_id: ids.Open } })));
    made.push(...batch.map((t) => t.id));
  }
  for (let i = 0; i < made.length; i += 200) {
    await client.ok('POST', '/api/tickets/bulk', { body: { ticket_ids: made.slice(i, i + 200), assigned_agent_id: me } });
  }
  return { token, ws };
}

async function main() {
  let server;
  const ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startBenchServer({ flags: ['--web-origin', ui.url] });
  // Without the display's 60 Hz clock the next frame starts as soon as the last is done, so the
  // time between frames is the time a frame takes (with the clock, it can never be under 16.7 ms).
  const browser = await launchBrowser({ args: ['--disable-frame-rate-limit', '--disable-gpu-vsync'] });
  try {
    await seed(server.url, server.demoPassword);
    const tokens = await signIn(server.url, { login: 'admin@demo.test', password: server.demoPassword });
    const list = await getJson(server.url, `/api/organization/app/${APP_ID}`, tokens.access_token);
    const demo = list.body.data.find((w) => w.nick_name === 'demo');
    const page = await (await browser.newContext({ viewport: { width: 1600, height: 1000 } })).newPage();
    let limit = CARDS;
    // The small run is the same answer cut to its first 20 tickets.
    await page.route('**/api/tickets?*', async (route) => {
      const res = await route.fetch();
      const body = await res.json();
      if (body?.data?.items) body.data.items = body.data.items.slice(0, limit);
      await route.fulfill({ response: res, json: body });
    });
    await page.goto(`${ui.url}/`);
    await page.evaluate(([a, r, d]) => {
      localStorage.setItem('access_token', a);
      localStorage.setItem('refresh_token', r);
      localStorage.setItem('demo_organization', JSON.stringify(d));
      localStorage.setItem('tkv2_view', 'kanban');
      localStorage.setItem('tkv2_filter', 'MyTickets');
    }, [tokens.access_token, tokens.refresh_token, demo]);

    const render = async (n) => {
      limit = n;
      const start = Date.now();
      await page.goto(`${ui.url}/demo/tickets-v2`);
      // The columns hold only the cards in sight; the board says how many it placed.
      await page.waitForFunction((count) => Number(document.querySelector('[data-testid=kanban]')?.dataset.cards ?? 0) >= count
        && document.querySelectorAll('[data-testid=kanban-card]').length > 0, Math.min(n, CARDS), { timeout: 60000, polling: 'raf' });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      return Date.now() - start;
    };
    const small = [], large = [];
    await render(SMALL);
    for (let i = 0; i < ROUNDS; i++) {
      small.push(await render(SMALL));
      large.push(await render(CARDS));
    }

    // The window's first press opens the audio output for notification sounds (a one-time cost of
    // the session, not of dragging): press once on the board's header first, as a user has.
    await page.locator('[data-testid=kanban-column][data-column="Open"] p').first().click();
    // One drag across four columns, pointer moves on every frame; frames and long tasks recorded in the page.
    const drags = [];
    for (let i = 0; i < 3; i++) {
      drags.push(await page.evaluate(async () => {
        const longTasks = [];
        const observer = new PerformanceObserver((l) => l.getEntries().forEach((e) => longTasks.push(e.duration)));
        observer.observe({ type: 'longtask', buffered: false });
        const column = (name) => document.querySelector(`[data-testid=kanban-column][data-column="${name}"]`);
        const card = column('Open').querySelector('[data-testid=kanban-card]') ?? column('In Progress').querySelector('[data-testid=kanban-card]');
        const from = card.getBoundingClientRect();
        const to = column('Resolved').getBoundingClientRect();
        const send = (x, y, type, target) => target.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: x, clientY: y, pointerId: 1, button: 0, buttons: type === 'pointerup' ? 0 : 1, isPrimary: true, pointerType: 'mouse' }));
        const x0 = from.left + from.width / 2, y0 = from.top + from.height / 2, x1 = to.left + to.width / 2, y1 = to.top + 80;
        const frames = [];
        send(x0, y0, 'pointerdown', card);
        await new Promise((done) => {
          let i = 0, last = performance.now();
          const step = (now) => {
            frames.push(now - last);
            last = now;
            i++;
            send(x0 + ((x1 - x0) * i) / 60, y0 + ((y1 - y0) * i) / 60, 'pointermove', document);
            if (i < 60) requestAnimationFrame(step);
            else {
              send(x1, y1, 'pointerup', document);
              requestAnimationFrame(() => requestAnimationFrame(() => done()));
            }
          };
          requestAnimationFrame(step);
        });
        observer.disconnect();
        return { frames: frames.slice(1), longTasks };
      }));
      await page.waitForTimeout(500);
    }
    const frames = drags.flatMap((d) => d.frames);
    const longTasks = drags.flatMap((d) => d.longTasks);
    const ratio = median(large) / median(small);
    console.log(`kanban first render: ${SMALL} cards ${median(small)} ms, ${CARDS} cards ${median(large)} ms (median of ${ROUNDS})`);
    console.log(`kanban render ratio ${CARDS}/${SMALL}: ${ratio.toFixed(2)}`);
    console.log(`drag across columns with ${CARDS} cards, frame rate unlimited: frame p95 ${percentile(frames, 95).toFixed(1)} ms (target <= 16.7), p50 ${median(frames).toFixed(1)} ms, ${frames.length} frames, ${frames.filter((f) => f > 16.7).length} over 16.7 ms`);
    console.log(`long tasks during the drags: ${longTasks.length}, longest ${longTasks.length ? Math.max(...longTasks).toFixed(0) : 0} ms (target: none over 50 ms)`);
  } finally {
    await browser.close();
    await server.stop();
    await ui.stop();
  }
}

await main();
