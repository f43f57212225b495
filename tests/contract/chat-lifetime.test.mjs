// What a chat socket may outlive, and what a ticket change may leave half-done: a chat socket closes
// when its token expires and when its member leaves the workspace, like the hub's; a status change
// or reassignment and its system message are stored together or not at all.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { getJson, startServer } from "../lib/server.mjs";
import { chatUrl, openChat, wholeHistory } from "../lib/chat.mjs";
import { statusIds, workspaceClient } from "../lib/tickets.mjs";
import { waitFor, within } from "../lib/wait.mjs";

const sql = (server, text) => server.sql(text);

describe("chat sockets follow the token and the membership", () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ["--access-token-ttl", "3"] });
  });
  after(() => server?.stop());

  test("a socket opened with a 3 s token is closed with 4001 once it expires", async () => {
    const admin = await workspaceClient(server, {
      login: "admin@demo.test",
      nick: "demo",
    });
    const ticket = (
      await admin.ok("POST", "/api/tickets", { body: { title: "Expiry" } })
    ).id;
    const opened = Date.now();
    const socket = await openChat(chatUrl(server.url, ticket, admin.token));
    const code = await within(socket.closed, 8000, "the socket to close");
    assert.equal(code, 4001);
    assert.ok(
      Date.now() - opened >= 2000,
      "not closed long before the token expired",
    );
  });

  test("removing a member closes their chat sockets with 4003 within a second, and nobody else's", async () => {
    const [admin, agent] = await Promise.all(
      ["admin@demo.test", "agent2@demo.test"].map((login) =>
        workspaceClient(server, { login, nick: "demo" }),
      ),
    );
    const ticket = (
      await admin.ok("POST", "/api/tickets", { body: { title: "Leaving" } })
    ).id;
    const agentId = (await getJson(server.url, "/api/auth/user", agent.token))
      .body.data.id;
    const leaving = await openChat(chatUrl(server.url, ticket, agent.token));
    const staying = await openChat(chatUrl(server.url, ticket, admin.token));
    let closedAt = null;
    leaving.closed.then(() => (closedAt = Date.now()));
    await sql(
      server,
      `DELETE FROM memberships WHERE workspace_id = '${agent.workspaceId}' AND user_id = '${agentId}';`,
    );
    const removedAt = Date.now();
    assert.equal(
      await within(leaving.closed, 3000, "the former member's socket to close"),
      4003,
    );
    assert.ok(
      closedAt - removedAt <= 1000,
      `closed ${closedAt - removedAt} ms after the removal`,
    );
    assert.equal(
      staying.ws.readyState,
      1,
      "the remaining member's socket stays open",
    );
    staying.ws.terminate();
  });
});

describe("a ticket change and its system message are one write", () => {
  let server;
  let admin;
  let statuses;
  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, {
      login: "admin@demo.test",
      nick: "demo",
    });
    statuses = await statusIds(admin);
  });
  after(() => server?.stop());

  const systemMessages = async (ticket) =>
    (await wholeHistory(admin, ticket)).filter((m) => m.type === 5);
  const ticketStatus = async (ticket) =>
    (await admin.ok("GET", `/api/tickets/${ticket}`)).ticket_status_id;

  // A fault at either half of the write: the other half must not stay behind.
  const faults = [
    {
      name: "the system message cannot be stored",
      table: "ticket_messages",
      when: "NEW.type = 5",
    },
    {
      name: "the status history cannot be stored",
      table: "ticket_status_history",
    },
  ];
  for (const fault of faults) {
    test(`when ${fault.name}, neither the status change nor its message is kept`, async () => {
      const ticket = (
        await admin.ok("POST", "/api/tickets", { body: { title: fault.name } })
      ).id;
      const before = await ticketStatus(ticket);
      const target = Object.values(statuses).find((id) => id !== before);
      const undo = await server.failInserts(fault.table, { when: fault.when });
      try {
        const res = await admin.call(
          "PUT",
          `/api/tickets/${ticket}/status/${target}`,
        );
        assert.equal(res.status, 500);
      } finally {
        await undo();
      }
      assert.equal(
        await ticketStatus(ticket),
        before,
        "the status is unchanged",
      );
      assert.deepEqual(await systemMessages(ticket), []);

      await admin.ok("PUT", `/api/tickets/${ticket}/status/${target}`);
      assert.equal(await ticketStatus(ticket), target);
      const pills = await systemMessages(ticket);
      assert.equal(pills.length, 1);
      assert.match(pills[0].content, /^Status changed from .+ to .+$/);
    });
  }

  test("a reassignment and its message come together", async () => {
    const agent = await workspaceClient(server, {
      login: "agent1@demo.test",
      nick: "demo",
    });
    const agentId = (await getJson(server.url, "/api/auth/user", agent.token))
      .body.data.id;
    const ticket = (
      await admin.ok("POST", "/api/tickets", { body: { title: "Assign" } })
    ).id;
    const undo = await server.failInserts("ticket_messages", {
      when: "NEW.type = 5",
    });
    try {
      const res = await admin.call(
        "PUT",
        `/api/tickets/${ticket}/assign/${agentId}`,
      );
      assert.equal(res.status, 500);
    } finally {
      await undo();
    }
    const row = await admin.ok("GET", `/api/tickets/${ticket}`);
    assert.notEqual(row.assigned_agent_id, agentId);
    await admin.ok("PUT", `/api/tickets/${ticket}/assign/${agentId}`);
    await waitFor(async () => (await systemMessages(ticket)).length === 1, {
      what: "one assignment message",
    });
  });
});
