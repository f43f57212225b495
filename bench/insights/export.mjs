// The ticket report's workbook export in Chromium against the bench service: the view of the last
// `windowDays` days (about 10,000 of a year's 100,000 tickets), the time from the export click to
// the browser's download, and the main thread's long tasks meanwhile.
import { launchBrowser, signInThroughPages } from '../../tests/lib/browser.mjs';

const day = (msAgo) => new Date(Date.now() - msAgo).toISOString().slice(0, 10);

export async function exportFigures({ ui, server, windowDays }) {
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1440, height: 900 } });
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.__longTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, duration: e.duration });
      }).observe({ type: 'longtask', buffered: true });
    });
    await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login: 'admin@demo.test', password: server.demoPassword });
    await page.waitForURL(`${ui.url}/demo/dashboard`);
    const query = new URLSearchParams({ from: day((windowDays - 1) * 86400_000), to: day(0) });
    const loaded = page.waitForResponse((r) => r.url().includes('/api/tickets/report') && r.url().includes('page=1&'));
    await page.goto(`${ui.url}/demo/reports/ticket?${query}`);
    const first = await (await loaded).json();
    const button = page.getByRole('button', { name: 'Export All to Excel' });
    await button.and(page.locator(':enabled')).waitFor({ timeout: 120_000 });
    const rows = first.data?.pagination?.total ?? '?';
    const started = await page.evaluate(() => performance.now());
    const download = page.waitForEvent('download', { timeout: 120_000 });
    await button.click();
    await download;
    const { ended, tasks } = await page.evaluate(() => ({ ended: performance.now(), tasks: window.__longTasks }));
    const during = tasks.filter((t) => t.start + t.duration >= started && t.start <= ended);
    return {
      rows,
      ms: ended - started,
      longest: Math.max(0, ...during.map((t) => t.duration)),
      longTasks: during.length,
    };
  } finally {
    await browser.close();
  }
}
