// Desktop notifications from the real host reach the notification server on the session bus.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';
import { DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { startNotificationServer } from '../lib/peers.mjs';
import { waitFor } from '../lib/wait.mjs';

let env;
const check = (body) => withDiagnostics(() => env, body);

afterEach(async () => {
  await env?.stop();
  env = undefined;
});

test('permission is granted exactly while a notification server owns its name', check(async () => {
  env = await DeskEnvironment.start();
  const desk = await env.startDesk();
  assert.deepEqual(await desk.invoke('plugin:notification|is_permission_granted'), { ok: true, value: false });
  assert.deepEqual(await desk.invoke('plugin:notification|request_permission'), { ok: true, value: 'denied' });
  const failed = await desk.invoke('plugin:notification|notify', { options: { title: 'Nobody listens', body: 'x' } });
  assert.equal(failed.ok, false);
  assert.match(failed.error, /^the notification could not be shown: /);

  const server = await startNotificationServer(env.env);
  env.cleanup.add(() => server.stop());
  assert.deepEqual(await desk.invoke('plugin:notification|is_permission_granted'), { ok: true, value: true });
  assert.deepEqual(await desk.invoke('plugin:notification|request_permission'), { ok: true, value: 'granted' });
}));

test('a notification arrives with its title, body and the application name', check(async () => {
  env = await DeskEnvironment.start({ notifications: true });
  const desk = await env.startDesk();
  const sent = await desk.invoke('plugin:notification|notify',
    { options: { title: 'SLA breached: #1042', body: 'Printer on fire — first reply overdue' } });
  assert.equal(sent.ok, true, sent.error);
  const shown = await env.notifications.waitForNotification((n) => n.summary === 'SLA breached: #1042');
  assert.equal(shown.body, 'Printer on fire — first reply overdue');
  assert.equal(shown.app_name, 'Quelt Desk');
  assert.equal(shown.app_icon, 'io.quelt.queltdesk', 'the icon the installed desktop entry names');
  assert.equal(shown.id, sent.value);
}));

test('the page\'s Notification shows through the host, with its permission read from the host', check(async () => {
  env = await DeskEnvironment.start({ notifications: true });
  const desk = await env.startDesk();
  await waitFor(() => desk.session.execute('return Notification.permission === "granted"'),
    { what: 'the permission to be read from the host' });
  assert.equal(await desk.session.executeAsync(
    'Notification.requestPermission().then(arguments[arguments.length - 1])'), 'granted');
  await desk.session.execute('new Notification("New reply on #77", { body: "Ada: the printer works again" })');
  const shown = await env.notifications.waitForNotification((n) => n.summary === 'New reply on #77');
  assert.equal(shown.body, 'Ada: the printer works again');
  assert.equal(shown.app_name, 'Quelt Desk');
}));

test('without a notification server the page\'s permission reads denied', check(async () => {
  env = await DeskEnvironment.start();
  const desk = await env.startDesk();
  await waitFor(() => desk.session.execute('return Notification.permission === "denied"'),
    { what: 'the permission to be read from the host' });
}));
