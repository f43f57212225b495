// A chat socket client for the contract suites and the chaos run: /api/chat/{ticket}/ws, every
// frame kept in arrival order.
import WebSocket from "ws";
import { waitFor } from "./wait.mjs";

export function chatUrl(serverUrl, ticketId, token) {
  const params = new URLSearchParams();
  if (token !== undefined) params.set("token", token);
  return `${serverUrl.replace(/^http/, "ws")}/api/chat/${ticketId}/ws?${params}`;
}

// Resolves once open; rejects with error.status when the service answered without upgrading.
export function openChat(url) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    const client = {
      ws,
      frames: [],
      closed: new Promise((done) => ws.once("close", (code) => done(code))),
      send: (frame) =>
        ws.send(typeof frame === "string" ? frame : JSON.stringify(frame)),
      messages: () =>
        client.frames.filter((f) => f.id && !f.deleted && !f.error),
      errors: () => client.frames.filter((f) => f.error),
      waitFor: (predicate, what) =>
        waitFor(() => client.frames.find(predicate), { what }),
    };
    ws.on("message", (data) => client.frames.push(JSON.parse(data.toString())));
    ws.once("open", () => resolve(client));
    ws.once("unexpected-response", (req, res) => {
      const error = new Error(`upgrade refused with ${res.statusCode}`);
      error.status = res.statusCode;
      let body = "";
      res.on("data", (c) => (body += c));
      res.on("end", () => {
        error.body = body;
        req.destroy();
        reject(error);
      });
    });
    ws.once("error", reject);
  });
}

export async function chatRefusal(url) {
  try {
    const client = await openChat(url);
    client.ws.terminate();
    return { status: 101 };
  } catch (error) {
    return { status: error.status, body: error.body };
  }
}

// Every message of a ticket, oldest first, following the history pages.
export async function wholeHistory(client, ticketId) {
  const out = [];
  for (let page = 1; ; page++) {
    const res = await client.get(`/api/chat/${ticketId}/messages`, {
      page: String(page),
      limit: "100",
    });
    if (res.status !== 200) throw new Error(`history answered ${res.status}`);
    out.push(...res.body.data.items);
    if (page >= res.body.data.pagination.totalPages) return out.reverse();
  }
}
