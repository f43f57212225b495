// Signed update packages for the host's updater, made with the same signing tool as tools/package.
import { execFile } from 'node:child_process';
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { DESK_BIN } from './desk.mjs';

const run = promisify(execFile);
export const SIGN_BIN = process.env.QUELT_SIGN_BIN || path.join(path.dirname(DESK_BIN), '..', 'shell', 'plugins', 'quelt-sign');
export const UPDATER_PATH = '/downloads/desk/updater';

// A signing key in a folder of its own, removed by cleanup().
export async function signingKey() {
  const dir = await mkdtemp(path.join(tmpdir(), 'quelt-signing-'));
  const { stdout } = await run(SIGN_BIN, ['keygen', '--dir', dir]);
  return { dir, publicKey: stdout.trim(), cleanup: () => rm(dir, { recursive: true, force: true }) };
}

// A package whose program runs the host under test as `version` and notes each start in
// <install>/launches, so a test can tell which installed version a restart ran.
export async function buildPackage(workDir, version) {
  const tree = path.join(workDir, `tree-${version}`);
  await mkdir(path.join(tree, 'bin'), { recursive: true });
  await mkdir(path.join(tree, 'share', 'quelt-desk'), { recursive: true });
  await writeFile(path.join(tree, 'share', 'quelt-desk', 'VERSION'), `${version}\n`);
  const program = path.join(tree, 'bin', 'quelt-desk');
  await writeFile(program, `#!/bin/sh\necho "$$" >> "$(dirname "$0")/../launches"\nQUELT_VERSION=${version} exec ${JSON.stringify(DESK_BIN)} "$@"\n`);
  await chmod(program, 0o755);
  const name = `quelt-desk-${version}-linux-x86_64.tar.gz`;
  const file = path.join(workDir, name);
  await run('tar', ['-czf', file, '-C', tree, '.']);
  return { name, file };
}

// Signs `pkg` and writes it, its signature and latest.json into the service's updates folder.
// `tamper` changes the package bytes after signing.
export async function publish({ updatesDir, serverUrl, key, version, pkg, tamper }) {
  await run(SIGN_BIN, ['sign', '--dir', key.dir, '--comment', `file:${pkg.name} version:${version}`, pkg.file]);
  const bytes = await readFile(pkg.file);
  if (tamper) tamper(bytes);
  await writeFile(path.join(updatesDir, pkg.name), bytes);
  const { stdout } = await run(SIGN_BIN, ['manifest', '--version', version, '--url', `${serverUrl}${UPDATER_PATH}/${pkg.name}`,
    '--sig', `${pkg.file}.sig`, '--notes', `Quelt Desk ${version}`]);
  await writeFile(path.join(updatesDir, 'latest.json'), stdout);
}

// A manifest offering `version` without a usable package (for checks that never download).
export async function publishManifestOnly({ updatesDir, serverUrl, key, version, workDir }) {
  const pkg = await buildPackage(workDir, version);
  await publish({ updatesDir, serverUrl, key, version, pkg });
}

// What the test environment needs for the host to check this service with this key.
export function updaterEnv(serverUrl, key) {
  return { QUELT_UPDATER_ENDPOINT: `${serverUrl}${UPDATER_PATH}/latest.json`, QUELT_UPDATER_PUBKEY: key.publicKey };
}
