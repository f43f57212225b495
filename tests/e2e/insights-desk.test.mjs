// Insights and the ticket report in the real host: the period changes the figures, a trend day
// focuses the screen, and the exported workbook lands in the user's download folder (from XDG's
// user-dirs) under a name that overwrites nothing, with a desktop notification.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

let server;
let env;
let desk;
let admin;
let downloads;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  server = await startServer();
  env = await DeskEnvironment.start({ notifications: true, env: { QUELT_AUTH_URL: server.url } });
  downloads = path.join(env.home, 'Fetched');
  mkdirSync(downloads);
  writeFileSync(path.join(env.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Fetched"\n');
  desk = await env.startDesk();
  admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  await desk.signInTo(server, { login: 'admin@demo.test', path: 'insights' });
});

after(async () => {
  await env?.stop();
  await server?.stop();
});

const page = () => desk.session;
const find = (xpath, what = xpath) => waitFor(async () => {
  try {
    return await page().findElementByXPath(xpath);
  } catch {
    return false;
  }
}, { what, timeout: 20000 });
// A click that lands while the page is still laying out can hit something else; wait until it lands.
const clickWhenClear = (xpath, what) => waitFor(async () => {
  try {
    await page().click(await find(xpath, what));
    return true;
  } catch (error) {
    if (/intercepted/.test(error.message)) return false;
    throw error;
  }
}, { what: `a clear click on ${what}`, timeout: 20000 });
const statValue = (label) => page().execute(
  'const card = document.querySelector(`[data-stat="${arguments[0]}"]`); return card ? card.children[1].textContent : null;', [label]);
const waitForStat = (label, value) => waitFor(async () => (await statValue(label)) === String(value), { what: `${label} to read ${value}`, timeout: 20000 });

test('the period and a trend day change what insights shows', check(async () => {
  const month = await admin.ok('GET', '/api/insights/tickets', { query: { range: '30d' } });
  await waitForStat('Total Tickets', month.total);
  await page().click(await find('//button[@data-testid="period-button"]'));
  // The menu fades in; a click during the fade can miss its item.
  await waitFor(() => page().execute('const m = document.querySelector("[role=menu]"); return !!m && getComputedStyle(m).opacity === "1"'),
    { what: 'the period menu to open' });
  await page().click(await find('//*[@role="menuitem"][normalize-space()="Last 7 days"]'));
  const week = await admin.ok('GET', '/api/insights/tickets', { query: { range: '7d' } });
  await waitFor(() => page().execute('return document.querySelector("[data-testid=period-button]").textContent === "Last 7 days"'), { what: 'the period button' });
  await waitForStat('Total Tickets', week.total);

  const busy = week.trend.findLast((d) => d.open + d.closed + d.pending > 0);
  assert.ok(busy, 'the demo data has a day with tickets this week');
  await page().click(await find('//*[normalize-space()="Ticket Trend"]/ancestor::div[contains(@class, "mantine-Card-root")][1]//label[normalize-space()="Table"]'));
  // The screen writes days in the interface's language, from the day's date.
  const shownDay = new Intl.DateTimeFormat('en', { month: 'short', day: 'numeric', timeZone: 'UTC' }).format(new Date(`${busy.iso_date}T00:00:00Z`));
  await page().click(await find(`//button[@aria-label="Open the overview of ${shownDay}"]`));
  await find('//*[@data-testid="day-summary"]', 'the day summary');
  const day = await admin.ok('GET', '/api/insights/tickets/day', { query: { date: busy.iso_date } });
  await waitForStat('Total Tickets', day.tickets.length);
  await find(`//*[contains(normalize-space(), "Selected day · ${shownDay}")]`);
}));

test('the ticket report exports into the download folder, never over an earlier file', check(async () => {
  await page().navigate(`${APP_ORIGIN}/demo/reports/ticket`);
  const exportButton = '//button[normalize-space()="Export All to Excel"][not(@disabled)][not(@data-loading)]';
  await clickWhenClear(exportButton, 'the export button');
  const first = await waitFor(() => readdirSync(downloads).find((f) => /^ticket-report-all-demo-\d{4}-\d{2}-\d{2}\.xlsx$/.test(f)),
    { what: 'the workbook in the download folder', timeout: 20000 });
  const note = await env.notifications.waitForNotification((n) => n.summary === 'Download complete', 'the download notification');
  assert.ok(note.body.includes(first) && note.body.includes(downloads), note.body);
  assert.ok(note.actions.includes('open-folder'), 'the notification offers to open the folder');

  const read = JSON.parse(execFileSync('/usr/bin/python3', ['-c', `
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({"title": ws.title, "header": [c.value for c in ws[1]][:3], "rows": ws.max_row}))`, path.join(downloads, first)], { encoding: 'utf8' }));
  assert.equal(read.title, 'All Tickets');
  assert.deepEqual(read.header, ['Ticket Number', 'Title', 'Status']);
  assert.ok(read.rows > 1, 'the demo tickets are in it');

  await clickWhenClear(exportButton, 'the export button again');
  const second = first.replace('.xlsx', ' (1).xlsx');
  await waitFor(() => existsSync(path.join(downloads, second)), { what: second, timeout: 20000 });
  assert.equal(readdirSync(downloads).length, 2, 'the first file is still there');
}));

test('an agent\'s tickets export as CSV that a CSV reader takes back whole', check(async () => {
  const me = (await admin.ok('GET', '/api/insights/agents', { query: { range: '30d' } })).agents.find((a) => a.name === 'Ada Admin');
  const mine = await admin.ok('GET', '/api/tickets/report', { query: { page: '1', limit: '200', filter_type: 'all', assigned_agent_id: me.agent_id } });
  await page().navigate(`${APP_ORIGIN}/demo/reports/agents`);
  await clickWhenClear(`//tr[@data-agent="${me.agent_id}"]//button[normalize-space()="View →"][not(@disabled)]`, 'the agent\'s view');
  await clickWhenClear('//button[normalize-space()="Export CSV"][not(@disabled)]', 'Export CSV');
  const file = await waitFor(() => readdirSync(downloads).find((f) => /^agent-Ada-Admin-\d{4}-\d{2}-\d{2}\.csv$/.test(f)), { what: 'the CSV', timeout: 20000 });
  const rows = JSON.parse(execFileSync('/usr/bin/python3', ['-c', `
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f))))`, path.join(downloads, file)], { encoding: 'utf8' }));
  assert.deepEqual(rows[0], ['Ticket#', 'Title', 'Customer', 'Priority', 'Status', 'SLA', 'Created', 'Last Activity', 'Resolved']);
  assert.equal(rows.length - 1, mine.pagination.total, 'one line per ticket of the agent');
  assert.ok(rows.slice(1).every((r) => r.length === 9), 'every line has its nine fields');
}));
