// The desktop's lock and sleep reach the interface as host events: a screensaver and a logind peer on
// the private bus (which the host also takes as its system bus), the real host under WebDriver.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { x11ScreenSaver } from '../lib/peers.mjs';
import { waitFor } from '../lib/wait.mjs';

const EVENT = 'presence://changed';
let env;
let desk;
let seen = 0;  // events already checked
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  env = await DeskEnvironment.start({ presence: true });
  desk = await env.startDesk();
  await desk.record(EVENT);
});

after(async () => {
  await env?.stop();
});

// The next presence event the interface receives, within a second of the desktop's signal.
async function nextEvent(what) {
  const events = await waitFor(async () => {
    const recorded = await desk.recorded(EVENT);
    return recorded && recorded.length > seen && recorded;
  }, { timeout: 1000, what });
  return events[seen++];
}

async function state() {
  const answer = await desk.invoke('plugin:presence|state');
  assert.equal(answer.ok, true, answer.error);
  return answer.value;
}

test('locking and unlocking the screen reach the interface at once, and the state says so', check(async () => {
  const before = await state();
  assert.deepEqual({ ...before, idleSeconds: 0 }, { screenLocked: false, sleeping: false, idle: false, idleSeconds: 0 });
  assert.equal(typeof before.idleSeconds, 'number', 'the X server reports the idle time');
  assert.ok(before.idleSeconds >= 0);

  await env.screensaver.active(true);
  assert.deepEqual(await nextEvent('the lock event'), { screenLocked: true, sleeping: false, idle: false, cause: 'locked' });
  assert.equal((await state()).screenLocked, true);
  await env.screensaver.active(false);
  assert.deepEqual(await nextEvent('the unlock event'), { screenLocked: false, sleeping: false, idle: false, cause: 'unlocked' });
  assert.equal((await state()).screenLocked, false);
}));

test('suspending and resuming reach the interface at once', check(async () => {
  await env.logind.prepareForSleep(true);
  assert.deepEqual(await nextEvent('the sleep event'), { screenLocked: false, sleeping: true, idle: false, cause: 'sleep' });
  assert.equal((await state()).sleeping, true);
  await env.logind.prepareForSleep(false);
  assert.deepEqual(await nextEvent('the resume event'), { screenLocked: false, sleeping: false, idle: false, cause: 'resume' });
}));

test("the X server's screen saver starting and ending is idle and active again", check(async () => {
  await x11ScreenSaver(true, env.env);
  assert.deepEqual(await nextEvent('the idle event'), { screenLocked: false, sleeping: false, idle: true, cause: 'idle' });
  assert.equal((await state()).idle, true);
  await x11ScreenSaver(false, env.env);
  assert.deepEqual(await nextEvent('the active event'), { screenLocked: false, sleeping: false, idle: false, cause: 'active' });
}));

test('a lock signal from a connection that does not own the screensaver name changes nothing', check(async () => {
  await env.screensaver.impostor(true);
  // The bus delivers in order: once this later signal has arrived, the forged one was seen and dropped.
  await env.logind.prepareForSleep(true);
  assert.deepEqual(await nextEvent('the sleep event after the forged lock'),
    { screenLocked: false, sleeping: true, idle: false, cause: 'sleep' });
  await env.logind.prepareForSleep(false);
  assert.equal((await nextEvent('the resume event')).cause, 'resume');
  assert.equal((await state()).screenLocked, false);
}));

test('the interface can read presence but not change it', check(async () => {
  for (const cmd of ['plugin:presence|lock', 'plugin:presence|set_state', 'plugin:presence|inhibit'])
    assert.deepEqual(await desk.invoke(cmd, {}), { ok: false, error: `${cmd} not allowed` });
}));
