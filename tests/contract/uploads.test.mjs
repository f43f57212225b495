// Files into a conversation against the real service: grant, direct PUT to the signed address,
// completion, the multipart fallback, and every refusal of the path, with nothing half-stored.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { request } from "node:http";
import { after, before, describe, test } from "node:test";
import { startServer } from "../lib/server.mjs";
import { chatUrl, openChat, wholeHistory } from "../lib/chat.mjs";
import { workspaceClient } from "../lib/tickets.mjs";

const MB = 1024 * 1024;

const xmlCode = (text) => /<Code>([^<]+)<\/Code>/.exec(text)?.[1];

function rssKb(pid) {
  return Number(
    /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1],
  );
}

// PUTs `size` bytes made of one repeated 1 MiB block (the test itself holds little), with a
// Content-Length as a browser sends it. Resolves with the status.
function putLarge(url, size, type) {
  const block = Buffer.alloc(MB, 7);
  return new Promise((resolve, reject) => {
    const req = request(
      url,
      {
        method: "PUT",
        headers: { "Content-Type": type, "Content-Length": size },
      },
      (res) => {
        res.resume();
        res.on("end", () => resolve(res.statusCode));
      },
    );
    req.on("error", reject);
    let left = size;
    const more = () => {
      while (left > 0) {
        const n = Math.min(left, block.length);
        left -= n;
        if (!req.write(block.subarray(0, n))) return req.once("drain", more);
      }
      req.end();
    };
    more();
  });
}

describe("conversation uploads", () => {
  let server;
  let admin;
  let northwind;
  let ticket;

  const grant = (files, who = admin, t = ticket) =>
    who.call("POST", `/api/chat/${t}/upload-grant`, { body: { files } });
  const put = (url, body, type, extra = {}) =>
    fetch(url, {
      method: "PUT",
      body,
      headers: { "Content-Type": type, ...extra },
      duplex: "half",
    });
  const complete = (files, content = "", who = admin, t = ticket) =>
    who.call("POST", `/api/chat/${t}/upload-complete`, {
      body: { content, files },
    });

  before(async () => {
    server = await startServer();
    [admin, northwind] = await Promise.all([
      workspaceClient(server, { login: "admin@demo.test", nick: "demo" }),
      workspaceClient(server, {
        login: "owner@northwind.test",
        nick: "northwind",
      }),
    ]);
    ticket = (
      await admin.ok("POST", "/api/tickets", {
        body: { title: "Files", priority: 1 },
      })
    ).id;
  });
  after(() => server?.stop());

  test("grant, PUT and completion make one message whose file loads from its signed address", async () => {
    const socket = await openChat(chatUrl(server.url, ticket, admin.token));
    try {
      const res = await grant([
        { file_name: "photo one.png", size_bytes: 4, mime_type: "image/png" },
      ]);
      assert.equal(res.status, 200);
      const [g] = res.body.data.grants;
      assert.equal(g.mime_type, "image/png");
      assert.equal((await put(g.upload_url, "PNG!", g.mime_type)).status, 200);
      const done = await complete([
        { key: g.key, file_name: "photo one.png", mime_type: "image/png" },
      ]);
      assert.equal(done.status, 201);
      const echo = await socket.waitFor(
        (f) => f.attachments?.length,
        "the message on the socket",
      );
      assert.equal(echo.content, "Image");
      const [file] = echo.attachments;
      assert.deepEqual(
        [file.file_name, file.file_type, file.mime_type],
        ["photo one.png", 3, "image/png"],
      );
      const got = await fetch(file.file_url);
      assert.equal(got.status, 200, "no bearer header needed");
      assert.equal(await got.text(), "PNG!");
      assert.equal(got.headers.get("content-type"), "image/png");
      const partial = await fetch(file.file_url, {
        headers: { Range: "bytes=1-2" },
      });
      assert.equal(partial.status, 206);
      assert.equal(await partial.text(), "NG");
      const tampered = file.file_url.replace(/sig=[^&]+/, "sig=AAAA");
      assert.equal(
        xmlCode(await (await fetch(tampered)).text()),
        "SignatureDoesNotMatch",
      );
    } finally {
      socket.ws.terminate();
    }
  });

  test("each bad upload is refused clearly and nothing is stored half-written", async () => {
    const before = (await wholeHistory(admin, ticket)).length;
    const other = (
      await northwind.ok("POST", "/api/tickets", {
        body: { title: "Theirs", priority: 1 },
      })
    ).id;
    const grants = async () =>
      (
        await grant([
          { file_name: "a.txt", size_bytes: 10, mime_type: "text/plain" },
        ])
      ).body.data.grants[0];
    const theirs = (
      await grant(
        [{ file_name: "b.txt", size_bytes: 10, mime_type: "text/plain" }],
        northwind,
        other,
      )
    ).body.data.grants[0];
    const g = await grants();
    const grantCases = [
      {
        name: "600 MB",
        files: [{ file_name: "big.iso", size_bytes: 600 * MB }],
        status: 413,
      },
      {
        name: "a path in the name",
        files: [{ file_name: "../etc/passwd", size_bytes: 1 }],
        status: 400,
      },
      {
        name: "a control character",
        files: [{ file_name: "a\u0007b", size_bytes: 1 }],
        status: 400,
      },
      { name: "no files", files: [], status: 400 },
      {
        name: "a negative size",
        files: [{ file_name: "x", size_bytes: -1 }],
        status: 400,
      },
    ];
    for (const c of grantCases)
      assert.equal((await grant(c.files)).status, c.status, c.name);
    assert.equal(
      (await grant([{ file_name: "x", size_bytes: 1 }], northwind)).status,
      404,
      "a non-member",
    );

    const putCases = [
      {
        name: "more than granted",
        url: g.upload_url,
        body: "12345678901",
        code: "EntityTooLarge",
        status: 400,
      },
      {
        name: "a wrong signature",
        url: g.upload_url.replace(/sig=[^&]+/, "sig=AAAA"),
        code: "SignatureDoesNotMatch",
        status: 403,
      },
      {
        name: "another workspace's key",
        url: g.upload_url.replace(
          /\/storage\/[^?]+/,
          `/storage/${new URL(theirs.upload_url).pathname.slice(9)}`,
        ),
        code: "SignatureDoesNotMatch",
        status: 403,
      },
      {
        name: "a raised size limit",
        url: g.upload_url.replace(/max=\d+/, "max=999"),
        code: "SignatureDoesNotMatch",
        status: 403,
      },
      {
        name: "another content type",
        url: g.upload_url,
        type: "text/html",
        code: "SignatureDoesNotMatch",
        status: 403,
      },
      {
        name: "after expiry",
        url: g.upload_url.replace(/expires=\d+/, "expires=1"),
        code: "SignatureDoesNotMatch",
        status: 403,
      },
    ];
    for (const c of putCases) {
      const res = await put(c.url, c.body ?? "abc", c.type ?? "text/plain");
      assert.equal(res.status, c.status, c.name);
      assert.equal(xmlCode(await res.text()), c.code, c.name);
    }
    const completeCases = [
      {
        name: "a key never uploaded",
        files: [{ key: g.key, file_name: "a.txt" }],
      },
      {
        name: "another ticket's key",
        files: [{ key: theirs.key, file_name: "b.txt" }],
      },
      {
        name: "a made-up key",
        files: [
          {
            key: `${admin.workspaceId}/chat/${ticket}/../../x`,
            file_name: "a.txt",
          },
        ],
      },
      { name: "a bad file name", files: [{ key: g.key, file_name: "a/b" }] },
    ];
    for (const c of completeCases) {
      const res = await complete(c.files);
      assert.equal(res.status, 400, c.name);
      assert.match(res.body.message, /\w/, c.name);
    }
    assert.equal(
      (await wholeHistory(admin, ticket)).length,
      before,
      "no message from any refusal",
    );
  });

  test("the multipart fallback stores the form as one message, and refuses a bad file name", async () => {
    const form = new FormData();
    form.append("content", "see attached");
    form.append(
      "attachments",
      new Blob(["hello"], { type: "text/plain" }),
      "notes.txt",
    );
    const url = `${server.url}/api/chat/${ticket}/upload`;
    const res = await fetch(url, {
      method: "POST",
      body: form,
      headers: { Authorization: `Bearer ${admin.token}` },
    });
    assert.equal(res.status, 201, await res.clone().text());
    const message = (await res.json()).data;
    assert.equal(message.content, "see attached");
    assert.equal(message.attachments[0].file_name, "notes.txt");
    assert.equal(
      await (await fetch(message.attachments[0].file_url)).text(),
      "hello",
    );
    const count = (await wholeHistory(admin, ticket)).length;
    const bad = new FormData();
    bad.append("attachments", new Blob(["x"]), "..");
    assert.equal(
      (
        await fetch(url, {
          method: "POST",
          body: bad,
          headers: { Authorization: `Bearer ${admin.token}` },
        })
      ).status,
      400,
    );
    assert.equal(
      (await fetch(url, { method: "POST", body: form })).status,
      401,
    );
    assert.equal((await wholeHistory(admin, ticket)).length, count);
  });

  test("a form with text and no files is a text message; one with neither is refused", async () => {
    const url = `${server.url}/api/chat/${ticket}/upload`;
    const send = (fields) => {
      const form = new FormData();
      for (const [k, v] of Object.entries(fields)) form.append(k, v);
      return fetch(url, { method: "POST", body: form, headers: { Authorization: `Bearer ${admin.token}` } });
    };
    const res = await send({ content: "The printer on floor 2 jams" });
    assert.equal(res.status, 201, await res.clone().text());
    const message = (await res.json()).data;
    assert.equal(message.content, "The printer on floor 2 jams");
    assert.deepEqual(message.attachments ?? [], []);
    const count = (await wholeHistory(admin, ticket)).length;
    for (const fields of [{}, { content: " \n\t " }]) {
      const refused = await send(fields);
      assert.equal(refused.status, 400);
      assert.match((await refused.json()).message, /neither text nor attachments/);
    }
    assert.equal((await wholeHistory(admin, ticket)).length, count, "a refused form adds nothing");
  });

  test("a 200 MB upload streams to disk: the service grows by less than 20 MB", async () => {
    const size = 200 * MB;
    const g = (
      await grant([
        {
          file_name: "big.bin",
          size_bytes: size,
          mime_type: "application/octet-stream",
        },
      ])
    ).body.data.grants[0];
    const start = rssKb(server.proc.pid);
    let peak = start;
    const sampler = setInterval(
      () => (peak = Math.max(peak, rssKb(server.proc.pid))),
      20,
    );
    try {
      assert.equal(await putLarge(g.upload_url, size, g.mime_type), 200);
    } finally {
      clearInterval(sampler);
    }
    const growth = (peak - start) / 1024;
    assert.ok(growth < 20, `RSS grew by ${growth.toFixed(1)} MB`);
    const done = await complete([{ key: g.key, file_name: "big.bin" }]);
    assert.equal(done.body.data.attachments[0].size_bytes, size);
  });
});
