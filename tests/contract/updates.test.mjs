// Update manifests and packages are served from the updates directory, and nothing else is.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, mkdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';

const execFileAsync = promisify(execFile);

describe('update downloads', () => {
  let server;
  let root;
  const manifest = JSON.stringify({ version: '0.2.0', platforms: {} });
  const pkg = Buffer.from(Array.from({ length: 70000 }, (_, i) => i % 251));
  before(async () => {
    root = await mkdtemp(join(tmpdir(), 'quelt-updates-'));
    const updates = join(root, 'updates');
    await mkdir(join(updates, 'nested'), { recursive: true });
    await writeFile(join(updates, 'latest.json'), manifest);
    await writeFile(join(updates, 'quelt-desk_0.2.0_amd64.tar.gz'), pkg);
    await writeFile(join(updates, '.hidden'), 'no');
    await writeFile(join(updates, 'nested', 'inner.json'), 'no');
    await writeFile(join(root, 'secret.txt'), 'outside');
    // Links placed inside the directory must not lead out of it, nor to anything but a file.
    await symlink(join(root, 'secret.txt'), join(updates, 'linked.txt'));
    await symlink('/etc/passwd', join(updates, 'passwd.txt'));
    await symlink('latest.json', join(updates, 'alias.json'));
    await execFileAsync('mkfifo', [join(updates, 'pipe.json')]);
    server = await startServer({ demo: false, flags: ['--updates-dir', updates] });
  });
  after(async () => {
    await server?.stop();
    await rm(root, { recursive: true, force: true });
  });

  test('files are served whole with their length and type', async () => {
    const json = await fetch(`${server.url}/downloads/desk/updater/latest.json`);
    assert.equal(json.status, 200);
    assert.equal(json.headers.get('content-type'), 'application/json');
    assert.equal(json.headers.get('content-length'), String(manifest.length));
    assert.equal(await json.text(), manifest);
    const bin = await fetch(`${server.url}/downloads/desk/updater/quelt-desk_0.2.0_amd64.tar.gz`);
    assert.equal(bin.headers.get('content-length'), String(pkg.length));
    assert.ok(Buffer.from(await bin.arrayBuffer()).equals(pkg));
  });

  test('only plain file names inside the directory are reachable', async () => {
    const names = ['linked.txt', 'passwd.txt', 'alias.json', 'pipe.json', '..%2Fsecret.txt', '%2E%2E%2Fsecret.txt', '..', '.hidden', 'nested', 'nested%2Finner.json', 'missing.json', '%00latest.json'];
    for (const name of names) {
      const res = await fetch(`${server.url}/downloads/desk/updater/${name}`);
      assert.equal(res.status, 404, name);
      assert.doesNotMatch(await res.text(), /outside|root:/, name);
    }
    const nested = await fetch(`${server.url}/downloads/desk/updater/nested/inner.json`);
    assert.equal(nested.status, 404);
  });
});
