// The customer channel through Meta's webhook: verification, signed deliveries stored once, the
// support bot opening tickets and answering through a fake Graph API, and the operators' routes.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { startFakeGraph } from '../lib/fake-graph.mjs';
import { chatUrl, openChat, wholeHistory } from '../lib/chat.mjs';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { getJson, signIn, startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';
import { channelConfig, deliver, messageDelivery, newMessageId, sign, statusDelivery } from '../lib/whatsapp.mjs';

const SECRET = `app-secret-${randomBytes(12).toString('hex')}`;
const ACCESS = `access-token-${randomBytes(12).toString('hex')}`;

async function events(server, token, limit = 20) {
  const res = await getJson(server.url, `/api/admin/whatsapp/webhook/events?limit=${limit}`, token);
  assert.equal(res.status, 200, JSON.stringify(res.body));
  return res.body.data;
}

async function processed(server, token, id) {
  return waitFor(async () => (await events(server, token, 100)).find((e) => e.provider_message_id === id && e.processed_at), {
    what: `message ${id} processed`,
  });
}

function uniqueMobile() {
  return `1555${Math.floor(1e6 + Math.random() * 8e6)}`;
}

describe('WhatsApp webhook', () => {
  let graph;
  let server;
  let admin;
  let operator;

  before(async () => {
    graph = await startFakeGraph({ accessToken: ACCESS });
    const config = channelConfig({ graphUrl: graph.url, secret: SECRET, accessToken: ACCESS });
    server = await startServer({ flags: config.flags, env: config.env });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    operator = admin.token;
  });
  after(async () => {
    await server?.stop();
    await graph?.stop();
  });

  test('verification handshake', async () => {
    const cases = [
      { query: { 'hub.mode': 'subscribe', 'hub.verify_token': 'verify-me', 'hub.challenge': '1158201444' }, status: 200, body: '1158201444' },
      { query: { 'hub.mode': 'subscribe', 'hub.verify_token': 'wrong', 'hub.challenge': '1158201444' }, status: 403 },
      { query: { 'hub.mode': 'unsubscribe', 'hub.verify_token': 'verify-me', 'hub.challenge': '1' }, status: 403 },
      { query: { 'hub.mode': 'subscribe', 'hub.verify_token': 'verify-me' }, status: 400 },
      { query: { 'hub.verify_token': 'verify-me', 'hub.challenge': '1' }, status: 400 },
      { query: { 'hub.mode': 'subscribe', 'hub.verify_token': 'verify-me', 'hub.challenge': '<script>' }, status: 400 },
    ];
    for (const c of cases) {
      const res = await fetch(`${server.url}/api/whatsapp/webhook?${new URLSearchParams(c.query)}`);
      const text = await res.text();
      assert.equal(res.status, c.status, `${JSON.stringify(c.query)} → ${text}`);
      if (c.body) assert.equal(text, c.body);
    }
  });

  test('signature table: only a valid HMAC of the raw body is stored', async () => {
    const payload = messageDelivery({ from: uniqueMobile() });
    const raw = JSON.stringify(payload);
    const cases = [
      { what: 'no signature', signature: null, status: 401 },
      { what: 'another secret', signature: sign('not-the-secret', raw), status: 401 },
      { what: 'a different body', signature: sign(SECRET, `${raw} `), status: 401 },
      { what: 'sha1 form', signature: sign(SECRET, raw).replace('sha256=', 'sha1='), status: 401 },
      { what: 'truncated', signature: sign(SECRET, raw).slice(0, -2), status: 401 },
      { what: 'garbage', signature: 'sha256=zz', status: 401 },
      { what: 'upper-case hex', signature: `sha256=${sign(SECRET, raw).slice(7).toUpperCase()}`, status: 200 },
      { what: 'valid', signature: sign(SECRET, raw), status: 200 },
    ];
    for (const c of cases) {
      const res = await deliver(server.url, SECRET, payload, { raw, signature: c.signature });
      assert.equal(res.status, c.status, `${c.what}: ${JSON.stringify(res.body)}`);
    }
    const id = payload.entry[0].changes[0].value.messages[0].id;
    const list = await events(server, operator, 100);
    assert.equal(list.filter((e) => e.provider_message_id === id).length, 1);
  });

  test('bad bodies get clear refusals and store nothing', async () => {
    const before = (await events(server, operator, 100)).length;
    const cases = [
      { what: 'malformed JSON', raw: '{"object": "whatsapp_business_account", "entry": [', status: 400 },
      { what: 'not a business account delivery', raw: JSON.stringify({ object: 'page', entry: [] }), status: 400 },
      { what: 'a message without an id', raw: JSON.stringify(messageDelivery({ id: '' })), status: 400 },
    ];
    for (const c of cases) {
      const res = await deliver(server.url, SECRET, null, { raw: c.raw });
      assert.equal(res.status, c.status, c.what);
      assert.equal(res.body.success, false);
      assert.ok(res.body.message, c.what);
    }
    const huge = 'x'.repeat(10 * 1024 * 1024 + 1);
    const res = await fetch(`${server.url}/api/whatsapp/webhook`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Hub-Signature-256': sign(SECRET, huge) },
      body: huge,
    }).catch((error) => ({ status: error.cause?.code ?? 'reset' }));
    assert.ok(res.status === 413 || res.status === 'reset' || res.status === 'ECONNRESET', `10 MB body → ${res.status}`);
    assert.equal((await events(server, operator, 100)).length, before);
  });

  test('the same delivery three times is one message', async () => {
    const payload = messageDelivery({ from: uniqueMobile(), text: 'Is anyone there?' });
    const id = payload.entry[0].changes[0].value.messages[0].id;
    const answers = [];
    for (let i = 0; i < 3; i++) answers.push(await deliver(server.url, SECRET, payload));
    assert.deepEqual(answers.map((a) => a.status), [200, 200, 200]);
    assert.deepEqual(answers.map((a) => a.body.data.new_messages), [1, 0, 0]);
    const row = await processed(server, operator, id);
    const tickets = await admin.get(`/api/tickets/${row.ticket_id}`);
    assert.equal(tickets.status, 200);
    assert.equal((await events(server, operator, 100)).filter((e) => e.provider_message_id === id).length, 1);
  });

  test("a customer's first and second message: one ticket, two messages, live on the hub, one bot reply", async () => {
    const hub = await openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId }));
    const mobile = uniqueMobile();
    const sendsBefore = graph.delivered().length;
    const first = messageDelivery({ from: mobile, name: 'Riley Rivera', text: 'Hello, my order is late' });
    const second = messageDelivery({ from: mobile, name: 'Riley Rivera', text: 'Order 4411, placed Monday' });
    assert.equal((await deliver(server.url, SECRET, first)).status, 200);
    const one = await processed(server, operator, first.entry[0].changes[0].value.messages[0].id);
    assert.equal((await deliver(server.url, SECRET, second)).status, 200);
    const two = await processed(server, operator, second.entry[0].changes[0].value.messages[0].id);
    assert.equal(one.ticket_id, two.ticket_id);
    assert.equal(two.reply_status, 'no_reply');
    assert.equal(one.mobile, mobile);
    assert.equal(one.text, 'Hello, my order is late');
    assert.equal(one.profile_name, 'Riley Rivera');

    const ticket = (await admin.get(`/api/tickets/${one.ticket_id}`)).body.data;
    assert.equal(ticket.title, 'Hello, my order is late');
    assert.equal(ticket.contact_name, 'Riley Rivera');

    await waitFor(() => hub.events().filter((f) => f.type === 'NEW_MESSAGE' && f.data.ticket_id === one.ticket_id).length >= 2, {
      what: 'two NEW_MESSAGE frames',
    });
    const frames = hub.events().filter((f) => (f.data.ticket_id ?? f.data.id) === one.ticket_id);
    assert.equal(frames.filter((f) => f.type === 'NEW_TICKET').length, 1);
    assert.deepEqual(
      frames.filter((f) => f.type === 'NEW_MESSAGE').map((f) => f.data.content),
      ['Hello, my order is late', 'Order 4411, placed Monday'],
    );
    hub.ws.close();

    await graph.waitForDelivered(sendsBefore + 1, 'the bot acknowledgement');
    const acks = graph.delivered().filter((r) => r.body.to === mobile);
    assert.equal(acks.length, 1);
    assert.match(acks[0].body.text.body, new RegExp(ticket.ticket_number));
    assert.equal(acks[0].authorization, `Bearer ${ACCESS}`);
    await waitFor(async () => (await events(server, operator, 100)).find((e) => e.ticket_id === one.ticket_id && e.reply_status === 'sent'), {
      what: 'acknowledgement shown as sent',
    });
  });

  test('an agent reply is sent once with its text; a note never leaves the helpdesk', async () => {
    const mobile = uniqueMobile();
    const first = messageDelivery({ from: mobile, text: 'My invoice is wrong' });
    const second = messageDelivery({ from: mobile, text: 'It says 40 instead of 14' });
    await deliver(server.url, SECRET, first);
    const row = await processed(server, operator, first.entry[0].changes[0].value.messages[0].id);
    await deliver(server.url, SECRET, second);
    await processed(server, operator, second.entry[0].changes[0].value.messages[0].id);
    const history = await wholeHistory(admin, row.ticket_id);
    assert.deepEqual(
      history.filter((m) => m.sender_name === 'Casey Customer').map((m) => m.content),
      ['My invoice is wrong', 'It says 40 instead of 14'],
    );

    const chat = await openChat(chatUrl(server.url, row.ticket_id, admin.token));
    chat.send({ content: 'Internal: check the ERP', type: 1, view_type: 1, client_id: 'note-1' });
    chat.send({ content: 'Sorry about that, a corrected invoice is on its way.', type: 1, client_id: 'reply-1' });
    await chat.waitFor((f) => f.content === 'Sorry about that, a corrected invoice is on its way.', 'the reply echo');
    chat.ws.close();
    await waitFor(() => graph.delivered().some((r) => r.body.to === mobile && r.body.text.body.startsWith('Sorry about that')), {
      what: 'the agent reply at Graph',
    });
    const deliveries = (await admin.get(`/api/tickets/${row.ticket_id}/whatsapp`)).body.data.replies;
    const toCustomer = graph.sends().filter((r) => r.body.to === mobile).map((r) => r.body.text.body);
    assert.equal(toCustomer.filter((b) => b.startsWith('Sorry about that')).length, 1);
    assert.equal(toCustomer.some((b) => b.includes('check the ERP')), false, 'the note stayed internal');
    assert.deepEqual(deliveries.map((d) => d.from_bot), [true, false]);
  });

  test("an agent's picture goes to the customer as media with the text as caption, and counts in storage", async () => {
    const mobile = uniqueMobile();
    const payload = messageDelivery({ from: mobile, text: 'The box arrived broken' });
    await deliver(server.url, SECRET, payload);
    const row = await processed(server, operator, payload.entry[0].changes[0].value.messages[0].id);
    const grant = await admin.call('POST', `/api/chat/${row.ticket_id}/upload-grant`, {
      body: { files: [{ file_name: 'label.png', size_bytes: 7, mime_type: 'image/png' }] },
    });
    assert.equal(grant.status, 200, JSON.stringify(grant.body));
    const [g] = grant.body.data.grants;
    assert.equal((await fetch(g.upload_url, { method: 'PUT', body: 'PNGDATA', headers: { 'Content-Type': g.mime_type } })).status, 200);
    const done = await admin.call('POST', `/api/chat/${row.ticket_id}/upload-complete`, {
      body: { content: 'Here is the return label', files: [{ key: g.key, file_name: 'label.png', mime_type: 'image/png' }] },
    });
    assert.equal(done.status, 201, JSON.stringify(done.body));
    const sent = await waitFor(() => graph.delivered().find((r) => r.body.to === mobile && r.body.type === 'image'), { what: 'the picture at Graph' });
    assert.equal(sent.body.image.caption, 'Here is the return label');
    assert.equal(await (await fetch(sent.body.image.link)).text(), 'PNGDATA', 'Meta can fetch the file from the link');
    assert.equal(graph.sends().filter((r) => r.body.to === mobile && r.body.type === 'text' && r.body.text.body === 'Here is the return label').length, 0);

    const usage = await admin.get(`/api/organizations/${admin.workspaceId}/storage`, { top: '10' });
    assert.equal(usage.status, 200);
    assert.ok(usage.body.data.file_count >= 1);
    assert.ok(usage.body.data.used_bytes >= 7);
    assert.equal(usage.body.data.unsized_files, 0);
    const file = usage.body.data.largest_files.find((f) => f.file_name === 'label.png');
    assert.equal(file.ticket_id, row.ticket_id);
    assert.equal(file.size_bytes, 7);
  });

  test('an unknown business number is stored, answered 2xx and marked unrouted', async () => {
    const payload = messageDelivery({ from: uniqueMobile(), phoneNumberId: '999999999' });
    assert.equal((await deliver(server.url, SECRET, payload)).status, 200);
    const row = await processed(server, operator, payload.entry[0].changes[0].value.messages[0].id);
    assert.equal(row.reply_status, 'unrouted');
    assert.equal(row.ticket_id, null);
  });

  test('operators route business numbers through the service: kept, moved, removed; bad routes refused', async () => {
    const { access_token: agentToken } = await signIn(server.url, { login: 'agent1@demo.test', password: server.demoPassword });
    const call = (method, number, token, body) =>
      getJson(server.url, `/api/admin/whatsapp/routes${number ? `/${number}` : ''}`, token, {
        method,
        ...(body ? { body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } } : {}),
      });
    for (const [method, number, body] of [['GET'], ['PUT', '15550009999', { workspace: 'demo' }], ['DELETE', '15550009999']])
      assert.equal((await call(method, number, agentToken, body)).status, 403, `${method} by an agent`);
    const refusals = [
      ['digits only', 'abc', { workspace: 'demo' }, 400],
      ['no workspace', '15550009999', {}, 400],
      ['unknown workspace', '15550009999', { workspace: 'nowhere' }, 404],
    ];
    for (const [what, number, body, status] of refusals) assert.equal((await call('PUT', number, operator, body)).status, status, what);
    assert.equal((await call('DELETE', '15550008888', operator)).status, 404, 'no route to remove');

    const put = await call('PUT', '15550009999', operator, { workspace: 'northwind' });
    assert.equal(put.status, 200, JSON.stringify(put.body));
    assert.equal(put.body.data.workspace_nick, 'northwind');
    const listed = (await call('GET', null, operator)).body.data;
    assert.ok(listed.some((r) => r.phone_number_id === '15550009999' && r.workspace_nick === 'northwind'));
    assert.ok(listed.some((r) => r.workspace_nick === 'demo'), 'the flag route is stored too');

    const routed = messageDelivery({ from: uniqueMobile(), phoneNumberId: '15550009999', text: 'Northwind please' });
    assert.equal((await deliver(server.url, SECRET, routed)).status, 200);
    const row = await processed(server, operator, routed.entry[0].changes[0].value.messages[0].id);
    const owner = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    assert.equal((await owner.get(`/api/tickets/${row.ticket_id}`)).status, 200, 'the ticket opened in northwind');

    assert.equal((await call('DELETE', '15550009999', operator)).status, 200);
    const after = messageDelivery({ from: uniqueMobile(), phoneNumberId: '15550009999' });
    assert.equal((await deliver(server.url, SECRET, after)).status, 200);
    assert.equal((await processed(server, operator, after.entry[0].changes[0].value.messages[0].id)).reply_status, 'unrouted');
  });

  test("a first message the knowledge base answers gets the public article's answer with the ticket; internal articles never", async () => {
    const article = (question, answer, visibility) =>
      admin.ok('POST', '/api/knowledge-base/create', { body: { question, answer, visibility, product: 'general' } });
    await article('How do I track my parcel shipment?', 'Open the tracking link in your confirmation mail.', 'public');
    await article('Refund approval limits for staff', 'Team leads approve refunds above 500.', 'internal');
    const cases = [
      { text: 'How do I track my parcel shipment', answer: /Open the tracking link/ },
      { text: 'Refund approval limits for staff', answer: null },
    ];
    for (const c of cases) {
      const mobile = uniqueMobile();
      assert.equal((await deliver(server.url, SECRET, messageDelivery({ from: mobile, text: c.text }))).status, 200);
      const sent = await waitFor(() => graph.delivered().find((r) => r.body.to === mobile), { what: `the bot's reply to "${c.text}"` });
      const body = sent.body.text.body;
      assert.match(body, /We have opened ticket TKT-\d+/);
      if (c.answer) assert.match(body, c.answer);
      else assert.doesNotMatch(body, /Team leads/, 'an internal article never reaches a customer');
    }
  });

  test("a customer's photo, voice note and document land in the conversation from Meta's media address; bad files are named, not kept", async () => {
    const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR4nGP8z8DwnwEIGBkZGBgYGAAkBQMBsRKpkQAAAABJRU5ErkJggg==', 'base64');
    const OGG = Buffer.concat([Buffer.from('OggS'), randomBytes(200)]);
    const PDF = Buffer.from('%PDF-1.4\n% a small document\n');
    const cases = [
      { name: 'photo', kind: 'image', bytes: PNG, mime: 'image/png', kept: true, fileType: 3 },
      { name: 'voice note', kind: 'audio', bytes: OGG, mime: 'audio/ogg; codecs=opus', kept: true, fileType: 2 },
      { name: 'document', kind: 'document', bytes: PDF, mime: 'application/pdf', filename: '../invoice 7.pdf', kept: true, fileType: 1 },
      { name: 'a picture that is not one', kind: 'image', bytes: Buffer.from('<html>hi</html>'), mime: 'image/png', kept: false, why: /not a image\/png file/ },
      { name: 'a type not on the list', kind: 'document', bytes: Buffer.from('MZ'), mime: 'application/x-msdownload', kept: false, why: /not accepted/ },
      { name: 'too large', kind: 'image', bytes: PNG, mime: 'image/png', fileSize: 40 * 1024 * 1024, kept: false, why: /larger than 16 MB/ },
      { name: 'a hash other than Meta described', kind: 'image', bytes: PNG, mime: 'image/png', sha256: 'ab'.repeat(32), kept: false, why: /not the one Meta described/ },
    ];
    const mobile = uniqueMobile();
    let ticketId;
    for (const [i, c] of cases.entries()) {
      const id = `media-${randomBytes(6).toString('hex')}`;
      graph.addMedia(id, { bytes: c.bytes, mimeType: c.mime, sha256: c.sha256, fileSize: c.fileSize });
      const media = { id, mime_type: c.mime, ...(c.filename ? { filename: c.filename } : {}), ...(i === 0 ? { caption: 'The broken part' } : {}) };
      const payload = messageDelivery({ from: mobile, message: { type: c.kind, [c.kind]: media } });
      assert.equal((await deliver(server.url, SECRET, payload)).status, 200, c.name);
      ticketId = (await processed(server, operator, payload.entry[0].changes[0].value.messages[0].id)).ticket_id;
    }
    const history = await wholeHistory(admin, ticketId);
    const fromCustomer = history.filter((m) => m.sender_name === 'Casey Customer');
    assert.equal(fromCustomer.length, cases.length);
    for (const [i, c] of cases.entries()) {
      const m = fromCustomer[i];
      if (!c.kept) {
        assert.deepEqual(m.attachments, [], c.name);
        assert.match(m.content, c.why, c.name);
        continue;
      }
      assert.equal(m.attachments.length, 1, `${c.name}: ${m.content}`);
      const file = m.attachments[0];
      assert.equal(file.file_type, c.fileType, c.name);
      assert.equal(file.size_bytes, c.bytes.length, c.name);
      assert.doesNotMatch(file.file_name, /[/ ]/, 'the name cannot climb out of its folder');
      const got = await fetch(file.file_url);
      assert.equal(got.status, 200, c.name);
      assert.deepEqual(Buffer.from(await got.arrayBuffer()), c.bytes, `${c.name}: the bytes as the customer sent them`);
    }
    assert.match(fromCustomer[0].content, /The broken part/);
  });

  test('a sticker and a location are kept by type and get the text-only answer', async () => {
    const mobile = uniqueMobile();
    const sticker = messageDelivery({ from: mobile, message: { type: 'sticker', sticker: { id: 'media-1', mime_type: 'image/webp' } } });
    const location = messageDelivery({ from: mobile, message: { type: 'location', location: { latitude: 52.5, longitude: 13.4, name: 'Depot' } } });
    for (const p of [sticker, location]) assert.equal((await deliver(server.url, SECRET, p)).status, 200);
    const rows = [];
    for (const p of [sticker, location]) rows.push(await processed(server, operator, p.entry[0].changes[0].value.messages[0].id));
    assert.equal(rows[0].ticket_id, rows[1].ticket_id);
    assert.deepEqual(rows.map((r) => r.message_type), ['sticker', 'location']);
    assert.equal(rows[1].text, 'Depot (52.5, 13.4)');
    await waitFor(() => graph.delivered().filter((r) => r.body.to === mobile && /only read text/.test(r.body.text.body)).length >= 1, {
      what: 'the text-only answer',
    });
  });

  test('a failed status callback shows the reply as refused', async () => {
    const mobile = uniqueMobile();
    const payload = messageDelivery({ from: mobile, text: 'Where is my parcel?' });
    await deliver(server.url, SECRET, payload);
    const id = payload.entry[0].changes[0].value.messages[0].id;
    await waitFor(() => graph.delivered().find((r) => r.body.to === mobile), { what: 'the acknowledgement' });
    const wamid = graph.delivered().find((r) => r.body.to === mobile).wamid;
    await waitFor(async () => (await events(server, operator, 100)).find((e) => e.provider_message_id === id)?.reply_status === 'sent', {
      what: 'sent',
    });
    for (const status of ['delivered', 'failed']) {
      assert.equal((await deliver(server.url, SECRET, statusDelivery({ wamid, status, recipient: mobile, error: 'Message undeliverable' }))).status, 200);
    }
    const row = (await events(server, operator, 100)).find((e) => e.provider_message_id === id);
    assert.equal(row.reply_status, 'refused');
    const deliveries = (await admin.get(`/api/tickets/${row.ticket_id}/whatsapp`)).body.data.replies;
    assert.match(deliveries[0].last_error, /undeliverable/);
  });

  test('Graph answering 500 five times, then 200: one delivered reply, six attempts recorded', async () => {
    const mobile = uniqueMobile();
    graph.planFor(mobile, 500, 500, 500, 500, 500);
    const payload = messageDelivery({ from: mobile, text: 'Retry me' });
    await deliver(server.url, SECRET, payload);
    await waitFor(() => graph.delivered().find((r) => r.body.to === mobile), { what: 'the reply after the failures' });
    const row = await processed(server, operator, payload.entry[0].changes[0].value.messages[0].id);
    const reply = await waitFor(async () => {
      const r = (await admin.get(`/api/tickets/${row.ticket_id}/whatsapp`)).body.data.replies[0];
      return r.state === 'sent' && r;
    }, { what: 'reply recorded as sent' });
    assert.deepEqual(reply.attempts.map((a) => a.http_status), [500, 500, 500, 500, 500, 200]);
    assert.deepEqual(reply.attempts.map((a) => a.outcome), ['retry', 'retry', 'retry', 'retry', 'retry', 'sent']);
    assert.equal(graph.sends().filter((r) => r.body.to === mobile).length, 6);
    assert.equal(graph.delivered().filter((r) => r.body.to === mobile).length, 1);
  });

  test('a 4xx from Graph is not retried', async () => {
    const cases = [
      { status: 400, state: 'refused' },
      { status: 422, state: 'invalid' },
      { status: 403, state: 'refused' },
    ];
    for (const c of cases) {
      const mobile = uniqueMobile();
      graph.planFor(mobile, c.status);
      const payload = messageDelivery({ from: mobile, text: `Answer ${c.status}` });
      await deliver(server.url, SECRET, payload);
      const id = payload.entry[0].changes[0].value.messages[0].id;
      const row = await waitFor(async () => {
        const e = (await events(server, operator, 100)).find((x) => x.provider_message_id === id);
        return e?.reply_status === c.state && e;
      }, { what: `${c.status} → ${c.state}` });
      const res = await admin.get(`/api/tickets/${row.ticket_id}/whatsapp`);
      assert.equal(res.status, 200, `${c.status}: ${JSON.stringify(res.body)}`);
      assert.equal(res.body.data.replies[0].attempts.length, 1, `${c.status} tried once`);
    }
  });

  test('operators only: members are refused, the operator sees the status and subscribes', async () => {
    const { access_token: agent } = await signIn(server.url, { login: 'agent1@demo.test', password: server.demoPassword });
    for (const [method, path] of [
      ['GET', '/api/admin/whatsapp/webhook'],
      ['POST', '/api/admin/whatsapp/webhook/subscribe'],
      ['GET', '/api/admin/whatsapp/webhook/events?limit=20'],
    ]) {
      assert.equal((await getJson(server.url, path, agent, { method })).status, 403, path);
      assert.equal((await getJson(server.url, path, undefined, { method })).status, 401, path);
    }
    const status = await getJson(server.url, '/api/admin/whatsapp/webhook', operator);
    assert.equal(status.status, 200);
    const s = status.body.data.settings;
    assert.equal(s.access_token_set, true);
    assert.equal(s.verify_token_set, true);
    assert.equal(s.business_account_id, 'test-waba');
    assert.deepEqual(s.problems, []);
    assert.deepEqual(status.body.data.meta, { subscribed: false, apps: [], current_callback_url: null });
    assert.ok(!JSON.stringify(status.body).includes(ACCESS));
    assert.ok(!JSON.stringify(status.body).includes(SECRET));
  });

  test('a Graph API that hangs holds no network thread: other requests answer, extra operator calls get 503', async () => {
    const release = graph.holdSubscriptionReads();
    const calls = Array.from({ length: 24 }, () => getJson(server.url, '/api/admin/whatsapp/webhook', operator));
    try {
      await waitFor(() => graph.requests.filter((r) => r.method === 'GET' && r.path.endsWith('/subscribed_apps')).length >= 2, {
        what: 'operator calls waiting on Meta',
      });
      const started = Date.now();
      const health = await getJson(server.url, '/api/health');
      assert.equal(health.status, 200);
      const tickets = await admin.get('/api/tickets', { page: '1', limit: '10' });
      assert.equal(tickets.status, 200);
      assert.ok(Date.now() - started < 1000, `other requests took ${Date.now() - started} ms`);
    } finally {
      release();
    }
    const statuses = (await Promise.all(calls)).map((r) => r.status);
    assert.ok(statuses.every((s) => s === 200 || s === 503), statuses.join(','));
    assert.ok(statuses.includes(503), 'the calls beyond the bound are refused, not queued');
    assert.ok(statuses.includes(200));
  });

  test('neither the access token nor the app secret reaches a log line', () => {
    const output = `${server.proc.stdout}\n${server.proc.stderr}`;
    assert.ok(output.includes('/api/whatsapp/webhook'), 'the log carries the webhook requests');
    assert.ok(!output.includes(ACCESS));
    assert.ok(!output.includes(SECRET));
  });
});

describe('WhatsApp webhook subscription', () => {
  test('subscribing checks the callback answers the verification, then asks Meta', async () => {
    const graph = await startFakeGraph();
    // The callback is the service itself, so its own verification answers.
    const port = 20000 + Math.floor(Math.random() * 20000);
    const config = channelConfig({ graphUrl: graph.url, secret: SECRET, webhookUrl: `http://127.0.0.1:${port}/api/whatsapp/webhook` });
    const server = await startServer({ flags: [...config.flags, '--listen', `127.0.0.1:${port}`], env: config.env });
    try {
      const { access_token: token } = await signIn(server.url, { password: server.demoPassword });
      const res = await getJson(server.url, '/api/admin/whatsapp/webhook/subscribe', token, { method: 'POST' });
      assert.equal(res.status, 200, JSON.stringify(res.body));
      assert.equal(res.body.data.meta.subscribed, true);
      assert.equal(res.body.data.meta.current_callback_url, config.flags[config.flags.indexOf('--whatsapp-webhook-url') + 1]);
      const posted = graph.requests.find((r) => r.method === 'POST' && r.path.endsWith('/test-waba/subscribed_apps'));
      assert.equal(posted.body.verify_token, 'verify-me');
    } finally {
      await server.stop();
      await graph.stop();
    }
  });

  test('an unconfigured server lists its problems and refuses to subscribe', async () => {
    const server = await startServer();
    try {
      const { access_token: token } = await signIn(server.url, { password: server.demoPassword });
      const status = await getJson(server.url, '/api/admin/whatsapp/webhook', token);
      assert.equal(status.status, 200);
      assert.equal(status.body.data.meta, null);
      assert.ok(status.body.data.settings.problems.length >= 4, JSON.stringify(status.body.data.settings.problems));
      const res = await getJson(server.url, '/api/admin/whatsapp/webhook/subscribe', token, { method: 'POST' });
      assert.equal(res.status, 409);
      const delivery = await deliver(server.url, 'anything', messageDelivery({ id: newMessageId() }));
      assert.equal(delivery.status, 503, 'no app secret: nothing can be checked, so nothing is stored');
    } finally {
      await server.stop();
    }
  });
});
