// What a customer channel receives from the conversation: agents' replies, never internal notes nor
// system messages, through the real service and a stand-in Graph API on loopback.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { startFakeGraph } from '../lib/fake-graph.mjs';
import { startServer } from '../lib/server.mjs';
import { chatUrl, openChat } from '../lib/chat.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { getJson } from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';
import { channelConfig, deliver, messageDelivery, newMessageId } from '../lib/whatsapp.mjs';

const SECRET = `app-secret-${randomBytes(12).toString('hex')}`;

describe('conversation and the customer channel', () => {
  let graph;
  let server;
  let admin;

  before(async () => {
    graph = await startFakeGraph();
    const config = channelConfig({ graphUrl: graph.url, secret: SECRET });
    server = await startServer({ flags: config.flags, env: config.env });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(async () => {
    await server?.stop();
    await graph?.stop();
  });

  test('notes and system messages never reach the customer; replies do, once', async () => {
    const mobile = `1555${Math.floor(1e6 + Math.random() * 8e6)}`;
    const id = newMessageId();
    assert.equal((await deliver(server.url, SECRET, messageDelivery({ from: mobile, text: 'My order is late', id }))).status, 200);
    const row = await waitFor(
      async () => {
        const res = await getJson(server.url, '/api/admin/whatsapp/webhook/events?limit=100', admin.token);
        return res.body.data.find((e) => e.provider_message_id === id && e.ticket_id);
      },
      { what: 'the ticket the message opened', timeout: 30000 },
    );
    const ticket = row.ticket_id;
    const socket = await openChat(chatUrl(server.url, ticket, admin.token));
    try {
      const before = graph.sends().length;
      const say = async (frame) => {
        const cid = `c-${Math.random()}`;
        socket.send({ type: 1, ...frame, client_id: cid });
        return socket.waitFor((f) => f.client_id === cid, 'the echo');
      };
      await say({ content: 'SECRET NOTE: customer is difficult', view_type: 1 });
      const statuses = await statusIds(admin);
      await admin.ok('PUT', `/api/tickets/${ticket}/status/${Object.values(statuses)[1]}`);
      await socket.waitFor((f) => f.type === 5, 'the system message');
      await say({ content: 'We are on it' });
      await say({ content: 'We are on it', client_id: 'same' });
      socket.send({ type: 1, content: 'We are on it', client_id: 'same' });
      await waitFor(() => graph.sends().slice(before).some((r) => JSON.stringify(r.body).includes('We are on it')), {
        what: 'the reply to reach the channel',
        timeout: 30000,
      });
      const texts = graph
        .sends()
        .slice(before)
        .map((r) => r.body?.text?.body ?? '');
      assert.equal(texts.filter((t) => t.includes('SECRET NOTE')).length, 0, 'the note never left');
      assert.equal(texts.filter((t) => t.startsWith('Status changed')).length, 0, 'the system message never left');
      assert.equal(texts.filter((t) => t === 'We are on it').length, 2, 'one send per stored reply; the resend was not stored again');
    } finally {
      socket.ws.terminate();
    }
  });
});
