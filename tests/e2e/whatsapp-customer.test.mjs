// A WhatsApp customer reaches the agent's desktop: tools/customer writes through the service's real
// webhook with a signed delivery, the signed-in window shows the new ticket's toast and its card in the
// inbox within 2 s, and the agent's reply typed into that ticket's conversation pane arrives at
// tools/customer's Graph API stand-in.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { freePort } from '../lib/net.mjs';
import { startProcess } from '../lib/process.mjs';
import { getJson, startServer } from '../lib/server.mjs';
import { waitFor } from '../lib/wait.mjs';
import { channelConfig } from '../lib/whatsapp.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SECRET = randomBytes(16).toString('hex');

let server;
let env;
let desk;
let customer;
let adminToken;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  const graphPort = await freePort();
  const config = channelConfig({ graphUrl: `http://127.0.0.1:${graphPort}`, secret: SECRET });
  server = await startServer({ flags: config.flags, env: config.env });
  customer = startProcess(
    process.execPath,
    [join(root, 'tools/customer'), '--server', server.url, '--graph', `127.0.0.1:${graphPort}`, '--secret', SECRET, '--from', '15557654321', '--name', 'Casey Customer'],
    { name: 'tools/customer' },
  );
  await customer.waitForLine(/^Graph API stand-in on /, { stream: 'stdout', timeout: 10000 });
  env = await DeskEnvironment.start({ env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  const { tokens } = await desk.signInTo(server, { login: 'admin@demo.test', path: 'tickets?filter=AllActive' });
  adminToken = tokens.access_token;
  await waitFor(() => desk.session.execute('return document.documentElement.dataset.ticketHub === "open"'), {
    timeout: 20000,
    what: 'the ticket hub to connect',
  });
});

after(async () => {
  await customer?.stop();
  await env?.stop();
  await server?.stop();
});

const cardTexts = () => desk.session.execute('return [...document.querySelectorAll(".inbox-card")].map((c) => c.innerText.replace(/\\s+/g, " "))');
const toastTexts = () => desk.session.execute('return [...document.querySelectorAll(".toast")].map((t) => t.innerText.replace(/\\s+/g, " "))');

test('"Hello, my order is late" from tools/customer: toast and inbox card within 2 s; the agent\'s reply reaches the customer', check(async () => {
  const started = Date.now();
  customer.child.stdin.write('Hello, my order is late\n');
  const toast = await waitFor(async () => (await toastTexts()).find((t) => t.includes('Hello, my order is late')), {
    timeout: 2000,
    interval: 25,
    what: 'the new-ticket toast within 2 s',
  });
  // The ticket and its first message reach the window together; when they share a batch, the newest
  // alert (the message) is the one shown as a card.
  assert.match(toast, /^(New ticket TKT-\d+ Hello, my order is late · from Casey Customer|TKT-\d+ · Casey Customer Hello, my order is late: Hello, my order is late)/);
  await waitFor(async () => (await cardTexts()).some((t) => t.includes('Hello, my order is late')), {
    timeout: Math.max(1, 2000 - (Date.now() - started)),
    interval: 25,
    what: 'the ticket in the inbox within 2 s',
  }).catch(async (error) => {
    const filter = await desk.session.execute('return document.querySelector(".inbox")?.dataset.filter ?? null');
    throw new Error(`${error.message}; filter ${filter}; cards ${JSON.stringify((await cardTexts()).slice(0, 3))}`);
  });
  assert.ok(Date.now() - started <= 2000);
  const ack = await customer.waitForLine(/^reply to \+15557654321: /, { stream: 'stdout', timeout: 10000 });
  assert.match(ack, /We have opened ticket TKT-\d+/);

  const number = toast.match(/TKT-\d+/)[0];
  const list = await getJson(server.url, `/api/tickets/search?organization_id=${(await desk.session.execute('return JSON.parse(localStorage.getItem("demo_organization")).id'))}&search=${number}`, adminToken);
  const ticket = list.body.data.items.find((t) => t.ticket_number === number);
  await desk.session.navigate(`${APP_ORIGIN}/demo/tickets/${ticket.id}`);
  await waitFor(() => desk.session.execute('return document.querySelector("[data-testid=chat]")?.dataset.connected === "true"'), {
    timeout: 30000,
    what: 'the conversation to connect',
  });
  // Typed into the composer as a person would, then Enter.
  await desk.session.execute(
    `const el = document.querySelector('[data-testid=chat-editor]');
    el.focus();
    el.textContent = arguments[0];
    const range = document.createRange(); range.selectNodeContents(el); range.collapse(false);
    getSelection().removeAllRanges(); getSelection().addRange(range);
    el.dispatchEvent(new InputEvent('input', { bubbles: true }));
    el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`,
    ['Sorry for the wait, it ships today.'],
  );
  await customer.waitForLine(/^reply to \+15557654321: Sorry for the wait, it ships today\.$/, { stream: 'stdout', timeout: 10000 });
}));
