// Debian's nats-server with JetStream on a loopback port, and a reader of what a stream holds.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { connect, headers as natsHeaders } from 'nats';
import { freePort } from './net.mjs';
import { startProcess } from './process.mjs';

// Restartable on the same port and store, as a broker that goes away and comes back.
export async function startNats({ port } = {}) {
  const storeDir = await mkdtemp(join(tmpdir(), 'quelt-nats-'));
  const chosen = port ?? (await freePort());
  let proc;
  const broker = {
    port: chosen,
    url: `nats://127.0.0.1:${chosen}`,
    async start() {
      proc = startProcess('nats-server', ['-js', '-a', '127.0.0.1', '-p', String(chosen), '-sd', storeDir], { name: 'nats-server' });
      await proc.waitForLine(/Server is ready/, { stream: 'stderr', timeout: 15000 });
    },
    async kill9() {
      proc.signal('SIGKILL');
      await proc.waitForExit(10000);
    },
    async stop() {
      await proc?.stop(5000);
      await rm(storeDir, { recursive: true, force: true });
    },
  };
  await broker.start();
  return broker;
}

export async function natsClient(url) {
  return connect({ servers: url, reconnect: false });
}

// Every message of the stream, oldest first: {subject, id, json}.
export async function streamMessages(nc, stream) {
  const jsm = await nc.jetstreamManager();
  const info = await jsm.streams.info(stream);
  const out = [];
  for (let seq = info.state.first_seq; seq <= info.state.last_seq && info.state.messages > 0; seq++) {
    const m = await jsm.streams.getMessage(stream, { seq }).catch(() => null);
    if (m) out.push({ subject: m.subject, id: m.header?.get('Nats-Msg-Id'), json: m.json() });
  }
  return out;
}

// Publishes one event of another app, as that app would (its own message id each time).
export async function publishAppEvent(nc, subject, body, msgID) {
  const js = nc.jetstream();
  const h = natsHeaders();
  return js.publish(subject, JSON.stringify(body), { msgID, headers: h });
}
