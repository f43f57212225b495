// A stand-in for the desktop's default applications: a launcher made the default handler of the
// given schemes in the environment's own home (desktop entry + mimeapps.list), noting each URL it is given.
import { existsSync, readFileSync } from 'node:fs';
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';

export async function recordOpenedUrls(env, schemes = ['http', 'https']) {
  const file = path.join(env.home, 'opened.txt');
  const program = path.join(env.home, 'record-url');
  await writeFile(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> ${JSON.stringify(file)}\n`);
  await chmod(program, 0o755);
  const apps = path.join(env.env.XDG_DATA_HOME, 'applications');
  await mkdir(apps, { recursive: true });
  const types = schemes.map((s) => `x-scheme-handler/${s}`);
  await writeFile(path.join(apps, 'record-url.desktop'),
    `[Desktop Entry]\nType=Application\nName=Record URL\nExec=${program} %u\nMimeType=${types.join(';')};\n`);
  await writeFile(path.join(env.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    `[Default Applications]\n${types.map((t) => `${t}=record-url.desktop`).join('\n')}\n`);
  return {
    file,
    // Every URL handed to the launcher so far, oldest first.
    urls: () => (existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n').filter(Boolean) : []),
  };
}
