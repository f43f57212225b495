// A ticket hub client for the contract suites: opens /api/tickets/ws, keeps every frame it reads,
// and reports refusals by their HTTP status (the upgrade never happened).
import { randomBytes } from 'node:crypto';
import { connect } from 'node:net';
import WebSocket from 'ws';
import { waitFor } from './wait.mjs';

export function hubUrl(serverUrl, { token, workspaceId, lastSeq, extra = {} } = {}) {
  const params = new URLSearchParams();
  if (token !== undefined) params.set('token', token);
  if (workspaceId !== undefined) params.set('organization_id', workspaceId);
  if (lastSeq !== undefined) params.set('last_seq', String(lastSeq));
  for (const [k, v] of Object.entries(extra)) params.set(k, v);
  return `${serverUrl.replace(/^http/, 'ws')}/api/tickets/ws?${params}`;
}

// Resolves once open; rejects with error.status set when the service answered without upgrading.
export function openHub(url) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    const client = {
      ws,
      frames: [],
      closed: new Promise((done) => ws.once('close', (code, reason) => done({ code, reason: reason.toString() }))),
      events: () => client.frames.filter((f) => f.type !== 'RESYNC'),
      seqs: () => client.events().map((f) => f.seq),
      waitForFrames: (n, what = `${n} frames`) => waitFor(() => client.frames.length >= n, { what }),
    };
    ws.on('message', (data, isBinary) => {
      if (!isBinary) client.frames.push(JSON.parse(data.toString()));
    });
    ws.once('open', () => resolve(client));
    ws.once('unexpected-response', (req, res) => {
      const error = new Error(`upgrade refused with ${res.statusCode}`);
      error.status = res.statusCode;
      let body = '';
      res.on('data', (c) => (body += c));
      res.on('end', () => {
        error.body = body;
        req.destroy();
        reject(error);
      });
    });
    ws.once('error', reject);
  });
}

export async function refusal(url) {
  try {
    const client = await openHub(url);
    client.ws.terminate();
    return { status: 101 };
  } catch (error) {
    return { status: error.status, body: error.body };
  }
}

// A socket client that completes the handshake and then never reads again, the way a frozen or
// overwhelmed client behaves: what the service sends piles up in the kernel and then in its queue.
export function openStuckHub(url) {
  const { hostname, port, pathname, search } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = connect(Number(port), hostname, () => {
      socket.write(
        `GET ${pathname}${search} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
          `Sec-WebSocket-Key: ${randomBytes(16).toString('base64')}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
      );
    });
    socket.once('error', reject);
    socket.once('data', (chunk) => {
      socket.pause();
      if (!chunk.toString('latin1').startsWith('HTTP/1.1 101')) return reject(new Error(`no upgrade: ${chunk}`));
      const ended = new Promise((done) => socket.once('close', done));
      socket.on('error', () => {});
      resolve({ socket, ended });
    });
  });
}
