// External links leave the real host for the desktop's default application; app links stay inside.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { recordOpenedUrls } from '../lib/url-recorder.mjs';
import { waitFor } from '../lib/wait.mjs';

let env;
let desk;
let recorder;
const check = (body) => withDiagnostics(() => env, body);
const openedUrls = () => recorder.urls();

function clickLink(href, { target = '', ctrlKey = false } = {}) {
  return desk.session.execute(`
    const [href, target, ctrlKey] = arguments;
    const link = document.createElement('a');
    link.href = href;
    if (target) link.target = target;
    link.textContent = 'link';
    document.body.append(link);
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ctrlKey });
    link.dispatchEvent(event);
    link.remove();
    return event.defaultPrevented;`, [href, target, ctrlKey]);
}

before(async () => {
  env = await DeskEnvironment.start();
  // A stand-in browser and mail client.
  recorder = await recordOpenedUrls(env, ['http', 'https', 'mailto', 'tel']);
  desk = await env.startDesk();
  // The interface, which routes link clicks, loads after the shell's first frame.
  await waitFor(() => desk.session.execute("return document.getElementById('root')?.childElementCount > 0"),
    { what: 'the interface to start' });
});

after(async () => {
  await env?.stop();
});

test('open_url hands each allowed scheme to the default application', check(async () => {
  const urls = ['https://quelt.example/help?a=1&b=2', 'mailto:support@quelt.example', 'tel:+441234567890'];
  for (const url of urls) assert.deepEqual(await desk.invoke('plugin:opener|open_url', { url }), { ok: true, value: null });
  await waitFor(() => openedUrls().length === urls.length, { what: 'the handler to receive every URL' });
  assert.deepEqual(openedUrls().sort(), [...urls].sort());
}));

test('a new-window or Ctrl-clicked external link opens outside; an app link navigates inside', check(async () => {
  const before = openedUrls().length;
  assert.equal(await clickLink('https://quelt.example/blank', { target: '_blank' }), true);
  assert.equal(await clickLink('http://quelt.example/ctrl', { ctrlKey: true }), true);
  await waitFor(() => openedUrls().length === before + 2, { what: 'both external links to open' });
  assert.deepEqual(openedUrls().slice(before).sort(), ['http://quelt.example/ctrl', 'https://quelt.example/blank']);

  assert.equal(await clickLink(`${APP_ORIGIN}/demo/tickets`), false);
  await waitFor(async () => (await desk.session.execute('return location.pathname')) === '/demo/tickets',
    { what: 'the app link to navigate the web view' });
  assert.equal(openedUrls().length, before + 2, 'the app link was not handed out');
}));

test('the web view\'s own new windows follow the same rule', check(async () => {
  const before = openedUrls().length;
  // A real click: without a user gesture the web view blocks window.open before the host sees it.
  await desk.session.execute(`
    const button = document.createElement('button');
    button.id = 'popups';
    button.textContent = 'open';
    button.style = 'position: fixed; top: 0; left: 0; z-index: 99999';
    button.onclick = () => { window.open('file:///etc/passwd'); window.open('https://quelt.example/popup'); };
    document.body.append(button);`);
  const button = await desk.session.findElement('#popups');
  await desk.session.command('POST', `/element/${button}/click`, {});
  await waitFor(() => openedUrls().length > before, { what: 'the new-window request to reach the handler' });
  assert.deepEqual(openedUrls().slice(before), ['https://quelt.example/popup']);
  assert.equal((await desk.session.windowHandles()).length, 1, 'no second web view was created');
}));
