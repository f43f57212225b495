// A small W3C WebDriver client over fetch, for WebKitWebDriver driving the host binary.
import { freePort } from './net.mjs';
import { describeExit, startProcess } from './process.mjs';
import { waitFor } from './wait.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const DRIVER = '/usr/bin/WebKitWebDriver';

export class WebDriverError extends Error {
  constructor(status, error, message) {
    super(`${error || `HTTP ${status}`}: ${message || ''}`.trim());
    this.status = status;
    this.error = error;
  }
}

async function request(base, method, path, body, timeout = 60000) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeout),
  });
  const text = await response.text();
  let parsed;
  try {
    parsed = text ? JSON.parse(text) : {};
  } catch {
    throw new WebDriverError(response.status, 'invalid response', text.slice(0, 200));
  }
  // Only the status tells an error apart: a script's own result may well carry an `error` key.
  if (!response.ok) {
    throw new WebDriverError(response.status, parsed.value?.error, parsed.value?.message);
  }
  return parsed.value;
}

// Starts WebKitWebDriver on a free loopback port; `env` reaches the browser binary it launches.
export async function startWebDriver({ env } = {}) {
  for (let attempt = 0; ; attempt++) {
    const port = await freePort();
    const driver = startProcess(DRIVER, [`--port=${port}`], { name: 'WebKitWebDriver', env });
    const base = `http://127.0.0.1:${port}`;
    try {
      // A port taken meanwhile makes the driver exit at once: retry then rather than at the deadline.
      const exited = driver.exited.then((exit) => { throw new Error(`WebKitWebDriver exited (${describeExit(exit)})`); });
      exited.catch(() => {});  // a driver that ends later, on purpose, is nobody's error
      await Promise.race([exited, waitFor(async () => (await request(base, 'GET', '/status', undefined, 2000)).ready,
        { timeout: 10000, what: 'WebKitWebDriver to answer /status' })]);
      return { base, process: driver, stop: () => driver.stop() };
    } catch (error) {
      await driver.stop();
      if (attempt >= 2) throw new Error(`${error.message}\n${driver.describe()}`);
    }
  }
}

export class Session {
  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // `script` receives its arguments and must call the last one (the done callback) with its result.
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  title() { return this.command('GET', '/title'); }
  url() { return this.command('GET', '/url'); }
  navigate(url) { return this.command('POST', '/url', { url }); }
  refresh() { return this.command('POST', '/refresh', {}); }
  windowHandles() { return this.command('GET', '/window/handles'); }
  closeWindow() { return this.command('DELETE', '/window'); }

  async findElement(css) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: css });
    return found[ELEMENT];
  }

  async findElementByXPath(xpath) {
    const found = await this.command('POST', '/element', { using: 'xpath', value: xpath });
    return found[ELEMENT];
  }

  elementText(element) { return this.command('GET', `/element/${element}/text`); }

  // Presses and releases each key in turn, as a person at the keyboard would ('\uE007' is Enter).
  async pressKeys(...keys) {
    const actions = keys.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.command('DELETE', '/actions');
  }
  click(element) { return this.command('POST', `/element/${element}/click`, {}); }
  // Types into the element as key presses; on a file input, `text` is the path of the file to choose.
  type(element, text) { return this.command('POST', `/element/${element}/value`, { text }); }

  async delete() {
    try {
      await request(this.base, 'DELETE', `/session/${this.id}`, undefined, 10000);
    } catch {
      // the browser may already be gone
    }
  }
}

export async function createSession(driver, { binary, args = ['--automation'], scriptTimeout = 30000 }) {
  const value = await request(driver.base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
  }, 60000);
  const session = new Session(driver.base, value.sessionId, value.capabilities);
  await session.command('POST', '/timeouts', { script: scriptTimeout });
  return session;
}
