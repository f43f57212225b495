#!/usr/bin/env node
// Conversation: send → echo latency (p50/p99) with 1 and 100 conversations open, against a ping frame
// on the same socket; server time of a history page of 50 at a ticket with 100,000 messages, against
// the health route; a direct upload of a 500 MB file against a plain `cp` of the same file on the same disk.
// Usage: node bench/chat/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_SENDS, BENCH_UPLOAD_MB)
import { execFileSync } from "node:child_process";
import {
  createReadStream,
  statSync,
  writeFileSync,
  rmSync,
  openSync,
  writeSync,
  closeSync,
} from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serviceBinary } from "../lib/service.mjs";

process.env.QUELT_SERVER_BIN = serviceBinary();
const { startServer } = await import("../../tests/lib/server.mjs");
const { workspaceClient } = await import("../../tests/lib/tickets.mjs");
const { chatUrl, openChat } = await import("../../tests/lib/chat.mjs");
const { waitFor } = await import("../../tests/lib/wait.mjs");

const SENDS = Number(process.env.BENCH_SENDS ?? 300);
const UPLOAD_MB = Number(process.env.BENCH_UPLOAD_MB ?? 500);
const quantile = (values, q) =>
  [...values].sort((a, b) => a - b)[
    Math.min(values.length - 1, Math.floor(q * values.length))
  ];
const ms = (v) => `${v.toFixed(2)} ms`;

async function echoLatency(server, admin, open) {
  const tickets = [];
  for (let i = 0; i < open; i++)
    tickets.push(
      (
        await admin.ok("POST", "/api/tickets", {
          body: { title: `Bench ${i}`, priority: 1 },
        })
      ).id,
    );
  const sockets = await Promise.all(
    tickets.map((t) => openChat(chatUrl(server.url, t, admin.token))),
  );
  const probe = sockets[0];
  const echo = [];
  const ping = [];
  for (let i = 0; i < SENDS; i++) {
    let started = performance.now();
    await new Promise((resolve) => {
      probe.ws.once("pong", resolve);
      probe.ws.ping();
    });
    ping.push(performance.now() - started);
    started = performance.now();
    const cid = `b${open}-${i}`;
    const got = new Promise((resolve) => {
      const on = (data) => {
        if (JSON.parse(data.toString()).client_id === cid) {
          probe.ws.off("message", on);
          resolve();
        }
      };
      probe.ws.on("message", on);
    });
    probe.send({ content: `bench ${i}`, type: 1, client_id: cid });
    await got;
    echo.push(performance.now() - started);
  }
  sockets.forEach((s) => s.ws.terminate());
  return { echo, ping };
}

// The request log's own timing: "GET /path 200 1.2ms".
function serverTimes(proc, path) {
  const text = proc.stderr ?? "";
  return [
    ...text.matchAll(
      new RegExp(`GET ${path.replace(/[/]/g, "\\/")} 200 ([0-9.]+)ms`, "g"),
    ),
  ].map((m) => Number(m[1]));
}

async function historyAt100k(admin, server) {
  const ticket = (
    await admin.ok("POST", "/api/tickets", {
      body: { title: "Long history", priority: 1 },
    })
  ).id;
  await server.stop({ keepData: true });
  const sql = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
    INSERT INTO ticket_messages (id, ticket_id, sender_name, content, is_internal, created_at, seq, type)
    SELECT printf('%08x-0000-4000-8000-%012x', i, i), '${ticket}', 'Customer', 'message ' || i, 0, 1767000000 + i, i, 1 FROM n;`;
  execFileSync("sqlite3", [join(server.dataDir, "quelt.db"), sql]);
  const again = await startServer({
    dataDir: server.dataDir,
    env: { QUELT_SERVER_DEMO_PASSWORD: server.demoPassword },
  });
  const path = `/api/chat/${ticket}/messages`;
  const client = await workspaceClient(again, {
    login: "admin@demo.test",
    nick: "demo",
  });
  // Baseline: the newest page. Then older pages as the interface reads them: the 50 before a seq, at
  // depths across the whole history.
  const NEWEST = 100;
  for (let i = 0; i < NEWEST; i++) await client.get(path, { limit: "50" });
  for (let i = 0; i < 200; i++) {
    await client.get(path, {
      before_seq: String(100001 - (i % 20) * 5000),
      limit: "50",
    });
    await client.get("/api/health");
  }
  const all = serverTimes(again.proc, path);
  const newest = all.slice(0, NEWEST);
  const pages = all.slice(NEWEST);
  const health = serverTimes(again.proc, "/api/health");
  return { again, pages, newest, health };
}

function makeFile(path, mb) {
  const block = Buffer.alloc(1024 * 1024, 0x5a);
  const fd = openSync(path, "w");
  for (let i = 0; i < mb; i++) writeSync(fd, block);
  closeSync(fd);
}

async function uploadRatio(server, admin) {
  const dir = server.dataDir;
  const file = join(dir, "bench-source.bin");
  makeFile(file, UPLOAD_MB);
  const size = statSync(file).size;
  const ticket = (
    await admin.ok("POST", "/api/tickets", {
      body: { title: "Upload", priority: 1 },
    })
  ).id;
  const grant = (
    await admin.call("POST", `/api/chat/${ticket}/upload-grant`, {
      body: {
        files: [
          {
            file_name: "big.bin",
            size_bytes: size,
            mime_type: "application/octet-stream",
          },
        ],
      },
    })
  ).body.data.grants[0];
  let started = performance.now();
  const status = await new Promise((resolve, reject) => {
    const req = request(
      grant.upload_url,
      {
        method: "PUT",
        headers: { "Content-Type": grant.mime_type, "Content-Length": size },
      },
      (res) => {
        res.resume();
        res.on("end", () => resolve(res.statusCode));
      },
    );
    req.on("error", reject);
    createReadStream(file, { highWaterMark: 1024 * 1024 }).pipe(req);
  });
  const upload = performance.now() - started;
  if (status !== 200) throw new Error(`upload answered ${status}`);
  // The upload is fsynced before it answers; so is the copy here, for a like-for-like baseline.
  started = performance.now();
  execFileSync("sh", [
    "-c",
    `cp "${file}" "${file}.copy" && sync "${file}.copy"`,
  ]);
  const copySynced = performance.now() - started;
  rmSync(`${file}.copy`);
  started = performance.now();
  execFileSync("cp", [file, `${file}.copy`]);
  const copy = performance.now() - started;
  rmSync(`${file}.copy`);
  rmSync(file);
  return { upload, copy, copySynced, size };
}

const server = await startServer();
try {
  const admin = await workspaceClient(server, {
    login: "admin@demo.test",
    nick: "demo",
  });
  console.log("send → echo on one socket, against a ping on the same socket");
  for (const open of [1, 100]) {
    const { echo, ping } = await echoLatency(server, admin, open);
    console.log(
      `  ${String(open).padStart(3)} open: echo p50 ${ms(quantile(echo, 0.5))} p99 ${ms(quantile(echo, 0.99))}; ` +
        `ping p50 ${ms(quantile(ping, 0.5))} p99 ${ms(quantile(ping, 0.99))}; ratio p50 ${(quantile(echo, 0.5) / quantile(ping, 0.5)).toFixed(1)}`,
    );
  }
  const up = await uploadRatio(server, admin);
  const mb = up.size / 1024 / 1024;
  console.log(
    `direct upload of ${mb} MB: ${(up.upload / 1000).toFixed(2)} s; cp ${(up.copy / 1000).toFixed(2)} s, cp + sync ${(up.copySynced / 1000).toFixed(2)} s; ` +
      `throughput ratio upload ÷ cp ${(up.copy / up.upload).toFixed(2)}, ÷ (cp + sync) ${(up.copySynced / up.upload).toFixed(2)} (target ≥ 0.8)`,
  );
  const { again, pages, newest, health } = await historyAt100k(admin, server);
  try {
    console.log(
      `history page of 50 at 100,000 messages: server p50 ${ms(quantile(pages, 0.5))} p99 ${ms(quantile(pages, 0.99))} (target ≤ 5 ms); ` +
        `newest page p50 ${ms(quantile(newest, 0.5))}, ratio deep ÷ newest ${(quantile(pages, 0.5) / Math.max(0.01, quantile(newest, 0.5))).toFixed(2)}; ` +
        `health route p50 ${ms(quantile(health, 0.5))}`,
    );
  } finally {
    await again.stop();
  }
} finally {
  await server.stop().catch(() => {});
}
