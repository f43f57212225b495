// Drives the session-bus peers in tests/e2e/peers over their JSON line protocol.
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startProcess } from './process.mjs';
import { waitFor, within } from './wait.mjs';

const PEERS = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'e2e', 'peers');
// Debian's interpreter: it has the GObject and X11 bindings, whatever else is first on PATH.
const PYTHON = '/usr/bin/python3';
const run = promisify(execFile);

export class Peer {
  #nextId = 1;
  #pending = new Map();

  constructor(name, script, args, env) {
    this.name = name;
    this.events = [];
    this.process = startProcess(PYTHON, [path.join(PEERS, script), ...args], { name, env });
    this.process.lineListeners.add((stream, line) => stream === 'stdout' && this.#receive(line));
    this.process.exited.then((exit) => {
      for (const { reject } of this.#pending.values()) reject(new Error(`${name} exited: ${this.process.describe()}`));
      this.#pending.clear();
      return exit;
    });
  }

  #receive(line) {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      return;  // stray output from a library
    }
    if (message.id !== undefined && this.#pending.has(message.id)) {
      const { resolve, reject } = this.#pending.get(message.id);
      this.#pending.delete(message.id);
      if (message.ok) resolve(message.value);
      else reject(new Error(`${this.name}: ${message.error}`));
    } else if (message.event) {
      this.events.push(message);
    }
  }

  request(cmd, args = {}, timeout = 15000) {
    const id = this.#nextId++;
    const answer = new Promise((resolve, reject) => this.#pending.set(id, { resolve, reject }));
    this.process.child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    return within(answer, timeout, `${this.name} to answer ${cmd}`);
  }

  waitForEvent(predicate, { timeout = 15000, what = 'a peer event' } = {}) {
    return waitFor(() => this.events.find(predicate), { timeout, what: `${this.name}: ${what}` });
  }

  async ready() {
    try {
      await this.waitForEvent((e) => e.event === 'ready', { what: 'ready' });
    } catch (error) {
      throw new Error(`${error.message}\n${this.process.describe()}`);
    }
    return this;
  }

  stop() {
    return this.process.stop();
  }
}

// A stand-in tray host; `items()` lists registrations, `activate()` is a left click on the newest item.
export class TrayWatcher extends Peer {
  constructor(env) {
    super('tray-watcher', 'status_notifier_watcher.py', [], env);
  }

  items() { return this.request('items'); }
  properties(item = -1) { return this.request('properties', { item }); }
  menu(item = -1) { return this.request('menu', { item }); }
  activate(item = -1) { return this.request('activate', { item }); }
  secondaryActivate(item = -1) { return this.request('secondary_activate', { item }); }
  contextMenu(item = -1) { return this.request('context_menu', { item }); }
  clickMenu(label, item = -1) { return this.request('menu_event', { label, item }); }

  waitForItem(pid) {
    return waitFor(async () => (await this.items()).find((i) => pid === undefined || i.pid === pid),
      { what: `a tray item${pid === undefined ? '' : ` from pid ${pid}`}` });
  }
}

export class NotificationServer extends Peer {
  constructor(env) {
    const dir = mkdtempSync(path.join(tmpdir(), 'quelt-notify-'));
    const log = path.join(dir, 'notifications.jsonl');
    super('notification-server', 'notification_server.py', [log], env);
    this.logPath = log;
    this.logDir = dir;
  }

  async stop() {
    await super.stop();
    rmSync(this.logDir, { recursive: true, force: true });
  }

  // What the daemon received, read from its log as the daemon writes it.
  received() {
    if (!existsSync(this.logPath)) return [];
    return readFileSync(this.logPath, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
  }

  waitForNotification(predicate = () => true, what = 'a notification') {
    return waitFor(() => this.received().find(predicate), { what: `notification server: ${what}` });
  }
}

// The session's screensaver: `active(true)` is the screen locking, `impostor()` the same signal from
// a connection that does not own the screensaver's name.
export class Screensaver extends Peer {
  constructor(env) {
    super('screensaver', 'screensaver.py', [], env);
  }

  active(value) { return this.request('active', { value }); }
  impostor(value) { return this.request('impostor', { value }); }
}

// logind on the bus the host takes as its system bus: `prepareForSleep(true)` before suspending,
// `(false)` on resuming.
export class Logind extends Peer {
  constructor(env) {
    super('logind', 'logind.py', [], env);
  }

  prepareForSleep(value) { return this.request('prepare_for_sleep', { value }); }
}

export async function startScreensaver(env) {
  return new Screensaver(env).ready();
}

export async function startLogind(env) {
  return new Logind(env).ready();
}

export async function startTrayWatcher(env) {
  return new TrayWatcher(env).ready();
}

export async function startNotificationServer(env) {
  return new NotificationServer(env).ready();
}

async function x11(command, pid, env) {
  const { stdout } = await run(PYTHON, [path.join(PEERS, 'x11_window.py'), command, String(pid)], { env, timeout: 10000 });
  return JSON.parse(stdout);
}

// Top-level windows of `pid` on the X display: [{id, title, mapped, viewable, width, height}].
// Starts (true) or ends (false) the X server's screen saver.
export async function x11ScreenSaver(on, env = process.env) {
  await run(PYTHON, [path.join(PEERS, 'x11_screensaver.py'), on ? 'on' : 'off'], { env, timeout: 10000 });
}

export function x11Windows(pid, env = process.env) {
  return x11('state', pid, env);
}

// The window manager's close button: a WM_DELETE_WINDOW request to each top-level window of `pid`.
export function x11RequestClose(pid, env = process.env) {
  return x11('close', pid, env);
}
