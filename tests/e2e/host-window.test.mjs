// The host binary under WebDriver: the window, the entry page, the bridge and reloading deep routes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, builtVersion, withDiagnostics } from '../lib/desk.mjs';
import { waitFor } from '../lib/wait.mjs';

let env;
let desk;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  env = await DeskEnvironment.start();
  desk = await env.startDesk();
});

after(async () => {
  await env?.stop();
});

test('the main window opens titled "Quelt Desk" at its configured size with the entry page rendered', check(async () => {
  const window = await desk.waitForVisibility(true);
  assert.equal(window.title, 'Quelt Desk');
  assert.deepEqual([window.width, window.height], [1440, 900]);
  assert.equal(await desk.session.title(), 'Quelt Desk');
  assert.equal(await desk.session.url(), `${APP_ORIGIN}/`);
  await waitFor(() => desk.session.execute(
    'return document.getElementById("root")?.childElementCount > 0 && document.body.innerText.includes("Quelt Desk")'),
  { what: 'the entry page to render the product name' });
  const version = await waitFor(() => desk.session.execute(
    'const line = document.querySelector("[data-testid=host-version]"); return line && line.textContent !== "…" && line.textContent'),
  { what: 'the entry page to show the host version' });
  assert.equal(version, `Version ${builtVersion()}`);
}));

test('bridge commands answer, and those outside the permission table are refused by name', check(async () => {
  const cases = [
    { cmd: 'plugin:app|version', args: {}, expect: { ok: true, value: builtVersion() } },
    { cmd: 'plugin:app|identifier', args: {}, expect: { ok: true, value: 'io.quelt.queltdesk' } },
    { cmd: 'plugin:window|set_title', args: { value: 'x' }, error: /^plugin:window\|set_title not allowed$/ },
    { cmd: 'plugin:opener|open_url', args: { url: 'file:///etc/passwd' }, error: /not allowed/ },
    { cmd: 'plugin:nosuch|thing', args: {}, error: /plugin:nosuch\|thing/ },
  ];
  for (const c of cases) {
    const answer = await desk.invoke(c.cmd, c.args);
    if (c.expect) assert.deepEqual(answer, c.expect, c.cmd);
    else {
      assert.equal(answer.ok, false, `${c.cmd} should fail, got ${JSON.stringify(answer)}`);
      assert.match(answer.error, c.error, c.cmd);
    }
  }
  assert.equal(await desk.session.title(), 'Quelt Desk', 'a refused set_title must not change the title');
}));

test('reloading a deep route reloads that URL and is answered with the entry document', check(async () => {
  const entryScript = 'return [...document.scripts].map((s) => s.getAttribute("src")).filter(Boolean)';
  await desk.session.navigate(`${APP_ORIGIN}/`);
  const entryScripts = await desk.session.execute(entryScript);
  assert.ok(entryScripts.length > 0, 'the entry document loads its scripts');

  const route = '/demo/tickets/42?tab=chat';
  await desk.session.navigate(`${APP_ORIGIN}${route}`);
  await desk.session.execute('window.__beforeReload = true');
  await desk.session.refresh();
  await waitFor(() => desk.session.execute(
    'return document.readyState === "complete" && document.getElementById("root")?.childElementCount > 0'),
  { what: 'the interface to render after the reload' });
  assert.equal(await desk.session.execute('return window.__beforeReload ?? null'), null, 'the page really reloaded');
  // The document's own load, not where the router may have moved since (a signed-out user, say).
  assert.equal(await desk.session.execute('return performance.getEntriesByType("navigation")[0].name'),
    `${APP_ORIGIN}${route}`);
  assert.deepEqual(await desk.session.execute(entryScript), entryScripts);
}));
