// Child processes in their own process group, with their output kept for failure messages.
import { spawn } from 'node:child_process';
import { within } from './wait.mjs';

const OUTPUT_LIMIT = 256 * 1024;

export class ManagedProcess {
  constructor(name, command, args, options) {
    this.name = name;
    this.stdout = '';
    this.stderr = '';
    this.exit = undefined;
    this.lineListeners = new Set();
    this.child = spawn(command, args, { ...options, detached: true, stdio: ['pipe', 'pipe', 'pipe'] });
    this.pid = this.child.pid;
    this.exited = new Promise((resolve) => {
      this.child.once('error', (error) => {
        this.stderr += `\n[spawn failed: ${error.message}]`;
        this.exit = { code: null, signal: null, error };
        resolve(this.exit);
      });
      this.child.once('close', (code, signal) => {
        this.exit = { code, signal };
        resolve(this.exit);
      });
    });
    this.child.stdin.on('error', () => {});
    this.#collect('stdout');
    this.#collect('stderr');
  }

  #collect(stream) {
    let pending = '';
    this.child[stream].setEncoding('utf8');
    this.child[stream].on('data', (chunk) => {
      this[stream] = (this[stream] + chunk).slice(-OUTPUT_LIMIT);
      pending += chunk;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) for (const listener of this.lineListeners) listener(stream, line);
    });
  }

  get running() {
    return this.exit === undefined;
  }

  // Resolves with the first line (of either stream) that matches.
  waitForLine(pattern, { timeout = 15000, stream } = {}) {
    const match = (s, line) => (!stream || s === stream) && pattern.test(line);
    const existing = (stream ? this[stream] : `${this.stdout}\n${this.stderr}`).split('\n').find((l) => pattern.test(l));
    if (existing) return Promise.resolve(existing);
    let listener;
    const found = new Promise((resolve, reject) => {
      listener = (s, line) => match(s, line) && resolve(line);
      this.lineListeners.add(listener);
      this.exited.then((e) => reject(new Error(`${this.name} exited (${describeExit(e)}) before printing ${pattern}`)));
    });
    return within(found, timeout, `${this.name} to print ${pattern}`)
      .catch((error) => {
        throw new Error(`${error.message}\n${this.describe()}`);
      })
      .finally(() => this.lineListeners.delete(listener));
  }

  waitForExit(timeout = 15000) {
    return within(this.exited, timeout, `${this.name} to exit`);
  }

  signal(name) {
    if (!this.running) return;
    try {
      process.kill(-this.pid, name);
    } catch {
      // the group is already gone
    }
  }

  // Ends the whole group: politely first, then for certain.
  async stop(grace = 3000) {
    if (this.pid === undefined) return this.exited;
    this.child.stdin.end();
    this.signal('SIGTERM');
    try {
      await within(this.exited, grace, this.name);
    } catch {
      this.signal('SIGKILL');
    }
    try {
      process.kill(-this.pid, 'SIGKILL');  // stragglers that outlived the leader
    } catch {
      // nothing left
    }
    return this.exited;
  }

  describe() {
    const tail = (label, text) => (text.trim() ? `\n${label}:\n${text.split('\n').slice(-40).join('\n')}` : '');
    return `--- ${this.name} (pid ${this.pid}, ${this.exit ? describeExit(this.exit) : 'running'})` +
      tail('stdout', this.stdout) + tail('stderr', this.stderr);
  }
}

export function describeExit({ code, signal, error } = {}) {
  if (error) return `failed to start: ${error.message}`;
  return signal ? `signal ${signal}` : `status ${code}`;
}

export function startProcess(command, args = [], { name = command, env = process.env, cwd } = {}) {
  return new ManagedProcess(name, command, args, { env, cwd });
}
