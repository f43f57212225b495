// A private session bus per test file, so single-instance names and tray items never leak between tests.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { startProcess } from './process.mjs';

const run = promisify(execFile);

export async function startSessionBus() {
  const daemon = startProcess('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
    name: 'dbus-daemon',
  });
  const address = (await daemon.waitForLine(/^unix:/, { stream: 'stdout' })).trim();
  return { address, daemon, stop: () => daemon.stop() };
}

async function busCall(address, method, ...args) {
  const { stdout } = await run('gdbus', [
    'call', '--address', address, '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', `org.freedesktop.DBus.${method}`, ...args,
  ], { timeout: 10000 });
  return stdout.trim();
}

// The pid owning `name` on the bus, or undefined when nobody owns it.
export async function busNameOwnerPid(address, name) {
  try {
    const reply = await busCall(address, 'GetConnectionUnixProcessID', name);
    const match = /\(uint32 (\d+),\)/.exec(reply);
    return match ? Number(match[1]) : undefined;
  } catch {
    return undefined;
  }
}
