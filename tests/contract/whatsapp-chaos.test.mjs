// The customer channel killed again and again: the service is SIGKILLed 20 times while customers'
// deliveries arrive and the bot's replies go out. Afterwards every delivery answered 2xx is one stored
// message, and every reply reached the fake Graph API exactly once: a send cut off by a kill waits for
// Meta's status callback, which names the reply, before it would be sent again.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';
import { startFakeGraph } from '../lib/fake-graph.mjs';
import { startServer } from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';
import { channelConfig, deliver, messageDelivery } from '../lib/whatsapp.mjs';

const DELIVERIES = 200;
const KILLS = 20;
const SENDERS = 4;
const SECRET = `chaos-${randomBytes(8).toString('hex')}`;

function sql(dataDir, query) {
  return execFileSync('sqlite3', [join(dataDir, 'quelt.db'), query], { encoding: 'utf8' }).trim();
}

describe('WhatsApp channel under SIGKILL', () => {
  let graph;
  let server;
  after(async () => {
    await server?.stop();
    await graph?.stop();
  });

  test(`${KILLS} kills during ${DELIVERIES} signed deliveries and their ${DELIVERIES} replies`, async (t) => {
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

    const killer = async () => {
      for (let k = 1; k <= KILLS; k++) {
        await waitFor(() => acknowledged.size >= Math.floor((k * DELIVERIES) / (KILLS + 1)), { timeout: 60000, what: `kill ${k}` });
        let done;
        restarting = new Promise((resolve) => (done = resolve));
        await server.kill9();
        server = await start(dataDir);
        restarting = null;
        done();
      }
    };

    await Promise.all([...Array.from({ length: SENDERS }, sender), killer()]);
    assert.equal(acknowledged.size, DELIVERIES);

    // Every reply reaches Meta once the service has worked its queues.
    const distinct = () => new Set(graph.delivered().map((r) => r.body.biz_opaque_callback_data)).size;
    await waitFor(() => distinct() >= DELIVERIES, { timeout: 60000, what: `${DELIVERIES} distinct replies` }).catch((error) => {
      const states = sql(dataDir, "SELECT state, COUNT(*) FROM whatsapp_outbox GROUP BY state");
      const inbound = sql(dataDir, "SELECT COUNT(*), SUM(processed_at IS NULL), SUM(failures) FROM whatsapp_inbound");
      throw new Error(`${error.message}; outbox ${states}; inbound ${inbound}; stderr ${server.proc.stderr.split('\n').filter((l) => /whatsapp/.test(l)).slice(-5).join(' | ')}`);
    });
    await server.stop({ keepData: true });

    const stored = Number(sql(dataDir, 'SELECT COUNT(*) FROM whatsapp_inbound WHERE processed_at IS NOT NULL'));
    const messages = Number(
      sql(dataDir, 'SELECT COUNT(*) FROM ticket_messages m JOIN whatsapp_conversations c ON c.ticket_id = m.ticket_id WHERE m.sender_contact_id IS NOT NULL'),
    );
    const tickets = Number(sql(dataDir, 'SELECT COUNT(*) FROM whatsapp_conversations'));
    const pending = Number(sql(dataDir, "SELECT COUNT(*) FROM whatsapp_outbox WHERE state NOT IN ('sent', 'delivered', 'read')"));
    const interrupted = Number(sql(dataDir, "SELECT COUNT(*) FROM whatsapp_attempts WHERE outcome = 'interrupted'"));
    const doubles = graph.delivered().length - distinct();
    t.diagnostic(`stored ${stored}, conversation messages ${messages}, tickets ${tickets}, replies ${distinct()}, doubles ${doubles}, interrupted attempts ${interrupted}`);

    assert.equal(stored, DELIVERIES, 'every acknowledged delivery is one processed message');
    assert.equal(messages, DELIVERIES, 'and one conversation message');
    assert.equal(tickets, DELIVERIES, 'each new customer has one ticket');
    assert.equal(pending, 0, 'no reply is left unsent');
    assert.equal(doubles, 0, 'no reply reached the customer twice');
    server = null;
  });
});
