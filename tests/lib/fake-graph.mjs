// A stand-in for Meta's Graph API on loopback: a real HTTP server that logs every request it gets.
// Sends to /{version}/{phone_number_id}/messages answer with a fresh wamid, unless `plan` answers
// otherwise (a queue of HTTP statuses, consumed one per send). Like Meta, it can report each accepted
// message back to the webhook as a signed "sent" status, delivered again until answered 2xx.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { setTimeout as delay } from 'node:timers/promises';
import { waitFor } from './wait.mjs';
import { deliver, statusDelivery } from './whatsapp.mjs';

export async function startFakeGraph({ port = 0, host = '127.0.0.1', onSend, accessToken } = {}) {
  const expectedAuthorization = accessToken ? `Bearer ${accessToken}` : undefined;
  const requests = [];
  const plan = [];
  let sendCount = 0;
  let subscription = null; // {override_callback_uri}
  let statusTarget = null; // {url: () => webhook base URL, secret}
  let stopped = false;
  let held = null; // a promise the subscription reads wait for
  const media = new Map(); // id → {bytes, mime_type, sha256, file_size}
  const reportSent = async (entry) => {
    const payload = statusDelivery({ wamid: entry.wamid, status: 'sent', recipient: entry.body?.to, callbackData: entry.body?.biz_opaque_callback_data });
    for (let i = 0; i < 200 && !stopped; i++) {
      const res = await deliver(statusTarget.url(), statusTarget.secret, payload).catch(() => null);
      if (res?.status === 200) return;
      await delay(50);
    }
  };
  const server = createServer((req, res) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      let json;
      try {
        json = body ? JSON.parse(body) : undefined;
      } catch {
        json = undefined;
      }
      const entry = { method: req.method, path: req.url, authorization: req.headers.authorization, body: json, raw: body };
      requests.push(entry);
      const answer = (status, payload) => {
        entry.status = status;
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(payload));
      };
      // Customers' media: the record names the address, the address gives the bytes (token required).
      const mediaBytes = req.method === 'GET' && req.url.match(/^\/files\/(media-[^/]+)$/);
      if (mediaBytes && media.has(mediaBytes[1])) {
        if (expectedAuthorization && req.headers.authorization !== expectedAuthorization) return answer(401, { error: { message: 'no token' } });
        entry.status = 200;
        res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        return res.end(media.get(mediaBytes[1]).bytes);
      }
      const mediaRecord = req.method === 'GET' && req.url.match(/^\/[^/]+\/(media-[^/]+)$/);
      if (mediaRecord && media.has(mediaRecord[1])) {
        const m = media.get(mediaRecord[1]);
        return answer(200, { url: `${url}/files/${mediaRecord[1]}`, mime_type: m.mime_type, sha256: m.sha256, file_size: m.file_size, id: mediaRecord[1] });
      }
      const messages = req.url.match(/^\/[^/]+\/([^/]+)\/messages$/);
      if (req.method === 'POST' && messages) {
        const planned = plan.findIndex((p) => p.to === undefined || p.to === json?.to);
        const status = planned >= 0 ? plan.splice(planned, 1)[0].status : 200;
        if (status !== 200) return answer(status, { error: { message: `planned ${status}`, code: status === 400 ? 131026 : 1 } });
        const id = `wamid.fake-${++sendCount}`;
        entry.wamid = id;
        onSend?.(entry);
        if (statusTarget) setImmediate(() => reportSent(entry));
        return answer(200, { messaging_product: 'whatsapp', contacts: [{ input: json?.to, wa_id: json?.to }], messages: [{ id }] });
      }
      const apps = req.url.match(/^\/[^/]+\/([^/]+)\/subscribed_apps$/);
      if (apps && req.method === 'GET') {
        const data = subscription ? [{ whatsapp_business_api_data: { id: '1', name: 'Quelt Desk test app' }, ...subscription }] : [];
        if (held) return void held.then(() => answer(200, { data }));
        return answer(200, { data });
      }
      if (apps && req.method === 'POST') {
        subscription = { override_callback_uri: json?.override_callback_uri };
        return answer(200, { success: true });
      }
      answer(404, { error: { message: 'Unknown path' } });
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const url = `http://${host}:${server.address().port}`;
  const sends = () => requests.filter((r) => r.method === 'POST' && /\/messages$/.test(r.path));
  return {
    url,
    requests,
    sends,
    // Successful sends only (what the customer actually received).
    delivered: () => sends().filter((r) => r.status === 200),
    // The next sends answer these statuses, in order.
    plan: (...statuses) => plan.push(...statuses.map((status) => ({ status }))),
    // The next sends to this number answer these statuses, whatever else is being sent meanwhile.
    planFor: (to, ...statuses) => plan.push(...statuses.map((status) => ({ status, to }))),
    // Reports every accepted message to the webhook at url() (read per report: a restarted service moves).
    reportStatusesTo: (url, secret) => (statusTarget = { url, secret }),
    // A file a customer sent, fetched as Meta serves media; `sha256` and `file_size` as Meta reports
    // them (default: the bytes' own).
    addMedia: (id, { bytes, mimeType, sha256, fileSize }) =>
      media.set(id, { bytes, mime_type: mimeType, sha256: sha256 ?? createHash('sha256').update(bytes).digest('hex'), file_size: fileSize ?? bytes.length }),
    // Subscription reads get no answer until the returned function is called (a Meta that hangs).
    holdSubscriptionReads: () => {
      let release;
      held = new Promise((resolve) => (release = resolve));
      return () => {
        held = null;
        release();
      };
    },
    waitForDelivered: (n, what = `${n} delivered sends`, timeout = 15000) => waitFor(() => sends().filter((r) => r.status === 200).length >= n, { what, timeout }),
    stop: () => {
      stopped = true;
      return new Promise((resolve) => server.close(resolve) || server.closeAllConnections?.());
    },
  };
}
