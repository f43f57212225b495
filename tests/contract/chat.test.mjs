// The ticket conversation against the real service: the chat socket's refusals, echo to every socket
// of the ticket, notes, paging, edit/delete rules, bad frames, resends, system messages and the hub.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { getJson, signIn, startServer } from "../lib/server.mjs";
import { chatRefusal, chatUrl, openChat, wholeHistory } from "../lib/chat.mjs";
import { hubUrl, openHub } from "../lib/hub.mjs";
import { statusIds, workspaceClient } from "../lib/tickets.mjs";

const NO_SUCH_ID = "00000000-0000-4000-8000-000000000000";

describe("ticket conversation", () => {
  let server;
  let admin;
  let agent;
  let northwind;
  const open = [];

  const newTicket = async (who = admin, title = "Chat") =>
    (await who.ok("POST", "/api/tickets", { body: { title, priority: 1 } })).id;
  const chat = async (who, ticketId) => {
    const c = await openChat(chatUrl(server.url, ticketId, who.token));
    open.push(c);
    return c;
  };
  const say = async (socket, frame) => {
    const clientId = frame.client_id ?? `c-${Math.random()}`;
    socket.send({ type: 1, ...frame, client_id: clientId });
    return socket.waitFor(
      (f) => f.client_id === clientId && (f.id || f.error),
      `echo of ${clientId}`,
    );
  };

  before(async () => {
    server = await startServer();
    [admin, agent, northwind] = await Promise.all([
      workspaceClient(server, { login: "admin@demo.test", nick: "demo" }),
      workspaceClient(server, { login: "agent1@demo.test", nick: "demo" }),
      workspaceClient(server, {
        login: "owner@northwind.test",
        nick: "northwind",
      }),
    ]);
  });
  after(async () => {
    for (const c of open) c.ws.terminate();
    await server?.stop();
  });

  test("the socket is refused before any upgrade", async () => {
    const ticket = await newTicket();
    const expiring = await startServer({ flags: ["--access-token-ttl", "0"] });
    try {
      const stale = await signIn(expiring.url, {
        password: expiring.demoPassword,
      });
      const northwindWorkspaceToken = (
        await getJson(
          server.url,
          `/api/auth/validate-user-details?organization_id=${northwind.workspaceId}`,
          northwind.token,
        )
      ).body.token;
      const cases = [
        { name: "no token", url: chatUrl(server.url, ticket), status: 401 },
        {
          name: "garbage token",
          url: chatUrl(server.url, ticket, "not.a.jwt"),
          status: 401,
        },
        {
          name: "expired token",
          url: chatUrl(expiring.url, ticket, stale.access_token),
          status: 401,
        },
        {
          name: "another workspace's token",
          url: chatUrl(server.url, ticket, northwindWorkspaceToken),
          status: 404,
        },
        {
          name: "a non-member",
          url: chatUrl(server.url, ticket, northwind.token),
          status: 404,
        },
        {
          name: "unknown ticket",
          url: chatUrl(server.url, NO_SUCH_ID, admin.token),
          status: 404,
        },
        {
          name: "not a ticket id",
          url: chatUrl(server.url, "abc", admin.token),
          status: 400,
        },
      ];
      for (const c of cases) {
        const answer = await chatRefusal(c.url);
        assert.equal(answer.status, c.status, c.name);
        assert.match(
          JSON.parse(answer.body).message,
          /\w/,
          `${c.name} explains itself`,
        );
      }
      assert.equal(
        (await chatRefusal(chatUrl(server.url, ticket, agent.token))).status,
        101,
        "a member of the workspace",
      );
    } finally {
      await expiring.stop();
    }
  });

  test("a reply and a note reach every socket of the ticket and the history, in order", async () => {
    const ticket = await newTicket();
    const other = await newTicket();
    const [a, b, elsewhere] = [
      await chat(admin, ticket),
      await chat(agent, ticket),
      await chat(agent, other),
    ];
    const reply = await say(a, { content: "Hello <b>there</b>" });
    const note = await say(b, { content: "only for us", view_type: 1 });
    assert.equal(reply.view_type, 0);
    assert.equal(note.view_type, 1);
    await b.waitFor((f) => f.id === reply.id, "the reply on the other socket");
    await a.waitFor((f) => f.id === note.id, "the note on the other socket");
    assert.deepEqual(
      a.messages().map((m) => m.id),
      [reply.id, note.id],
    );
    assert.deepEqual(
      b.messages().map((m) => m.id),
      [reply.id, note.id],
    );
    assert.equal(elsewhere.frames.length, 0, "another ticket hears nothing");
    const history = await wholeHistory(admin, ticket);
    assert.deepEqual(
      history.map((m) => [m.content, m.view_type, m.type]),
      [
        ["Hello <b>there</b>", 0, 1],
        ["only for us", 1, 1],
      ],
    );
    assert.equal(history[1].sender_name.length > 0, true);
  });

  test("history pages newest first; exactly 50 messages leave no older page", async () => {
    const ticket = await newTicket();
    const a = await chat(admin, ticket);
    for (let i = 0; i < 50; i++)
      a.send({ content: `m${i}`, type: 1, client_id: `p${i}` });
    await a.waitFor((f) => f.client_id === "p49", "the 50th echo");
    const first = await admin.get(`/api/chat/${ticket}/messages`, {
      page: "1",
      limit: "50",
    });
    assert.equal(first.status, 200);
    assert.equal(first.body.data.pagination.total, 50);
    assert.equal(first.body.data.items[0].content, "m49", "newest first");
    assert.equal(first.body.data.items.length, 50);
    assert.equal(
      (
        await admin.get(`/api/chat/${ticket}/messages`, {
          page: "2",
          limit: "50",
        })
      ).body.data.items.length,
      0,
    );
    a.send({ content: "m50", type: 1, client_id: "p50" });
    await a.waitFor((f) => f.client_id === "p50", "the 51st echo");
    const again = await admin.get(`/api/chat/${ticket}/messages`, {
      page: "2",
      limit: "50",
    });
    assert.deepEqual(
      again.body.data.items.map((m) => m.content),
      ["m0"],
    );
    assert.equal(
      (await northwind.get(`/api/chat/${ticket}/messages`)).status,
      404,
    );
  });

  test("older pages by seq: 50 before the oldest held, the total kept through deletes, bad cursors refused", async () => {
    const ticket = await newTicket();
    const a = await chat(admin, ticket);
    for (let i = 0; i < 60; i++)
      a.send({ content: `k${i}`, type: 1, client_id: `k${i}` });
    const last = await a.waitFor((f) => f.client_id === "k59", "the 60th echo");
    const page = (query) =>
      admin.get(`/api/chat/${ticket}/messages`, { limit: "50", ...query });
    const newest = (await page({})).body.data;
    assert.equal(newest.pagination.total, 60);
    const oldestSeq = newest.items.at(-1).seq;
    const older = (await page({ before_seq: String(oldestSeq) })).body.data;
    assert.deepEqual(
      older.items.map((m) => m.content),
      Array.from({ length: 10 }, (_, i) => `k${9 - i}`),
    );
    assert.deepEqual(
      (await page({ before_seq: String(older.items.at(-1).seq) })).body.data
        .items,
      [],
    );
    await admin.ok(
      "DELETE",
      `/api/organizations/${admin.workspaceId}/tickets/${ticket}/messages/${last.id}`,
    );
    assert.equal((await page({})).body.data.pagination.total, 59);
    for (const bad of ["0", "-1", "x", "1.5"])
      assert.equal((await page({ before_seq: bad })).status, 400, bad);
  });

  test("bad frames are refused with a reason and store nothing", async () => {
    const ticket = await newTicket();
    const other = await newTicket();
    const a = await chat(admin, ticket);
    const cases = [
      { name: "not JSON", raw: "hello", code: "not_json" },
      { name: "no content", frame: { type: 1 }, code: "no_content" },
      { name: "blank", frame: { content: "  \n " }, code: "empty" },
      {
        name: "over 16 KiB",
        frame: { content: "é".repeat(8193) },
        code: "too_long",
      },
      {
        name: "another ticket's id",
        frame: { content: "x", ticket_id: other },
        code: "wrong_ticket",
      },
      {
        name: "a forged sender",
        frame: { content: "x", sender_id: NO_SUCH_ID },
        code: "wrong_sender",
      },
      {
        name: "a system message",
        frame: { content: "x", type: 5 },
        code: "bad_type",
      },
      {
        name: "attachments in the frame",
        frame: { content: "x", attachments: [{ file_url: "http://evil" }] },
        code: "attachments",
      },
    ];
    for (const c of cases) {
      const before = a.frames.length;
      if (c.raw) a.send(c.raw);
      else a.send({ ...c.frame, client_id: c.name });
      await a.waitFor(() => a.frames.length > before, c.name);
      assert.equal(a.frames.at(-1).error.code, c.code, c.name);
    }
    const exactly = await say(a, { content: "a".repeat(16384) });
    assert.equal(exactly.content.length, 16384, "exactly 16 KiB is taken");
    assert.equal((await wholeHistory(admin, ticket)).length, 1);
    // Invalid UTF-8 in a text frame ends the socket (1007); the service keeps serving.
    const raw = await chat(admin, ticket);
    raw.ws._sender.sendFrame(
      raw.ws._sender.constructor.frame(Buffer.from([0xc3, 0x28]), {
        fin: true,
        opcode: 1,
        mask: true,
        readOnly: false,
        rsv1: false,
      }),
    );
    assert.equal(await raw.closed, 1007);
    assert.equal((await wholeHistory(admin, ticket)).length, 1);
  });

  test("a resend with the same client id is stored once", async () => {
    const ticket = await newTicket();
    const a = await chat(admin, ticket);
    const first = await say(a, { content: "once", client_id: "same" });
    const b = await chat(admin, ticket);
    b.send({ content: "once", type: 1, client_id: "same" });
    const again = await b.waitFor(
      (f) => f.client_id === "same",
      "the resend answer",
    );
    assert.equal(again.id, first.id);
    assert.equal((await wholeHistory(admin, ticket)).length, 1);
  });

  test("only the sender edits or deletes; every socket sees the change", async () => {
    const ticket = await newTicket();
    const [a, b] = [await chat(admin, ticket), await chat(agent, ticket)];
    const mine = await say(a, { content: "first draft" });
    const path = (id) =>
      `/api/organizations/${admin.workspaceId}/tickets/${ticket}/messages/${id}`;
    assert.equal(
      (await agent.call("PUT", path(mine.id), { body: { content: "hijack" } }))
        .status,
      403,
    );
    assert.equal((await agent.call("DELETE", path(mine.id))).status, 403);
    assert.equal(
      (await northwind.call("PUT", path(mine.id), { body: { content: "x" } }))
        .status,
      403,
    );
    assert.equal(
      (await admin.call("PUT", path(NO_SUCH_ID), { body: { content: "x" } }))
        .status,
      404,
    );
    assert.equal(
      (await admin.call("PUT", path(mine.id), { body: { content: " " } }))
        .status,
      400,
    );
    const edited = await admin.call("PUT", path(mine.id), {
      body: { content: "final" },
    });
    assert.equal(edited.status, 200);
    assert.equal(edited.body.data.is_edited, true);
    await b.waitFor(
      (f) => f.id === mine.id && f.content === "final" && f.is_edited,
      "the edit on the other socket",
    );
    assert.equal((await admin.call("DELETE", path(mine.id))).status, 200);
    await b.waitFor(
      (f) => f.id === mine.id && f.deleted,
      "the removal on the other socket",
    );
    assert.equal((await wholeHistory(admin, ticket)).length, 0);
  });

  test("status changes and reassignment become system messages; each message raises NEW_MESSAGE", async () => {
    const ticket = await newTicket();
    const statuses = await statusIds(admin);
    const hub = await openHub(
      hubUrl(server.url, {
        token: agent.token,
        workspaceId: agent.workspaceId,
      }),
    );
    open.push(hub);
    const a = await chat(admin, ticket);
    const reply = await say(a, { content: "on it" });
    await hub.waitForFrames(1);
    const news = hub.frames.find((f) => f.type === "NEW_MESSAGE");
    assert.equal(news.data.ticket_id, ticket);
    assert.equal(news.data.message_id, reply.id);
    assert.equal(news.data.preview, "on it");
    const target = Object.entries(statuses).find(
      ([name]) => name !== "Open",
    )[1];
    await admin.ok("PUT", `/api/tickets/${ticket}/status/${target}`);
    const system = await a.waitFor((f) => f.type === 5, "the status pill");
    assert.match(system.content, /^Status changed from .+ to .+$/);
    assert.equal(
      system.sender_id,
      null,
      "no agent sends a system event, so no channel takes it",
    );
    const agentId = (await getJson(server.url, "/api/auth/user", agent.token))
      .body.data.id;
    await admin.ok("PUT", `/api/tickets/${ticket}/assign/${agentId}`);
    await a.waitFor(
      (f) => f.type === 5 && /^Ticket (re)?assigned/.test(f.content),
      "the assignment pill",
    );
    const reads = (await admin.get(`/api/chat/${ticket}/messages`)).body.data
      .reads;
    assert.ok(
      reads.some((r) => r.last_read_at),
      "the sender has read up to their own message",
    );
  });

  // Every way a ticket's status moves leaves its record in the conversation, written with the move.
  test("bulk moves and a status deletion's moves are recorded in each ticket's conversation", async () => {
    const statuses = await statusIds(admin);
    const pills = async (ticket) =>
      (await wholeHistory(admin, ticket))
        .filter((m) => m.type === 5)
        .map((m) => m.content);
    const agentId = (await getJson(server.url, "/api/auth/user", agent.token))
      .body.data.id;
    const [one, two] = [await newTicket(), await newTicket()];
    await admin.ok("POST", "/api/tickets/bulk", {
      body: { ticket_ids: [one, two], status_id: statuses["In Progress"] },
    });
    await admin.ok("POST", "/api/tickets/bulk", {
      body: { ticket_ids: [one], assigned_agent_id: agentId },
    });
    const first = await pills(one);
    assert.equal(first.length, 2, first.join(" | "));
    assert.equal(first[0], "Status changed from Open to In Progress");
    assert.match(first[1], /^Ticket assigned to .+/);
    assert.deepEqual(await pills(two), ["Status changed from Open to In Progress"]);

    // A refused bulk change writes neither the move nor its record.
    const refused = await admin.post("/api/tickets/bulk", {
      ticket_ids: [two, NO_SUCH_ID],
      status_id: statuses.Open,
    });
    assert.equal(refused.status, 404);
    assert.deepEqual(await pills(two), ["Status changed from Open to In Progress"]);

    const parts = await admin.ok("POST", "/api/ticket-status/create", {
      body: { name: `Parts ${Date.now()}`, system_status: 0 },
    });
    const three = await newTicket();
    await admin.ok("PUT", `/api/tickets/${three}/status/${parts.id}`);
    await admin.ok("DELETE", `/api/ticket-status/${parts.id}`, {
      query: { move_to: statuses.Open },
    });
    assert.deepEqual((await pills(three)).slice(-1), [
      `Status changed from ${parts.name} to Open`,
    ]);
  });
});
