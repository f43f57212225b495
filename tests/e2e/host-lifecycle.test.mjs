// Second launches, close-to-hide and the tray item, on the WebDriver-driven instance that owns the
// single-instance name, with a stand-in tray host on the same private bus.
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { after, before, test } from 'node:test';
import { WebSocketServer } from 'ws';
import { DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { describeExit } from '../lib/process.mjs';
import { waitFor } from '../lib/wait.mjs';

const DEEP_LINK_EVENT = 'deep-link://new-url';
const CALLBACK = 'io.quelt.queltdesk://oauth/callback';

let env;
let desk;
let sentinels = 0;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  env = await DeskEnvironment.start({ watcher: true });
  desk = await env.startDesk();
  await desk.record(DEEP_LINK_EVENT);
});

after(async () => {
  await env?.stop();
});

async function secondLaunch(args) {
  const launch = env.launch(args, { name: `second launch ${JSON.stringify(args)}` });
  const exit = await launch.waitForExit(20000);
  assert.equal(exit.code, 0, `${describeExit(exit)}\n${launch.describe()}`);
}

async function deepLinks() {
  return (await desk.recorded(DEEP_LINK_EVENT)) ?? [];
}

// Hand-offs are handled in order, so once a later valid link arrives every earlier launch has had its effect.
async function sentinelLink() {
  const url = `${CALLBACK}?sentinel=${++sentinels}`;
  await secondLaunch([url]);
  await waitFor(async () => (await deepLinks()).some((p) => JSON.stringify(p) === JSON.stringify([url])),
    { what: `the sentinel deep link ${url}` });
  return url;
}

// A plain second launch restores the window; tests that start from a shown window use it.
async function show() {
  await secondLaunch([]);
  await desk.waitForVisibility(true);
}

async function hide() {
  await desk.requestClose();
  await desk.waitForVisibility(false);
}

test('a second launch with one deep link delivers it exactly once and brings the hidden window back', check(async () => {
  await desk.waitForVisibility(true);
  await hide();
  const before = (await deepLinks()).length;
  const url = `${CALLBACK}?code=abc123&state=xyz`;
  await secondLaunch([url]);
  await desk.waitForVisibility(true, 'the second launch to show and focus the window', { focused: true });
  const sentinel = await sentinelLink();
  assert.deepEqual((await deepLinks()).slice(before), [[url], [sentinel]]);
  const current = await desk.invoke('plugin:deep-link|get_current');
  assert.deepEqual(current, { ok: true, value: [sentinel] });
  assert.equal((await env.windows(desk.pid)).length, 1, 'a second launch never opens a second window');
}));

test('second launches with anything but exactly one deep link deliver nothing', check(async () => {
  const cases = [
    { name: 'the link and a second argument', args: [`${CALLBACK}?code=1`, '--extra'] },
    { name: 'two links', args: [`${CALLBACK}?code=2`, `${CALLBACK}?code=3`] },
    { name: 'another scheme', args: ['https://example.com/oauth/callback?code=4'] },
    { name: 'not a URL', args: ['just some words'] },
    { name: 'the scheme as a prefix of another', args: ['io.quelt.queltdesk.evil://oauth/callback'] },
    { name: 'no arguments', args: [] },
  ];
  for (const c of cases) {
    const before = (await deepLinks()).length;
    await secondLaunch(c.args);
    const sentinel = await sentinelLink();
    assert.deepEqual((await deepLinks()).slice(before), [[sentinel]], c.name);
  }
}));

test('closing hides the window while the interface keeps running its timers and sockets', check(async () => {
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await once(server, 'listening');
  const messages = 20;
  server.on('connection', (socket) => {
    socket.on('message', (data) => {
      if (String(data) !== 'start') return;
      let sent = 0;
      const timer = setInterval(() => {
        socket.send(String(++sent));
        if (sent === messages) clearInterval(timer);
      }, 50);
    });
  });
  try {
    await show();
    await desk.session.executeAsync(`
      const [port, done] = arguments;
      window.__ticks = 0;
      setInterval(() => window.__ticks++, 50);
      window.__received = [];
      const socket = new WebSocket('ws://127.0.0.1:' + port);
      socket.onmessage = (m) => window.__received.push(m.data);
      socket.onopen = () => done(true);
      window.__socket = socket;`, [server.address().port]);
    await hide();
    const ticksWhenHidden = await desk.session.execute('return window.__ticks');
    await desk.session.execute('window.__socket.send("start")');
    await waitFor(async () => (await desk.session.execute('return window.__received.length')) === messages,
      { what: 'every socket message to reach the hidden page' });
    assert.deepEqual(await desk.session.execute('return window.__received'),
      Array.from({ length: messages }, (_, i) => String(i + 1)));
    await waitFor(async () => (await desk.session.execute('return window.__ticks')) >= ticksWhenHidden + 20,
      { what: 'timers to keep firing in the hidden page' });
    assert.equal((await desk.mainWindow()).viewable, false, 'the window stayed hidden meanwhile');
    assert.doesNotThrow(() => process.kill(desk.pid, 0), 'the host process lives');
  } finally {
    await desk.session.execute('window.__socket && window.__socket.close()').catch(() => {});
    await new Promise((resolve) => server.close(resolve));
  }
}));

test('the tray item is registered with its id, tooltip and two-item menu', check(async () => {
  const item = await env.watcher.waitForItem(desk.pid);
  assert.equal(item.path, '/StatusNotifierItem');
  const props = await env.watcher.properties();
  assert.equal(props.Id, 'main');
  assert.equal(props.ToolTip.title, 'Quelt Desk');
  assert.equal(props.ItemIsMenu, false, 'a left click must not open the menu');
  for (const [width, height, bytes] of props.IconPixmap) assert.equal(bytes, width * height * 4);
  assert.ok(props.IconPixmap.length > 0, 'the tray shows the default window icon');
  const menu = await env.watcher.menu();
  assert.deepEqual(menu.map(({ label, enabled }) => ({ label, enabled })), [
    { label: 'Open Quelt Desk', enabled: true },
    { label: 'Quit Quelt Desk', enabled: true },
  ]);
}));

test('only a left click or "Open Quelt Desk" brings the hidden window back focused, with the page not reloaded', check(async () => {
  await env.watcher.waitForItem(desk.pid);
  await show();
  const marker = await desk.session.execute('return (window.__marker = Math.random())');
  const gestures = [
    { name: 'left click', act: () => env.watcher.activate(), shows: true },
    { name: 'context-menu gesture', act: () => env.watcher.contextMenu(), shows: false },
    { name: 'middle click', act: () => env.watcher.secondaryActivate(), shows: false },
    { name: '"Open Quelt Desk"', act: () => env.watcher.clickMenu('Open Quelt Desk'), shows: true },
  ];
  for (const g of gestures) {
    await hide();
    await g.act();
    if (g.shows) {
      await desk.waitForVisibility(true, `the ${g.name} to show and focus the window`, { focused: true });
    } else {
      // A bridge round trip runs the host's main loop past the gesture before the window is looked at.
      assert.deepEqual(await desk.invoke('plugin:window|is_visible'), { ok: true, value: false }, g.name);
      assert.equal((await desk.mainWindow()).viewable, false, g.name);
    }
    assert.equal(await desk.session.execute('return window.__marker'), marker, `${g.name}: the page was not reloaded`);
  }
}));
