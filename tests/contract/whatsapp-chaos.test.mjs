// The customer channel killed again and again: the service is SIGKILLed 20 times while customers'
// deliveries arrive, agents answer them over the chat socket, and the replies go out. Afterwards every delivery answered 2xx is one stored
// message, and every reply reached the fake Graph API exactly once: a send cut off by a kill waits for
// Meta's status callback, which names the reply, before it would be sent again.
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { after, describe, test } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';
import { startFakeGraph } from '../lib/fake-graph.mjs';
import { chatUrl, openChat } from '../lib/chat.mjs';
import { signIn, sqlOn, startServer } from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';
import { channelConfig, deliver, messageDelivery } from '../lib/whatsapp.mjs';

const DELIVERIES = 200;
const REPLIES = 200;
const KILLS = 20;
const SENDERS = 4;
const REPLIERS = 2;
const SECRET = `chaos-${randomBytes(8).toString('hex')}`;

// The ticket a customer's first message opens has an id derived from Meta's message id.
function ticketOf(providerId) {
  const d = createHash('sha256').update(`whatsapp:ticket:${providerId}`).digest();
  d[6] = (d[6] & 0x0f) | 0x80;
  d[8] = (d[8] & 0x3f) | 0x80;
  const h = d.subarray(0, 16).toString('hex');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20, 32)}`;
}

const sql = sqlOn;

describe('WhatsApp channel under SIGKILL', () => {
  let graph;
  let server;
  after(async () => {
    await server?.stop();
    await graph?.stop();
  });

  test(`${KILLS} kills during ${DELIVERIES} signed deliveries and ${REPLIES} agent replies`, async (t) => {
    graph = await startFakeGraph();
    const config = channelConfig({ graphUrl: graph.url, secret: SECRET, retryBaseMs: 20, retryMaxMs: 200, confirmMs: 5000 });
    const start = (dataDir) => startServer({ flags: config.flags, env: config.env, dataDir });
    server = await start();
    const dataDir = server.dataDir;
    graph.reportStatusesTo(() => server.url, SECRET);
    let restarting = null;

    // Every customer is new, so each delivery opens a ticket and gets the bot's one reply.
    const payloads = Array.from({ length: DELIVERIES }, (_, i) =>
      messageDelivery({ from: `4930${String(1000000 + i)}`, name: `Chaos ${i}`, text: `Message ${i}` }),
    );
    const idOf = (p) => p.entry[0].changes[0].value.messages[0].id;
    const acknowledged = new Set();
    let next = 0;

    // Like Meta: a delivery that got no 2xx is delivered again until it does.
    const sender = async () => {
      while (next < payloads.length) {
        const p = payloads[next++];
        for (;;) {
          if (restarting) await restarting;
          const res = await deliver(server.url, SECRET, p).catch(() => null);
          if (res?.status === 200) {
            acknowledged.add(idOf(p));
            break;
          }
          await delay(10);
        }
      }
    };

    // An agent answers each customer once the ticket is there; a reply whose echo did not come back is
    // sent again with the same client id, which the service keeps once.
    const { access_token: token } = await signIn(server.url, { password: server.demoPassword });
    const echoed = new Set();
    let nextReply = 0;
    const replier = async () => {
      while (nextReply < REPLIES) {
        const i = nextReply++;
        await waitFor(() => acknowledged.has(idOf(payloads[i])), { timeout: 120000, what: `delivery ${i}` });
        const ticket = ticketOf(idOf(payloads[i]));
        for (;;) {
          if (restarting) await restarting;
          const chat = await openChat(chatUrl(server.url, ticket, token)).catch(() => null);
          if (chat) {
            chat.send({ content: `Agent reply ${i}`, type: 1, client_id: `reply-${i}` });
            const ok = await waitFor(() => chat.frames.some((f) => f.content === `Agent reply ${i}`), { timeout: 3000, what: 'echo' }).catch(() => false);
            chat.ws.terminate();
            if (ok) {
              echoed.add(i);
              break;
            }
          }
          await delay(50);
        }
      }
    };
    const progress = () => acknowledged.size + echoed.size;

    const killer = async () => {
      for (let k = 1; k <= KILLS; k++) {
        await waitFor(() => progress() >= Math.floor((k * (DELIVERIES + REPLIES)) / (KILLS + 1)), { timeout: 120000, what: `kill ${k}` });
        let done;
        restarting = new Promise((resolve) => (done = resolve));
        await server.kill9();
        server = await start(dataDir);
        restarting = null;
        done();
      }
    };

    await Promise.all([...Array.from({ length: SENDERS }, sender), ...Array.from({ length: REPLIERS }, replier), killer()]);
    assert.equal(acknowledged.size, DELIVERIES);
    assert.equal(echoed.size, REPLIES);

    // Every reply reaches Meta once the service has worked its queues.
    const distinct = () => new Set(graph.delivered().map((r) => r.body.biz_opaque_callback_data)).size;
    await waitFor(() => distinct() >= DELIVERIES + REPLIES, { timeout: 60000, what: `${DELIVERIES + REPLIES} distinct replies` }).catch(async (error) => {
      const states = await sql(dataDir, "SELECT state, COUNT(*) FROM whatsapp_outbox GROUP BY state");
      const inbound = await sql(dataDir, "SELECT COUNT(*), SUM(CASE WHEN processed_at IS NULL THEN 1 ELSE 0 END), SUM(failures) FROM whatsapp_inbound");
      throw new Error(`${error.message}; outbox ${states}; inbound ${inbound}; stderr ${server.proc.stderr.split('\n').filter((l) => /whatsapp/.test(l)).slice(-5).join(' | ')}`);
    });
    await server.stop({ keepData: true });

    const stored = Number(await sql(dataDir, 'SELECT COUNT(*) FROM whatsapp_inbound WHERE processed_at IS NOT NULL'));
    const messages = Number(
      await sql(dataDir, 'SELECT COUNT(*) FROM ticket_messages m JOIN whatsapp_conversations c ON c.ticket_id = m.ticket_id WHERE m.sender_contact_id IS NOT NULL'),
    );
    const tickets = Number(await sql(dataDir, 'SELECT COUNT(*) FROM whatsapp_conversations'));
    const pending = Number(await sql(dataDir, "SELECT COUNT(*) FROM whatsapp_outbox WHERE state NOT IN ('sent', 'delivered', 'read')"));
    const interrupted = Number(await sql(dataDir, "SELECT COUNT(*) FROM whatsapp_attempts WHERE outcome = 'interrupted'"));
    const doubles = graph.delivered().length - distinct();
    const agentTexts = graph.delivered().map((r) => r.body.text.body).filter((b) => b.startsWith('Agent reply '));
    t.diagnostic(`stored ${stored}, conversation messages ${messages}, tickets ${tickets}, replies ${distinct()} (agents ${agentTexts.length}), doubles ${doubles}, interrupted attempts ${interrupted}`);

    assert.equal(stored, DELIVERIES, 'every acknowledged delivery is one processed message');
    assert.equal(messages, DELIVERIES, 'and one conversation message');
    assert.equal(tickets, DELIVERIES, 'each new customer has one ticket');
    assert.equal(pending, 0, 'no reply is left unsent');
    assert.equal(doubles, 0, 'no reply reached the customer twice');
    assert.equal(new Set(agentTexts).size, REPLIES, 'every agent reply was sent');
    assert.equal(agentTexts.length, REPLIES, 'and sent once');
    server = null;
  });
});
