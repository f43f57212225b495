// One isolated desktop per test file: a private session bus, fresh home directories, optional peers,
// and the host binary under WebKitWebDriver or launched directly.
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CleanupStack } from './cleanup.mjs';
import { startLogind, startNotificationServer, startScreensaver, startTrayWatcher, x11RequestClose, x11Windows } from './peers.mjs';
import { startProcess } from './process.mjs';
import { APP_ID as SERVER_APP_ID, getJson, signIn } from './server.mjs';
import { busNameOwnerPid, startSessionBus } from './session-bus.mjs';
import { waitFor } from './wait.mjs';
import { createSession, startWebDriver } from './webdriver.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const DESK_BIN = process.env.QUELT_DESK_BIN || path.join(ROOT, 'build', 'test', 'src', 'quelt-desk');
export const APP_ID = 'io.quelt.queltdesk';
// The same program built as the next patch version (test builds make it beside the host).
export const VERSION_PROBE_BIN = path.join(path.dirname(DESK_BIN), 'quelt-desk-version-probe');

// The version CMake built the host as, from the files it writes into the build tree.
export function builtVersion({ probe = false } = {}) {
  const file = probe
    ? path.join(path.dirname(DESK_BIN), 'version-probe.txt')
    : path.join(path.dirname(DESK_BIN), '..', 'version.txt');
  return readFileSync(file, 'utf8').trim();
}
export const APP_ORIGIN = 'quelt://app';

export class DeskEnvironment {
  constructor() {
    this.cleanup = new CleanupStack();
    this.processes = [];
    this.home = mkdtempSync(path.join(tmpdir(), 'quelt-desk-home-'));
    this.cleanup.add(() => rmSync(this.home, { recursive: true, force: true }));
  }

  // `presence` starts a screensaver and a logind stand-in (desk.screensaver, desk.logind).
  static async start({ watcher = false, notifications = false, presence = false, env = {} } = {}) {
    const desk = new DeskEnvironment();
    try {
      const bus = await startSessionBus();
      desk.cleanup.add(() => bus.stop());
      desk.busAddress = bus.address;
      desk.env = desk.#environment(env);
      if (watcher) desk.watcher = desk.#track(await startTrayWatcher(desk.env));
      if (notifications) desk.notifications = desk.#track(await startNotificationServer(desk.env));
      if (presence) {
        desk.screensaver = desk.#track(await startScreensaver(desk.env));
        desk.logind = desk.#track(await startLogind(desk.env));
      }
    } catch (error) {
      await desk.stop();
      throw error;
    }
    return desk;
  }

  #environment(extra) {
    const dirs = {};
    for (const [variable, dir] of [['XDG_CONFIG_HOME', 'config'], ['XDG_DATA_HOME', 'data'],
      ['XDG_CACHE_HOME', 'cache'], ['XDG_RUNTIME_DIR', 'runtime']]) {
      dirs[variable] = path.join(this.home, dir);
      mkdirSync(dirs[variable], { recursive: true, mode: 0o700 });
    }
    return {
      ...process.env,
      ...dirs,
      HOME: this.home,
      DBUS_SESSION_BUS_ADDRESS: this.busAddress,
      // The private bus stands in for the system bus too: the machine's own logind never reaches a test.
      DBUS_SYSTEM_BUS_ADDRESS: this.busAddress,
      // Keep the private bus free of accessibility, settings and VFS services it would otherwise start.
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
      GSETTINGS_BACKEND: 'memory',
      GIO_USE_VFS: 'local',
      ...extra,
    };
  }

  #track(peer) {
    this.processes.push(peer.process);
    this.cleanup.add(() => peer.stop());
    return peer;
  }

  // The host under WebDriver; resolves once the entry document has loaded and the bridge is present.
  async startDesk({ binary = DESK_BIN, args = ['--automation'] } = {}) {
    const driver = await startWebDriver({ env: this.env });
    this.processes.push(driver.process);
    this.cleanup.add(() => driver.stop());
    const session = await createSession(driver, { binary, args });
    this.cleanup.add(() => session.delete());
    const desk = new DeskSession(session, this, driver);
    desk.pid = await waitFor(() => busNameOwnerPid(this.busAddress, APP_ID), { what: `the host to own ${APP_ID}` });
    await waitFor(() => session.execute('return document.readyState === "complete" && !!window.__QUELT__'),
      { what: 'the entry document and the bridge' });
    return desk;
  }

  // The host binary started directly, as a desktop launcher would.
  launch(args = [], { binary = DESK_BIN, name = 'quelt-desk' } = {}) {
    const child = startProcess(binary, args, { name, env: this.env });
    this.processes.push(child);
    this.cleanup.add(() => child.stop());
    return child;
  }

  windows(pid) {
    return x11Windows(pid, this.env);
  }

  // The one top-level window of `pid`, once its X map state says shown (true) or hidden (false),
  // and, with `focused`, once it holds the keyboard focus too.
  waitForWindow(pid, viewable, what, { focused = false } = {}) {
    const wanted = viewable ? (focused ? 'shown and focused' : 'shown') : 'hidden';
    return waitFor(async () => {
      const windows = await this.windows(pid);
      if (windows.length > 1) throw new Error(`more than one top-level window: ${JSON.stringify(windows)}`);
      const [window] = windows;
      return window?.viewable === viewable && (!focused || window.focused) && window;
    }, { what: what ?? `the window of pid ${pid} to be ${wanted}` });
  }

  requestClose(pid) {
    return x11RequestClose(pid, this.env);
  }

  async stop() {
    await this.cleanup.run();
  }

  describe() {
    return this.processes.filter((p) => p.describe).map((p) => p.describe()).join('\n');
  }
}

export class DeskSession {
  constructor(session, environment, driver) {
    this.session = session;
    this.environment = environment;
    this.driver = driver;
  }

  // Calls a bridge command from the page: {ok: true, value} or {ok: false, error}.
  invoke(cmd, args) {
    return this.session.executeAsync(`
      const [cmd, args, done] = arguments;
      window.__QUELT__.invoke(cmd, args).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, error: String(error && error.message || error) }));`, [cmd, args ?? {}]);
  }

  // Starts recording the payloads of a host event in the page; read them with recorded(event).
  async record(event) {
    const result = await this.session.executeAsync(`
      const [event, done] = arguments;
      window.__recorded = window.__recorded || {};
      window.__recorded[event] = [];
      window.__QUELT__.listen(event, (e) => window.__recorded[event].push(e.payload))
        .then(() => done({ ok: true }), (error) => done({ ok: false, error: String(error && error.message || error) }));`,
    [event]);
    if (!result.ok) throw new Error(`listen ${event}: ${result.error}`);
  }

  recorded(event) {
    return this.session.execute('return (window.__recorded || {})[arguments[0]] || null', [event]);
  }

  async mainWindow() {
    const windows = await this.environment.windows(this.pid);
    if (windows.length !== 1) throw new Error(`expected one top-level window, found ${JSON.stringify(windows)}`);
    return windows[0];
  }

  waitForVisibility(viewable, what, options) {
    return this.environment.waitForWindow(this.pid, viewable, what, options);
  }

  // What a click on the title bar's close button does.
  requestClose() {
    return this.environment.requestClose(this.pid);
  }

  describe() {
    return this.driver.process.describe();
  }

  // Signs the window into a workspace of `server` the way a finished sign-in leaves it, and opens `path`
  // there (default its dashboard). Returns the workspace record and the tokens.
  async signInTo(server, { login, password = server.demoPassword, nick = 'demo', path: page = 'dashboard' }) {
    const tokens = await signIn(server.url, { login, password });
    const list = await getJson(server.url, `/api/organization/app/${SERVER_APP_ID}`, tokens.access_token);
    const workspace = list.body.data.find((w) => w.nick_name === nick);
    if (!workspace) throw new Error(`${login} is not a member of ${nick}`);
    await this.session.execute(`
      const [access, refresh, nick, record] = arguments;
      localStorage.clear();
      localStorage.setItem('access_token', access);
      localStorage.setItem('refresh_token', refresh);
      localStorage.setItem(nick + '_organization', JSON.stringify(record));`,
    [tokens.access_token, tokens.refresh_token, nick, workspace]);
    await this.session.navigate(`${APP_ORIGIN}/${nick}/${page}`);
    return { workspace, tokens };
  }
}

// Wraps a test body so that a failure carries the output of every process the environment started.
export function withDiagnostics(environment, body) {
  return async (t) => {
    try {
      await body(t);
    } catch (error) {
      const env = environment();
      if (env) error.message += `\n${env.describe()}`;
      throw error;
    }
  };
}
