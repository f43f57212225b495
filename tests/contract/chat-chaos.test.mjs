// Two agents talk on one ticket while the service is killed (SIGKILL) at random moments and started
// again on the same data. Afterwards every message a client saw acknowledged (its echo came back) is
// stored exactly once, in the order it was sent, and both windows hold the same list as the history.
// Bounded for CI: CHAOS_MESSAGES (default 1000) messages, CHAOS_KILLS (default 50) kills; about 20 s.
import assert from "node:assert/strict";
import { setTimeout as delay } from "node:timers/promises";
import { after, describe, test } from "node:test";
import WebSocket from "ws";
import { startServer } from "../lib/server.mjs";
import { clientFor, workspaceClient } from "../lib/tickets.mjs";
import { chatUrl, wholeHistory } from "../lib/chat.mjs";
import { waitFor } from "../lib/wait.mjs";

const MESSAGES = Number(process.env.CHAOS_MESSAGES ?? 1000);
const KILLS = Number(process.env.CHAOS_KILLS ?? 50);
const WINDOW = 8;

// The service as the clients see it: its current address, or a promise of the next one.
class Service {
  constructor(server) {
    this.server = server;
    this.up = Promise.resolve(server.url);
  }
  async restart() {
    let ready;
    this.up = new Promise((r) => (ready = r));
    await this.server.kill9();
    this.server = await startServer({
      dataDir: this.server.dataDir,
      env: { QUELT_SERVER_DEMO_PASSWORD: this.server.demoPassword },
    });
    ready(this.server.url);
  }
}

// An agent's window: the outbox rule of the interface (resend what has no echo yet, by client id)
// and a view of the conversation rebuilt from the history after every reconnect.
class Agent {
  constructor(name, token, workspaceId, ticketId, service, total) {
    Object.assign(this, { name, token, workspaceId, ticketId, service, total });
    this.next = 0;
    this.pending = new Map(); // client id → index, in send order
    this.acked = new Map(); // client id → message id
    this.view = new Map(); // message id → seq
    this.stopped = false;
  }
  api(url) {
    return clientFor(url, this.token, this.workspaceId);
  }
  // Keeps the window open (reconnecting after each kill) until stop().
  async run() {
    while (!this.stopped) {
      const url = await this.service.up;
      await this.session(url).catch(() => {});
      if (!this.stopped) await delay(20);
    }
  }
  stop() {
    this.stopped = true;
    this.ws?.close();
  }
  session(url) {
    return new Promise((resolve) => {
      const ws = new WebSocket(chatUrl(url, this.ticketId, this.token));
      this.ws = ws;
      const send = (cid, i) =>
        ws.send(
          JSON.stringify({
            content: `${this.name} ${i}`,
            type: 1,
            client_id: cid,
          }),
        );
      const top = () => {
        while (
          ws.readyState === 1 &&
          this.pending.size < WINDOW &&
          this.next < this.total
        ) {
          const i = this.next++;
          const cid = `${this.name}-${i}`;
          this.pending.set(cid, i);
          send(cid, i);
        }
      };
      ws.on("open", async () => {
        try {
          for (const m of await wholeHistory(this.api(url), this.ticketId))
            this.view.set(m.id, m.seq);
        } catch {
          return ws.terminate();
        }
        for (const [cid, i] of this.pending) send(cid, i);
        top();
      });
      ws.on("message", (data) => {
        const f = JSON.parse(data.toString());
        if (f.error)
          throw new Error(`${this.name}: refused ${JSON.stringify(f)}`);
        if (f.deleted) return this.view.delete(f.id);
        this.view.set(f.id, f.seq);
        if (
          f.client_id?.startsWith(`${this.name}-`) &&
          this.pending.has(f.client_id)
        ) {
          this.pending.delete(f.client_id);
          this.acked.set(f.client_id, f.id);
          top();
        }
      });
      ws.on("error", () => {});
      ws.on("close", resolve);
    });
  }
  ids() {
    return [...this.view.entries()]
      .sort((a, b) => a[1] - b[1])
      .map(([id]) => id);
  }
}

describe("conversation under SIGKILL", () => {
  let service;
  after(() => service?.server.stop());

  test(
    `${MESSAGES} messages, ${KILLS} kills: 0 lost, 0 doubled, every window the same`,
    { timeout: 600_000 },
    async () => {
      service = new Service(await startServer());
      const [ada, bo] = await Promise.all([
        workspaceClient(service.server, {
          login: "admin@demo.test",
          nick: "demo",
        }),
        workspaceClient(service.server, {
          login: "agent1@demo.test",
          nick: "demo",
        }),
      ]);
      const ticket = (
        await ada.ok("POST", "/api/tickets", {
          body: { title: "Chaos", priority: 1 },
        })
      ).id;
      const half = Math.ceil(MESSAGES / 2);
      const agents = [
        new Agent("ada", ada.token, ada.workspaceId, ticket, service, half),
        new Agent(
          "bo",
          bo.token,
          bo.workspaceId,
          ticket,
          service,
          MESSAGES - half,
        ),
      ];
      const talking = Promise.all(agents.map((a) => a.run()));
      const sent = () => agents.reduce((n, a) => n + a.acked.size, 0);
      for (let k = 0; k < KILLS; k++) {
        // A random moment while messages are still flowing.
        const target = Math.floor(
          ((k + Math.random()) / (KILLS + 1)) * MESSAGES,
        );
        await waitFor(() => sent() >= target, {
          timeout: 120_000,
          what: `${target} acknowledged messages`,
        });
        await delay(Math.random() * 30);
        await service.restart();
      }
      await waitFor(() => sent() === MESSAGES, {
        timeout: 300_000,
        what: "every message acknowledged",
      });
      // Both windows stay open; each must come to hold every message from its reads and live frames.
      await waitFor(() => agents.every((a) => a.view.size === MESSAGES), {
        timeout: 30_000,
        what: "both windows complete",
      }).catch(() => {});
      agents.forEach((a) => a.stop());
      await talking;

      const history = await wholeHistory(
        clientFor(service.server.url, ada.token, ada.workspaceId),
        ticket,
      );
      const ids = history.map((m) => m.id);
      assert.equal(new Set(ids).size, ids.length, "no message stored twice");
      const stored = new Map(history.map((m) => [m.client_id, m]));
      for (const a of agents) {
        assert.equal(a.acked.size, a.total);
        const lost = [...a.acked.keys()].filter((cid) => !stored.has(cid));
        assert.deepEqual(lost, [], `${a.name}: 0 lost`);
        const mine = history
          .filter((m) => m.client_id?.startsWith(`${a.name}-`))
          .map((m) => Number(m.content.split(" ")[1]));
        assert.deepEqual(
          mine,
          Array.from({ length: a.total }, (_, i) => i),
          `${a.name}: each once, in order`,
        );
      }
      assert.equal(history.length, MESSAGES, "0 doubled");
      for (const a of agents)
        assert.deepEqual(a.ids(), ids, `${a.name}'s window shows the history`);
    },
  );
});
