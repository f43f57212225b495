// The ticket conversation in the real host: a reply and a note reach the other agent live and the
// other agent's message appears here; an image renders from its signed address; a voice message is
// recorded from the test build's mock microphone and played back; the draft survives a restart.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import {
  APP_ID as HOST_ID,
  APP_ORIGIN,
  DeskEnvironment,
  withDiagnostics,
} from "../lib/desk.mjs";
import { APP_ID, getJson, signIn, startServer } from "../lib/server.mjs";
import { busNameOwnerPid } from "../lib/session-bus.mjs";
import { workspaceClient } from "../lib/tickets.mjs";
import { chatUrl, openChat } from "../lib/chat.mjs";
import { waitFor } from "../lib/wait.mjs";

let server;
let env;
let desk;
let agent;
let ticket;
let other;
const check = (body) => withDiagnostics(() => env, body);
const run = (script, args = []) => desk.session.execute(script, args);

// A 2×2 PNG.
const PNG =
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR4nGP8z8DwnwEIGBkZGBgYGAAkBQMBsRKpkQAAAABJRU5ErkJggg==";

async function openTicket() {
  await desk.session.navigate(`${APP_ORIGIN}/demo/tickets/${ticket}`);
  await waitFor(
    () =>
      run(
        'return document.querySelector("[data-testid=chat]")?.dataset.connected === "true"',
      ),
    {
      timeout: 30000,
      what: "the conversation to connect",
    },
  );
}

async function signInWindow() {
  const tokens = await signIn(server.url, {
    login: "admin@demo.test",
    password: server.demoPassword,
  });
  const list = await getJson(
    server.url,
    `/api/organization/app/${APP_ID}`,
    tokens.access_token,
  );
  const demo = list.body.data.find((w) => w.nick_name === "demo");
  await run(
    `const [access, refresh, record] = arguments;
    localStorage.clear();
    localStorage.setItem('access_token', access);
    localStorage.setItem('refresh_token', refresh);
    localStorage.setItem('demo_organization', JSON.stringify(record));`,
    [tokens.access_token, tokens.refresh_token, demo],
  );
}

// Types into the composer as a user would: text in the editable element, then an input event.
const type = (text) =>
  run(
    `const el = document.querySelector('[data-testid=chat-editor]');
    el.focus();
    el.textContent = arguments[0];
    const range = document.createRange(); range.selectNodeContents(el); range.collapse(false);
    getSelection().removeAllRanges(); getSelection().addRange(range);
    el.dispatchEvent(new InputEvent('input', { bubbles: true }));`,
    [text],
  );
const press = (key) =>
  run(
    `document.querySelector('[data-testid=chat-editor]').dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], bubbles: true }))`,
    [key],
  );
const clickLabel = (label) =>
  run(`document.querySelector('[aria-label="' + arguments[0] + '"]').click()`, [
    label,
  ]);
const bubbles = () =>
  run(
    'return [...document.querySelectorAll("[data-testid=chat-message]")].map((m) => m.innerText)',
  );

before(async () => {
  server = await startServer();
  env = await DeskEnvironment.start({ env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  const admin = await workspaceClient(server, {
    login: "admin@demo.test",
    nick: "demo",
  });
  agent = await workspaceClient(server, {
    login: "agent1@demo.test",
    nick: "demo",
  });
  ticket = (
    await admin.ok("POST", "/api/tickets", {
      body: { title: "Talk to me", priority: 1 },
    })
  ).id;
  other = await openChat(chatUrl(server.url, ticket, agent.token));
  await signInWindow();
  await openTicket();
});

after(async () => {
  other?.ws.terminate();
  await env?.stop();
  await server?.stop();
});

test(
  "a reply and a note go out live; the other agent writes back",
  check(async () => {
    await type("Hello from the desk");
    await press("Enter");
    const reply = await other.waitFor(
      (f) => f.content === "Hello from the desk",
      "the reply on the other window",
    );
    assert.equal(reply.view_type, 0);
    await run(
      `[...document.querySelectorAll('label')].find((l) => l.textContent === 'Note').click()`,
    );
    await type("Only for agents");
    await press("Enter");
    const note = await other.waitFor(
      (f) => f.content === "Only for agents",
      "the note on the other window",
    );
    assert.equal(note.view_type, 1);
    other.send({ content: "Got it, **thanks**", type: 1 });
    await waitFor(
      async () => (await bubbles()).some((b) => b.includes("Got it, thanks")),
      { what: "the answer in the window" },
    );
    assert.equal(
      await run(
        'return !!document.querySelector("[data-testid=chat-message] strong")',
      ),
      true,
      "markup rendered",
    );
    assert.ok(
      (await bubbles()).some((b) => b.includes("Internal note · agents only")),
    );
  }),
);

test(
  "an attached image renders from its signed address",
  check(async () => {
    await run(
      `[...document.querySelectorAll('label')].find((l) => l.textContent === 'Reply').click()`,
    );
    await run(
      `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
    const input = document.querySelector('[data-testid=chat-file-input]');
    const dt = new DataTransfer(); dt.items.add(new File([bytes], 'dot.png', { type: 'image/png' }));
    input.files = dt.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));`,
      [PNG],
    );
    await waitFor(
      () => run('return !!document.querySelector("[data-testid=chat-file]")'),
      { what: "the chosen file" },
    );
    await clickLabel("Send");
    await waitFor(
      () =>
        run(
          'const img = document.querySelector(".chat-image"); return !!img && img.complete && img.naturalWidth === 2',
        ),
      {
        timeout: 20000,
        what: "the image to load",
      },
    );
  }),
);

test(
  "a voice message is recorded from the mock microphone, played back and sent",
  check(async () => {
    await clickLabel("Record voice message");
    await waitFor(
      () =>
        run(
          'return document.querySelector("[data-testid=chat-recording]")?.innerText.includes("0:01")',
        ),
      {
        timeout: 10000,
        what: "one second of recording",
      },
    );
    await run(
      `[...document.querySelectorAll('[data-testid=chat-recording] button')].find((b) => b.textContent === 'Stop').click()`,
    );
    await waitFor(
      () =>
        run(
          'return !!document.querySelector("[data-testid=chat-voice-preview] audio")',
        ),
      { what: "the preview" },
    );
    // The recording decodes as audio of at least the second recorded; Play starts it from the top.
    await waitFor(
      () =>
        run(
          'const a = document.querySelector("[data-testid=chat-voice-preview] audio"); return a.readyState >= 1 && a.duration >= 1',
        ),
      { what: "the recording to load as audio" },
    );
    await clickLabel("Play");
    await waitFor(() => run('return !!document.querySelector("[aria-label=Pause]")'), {
      what: "the preview to play",
    });
    await run(
      `[...document.querySelectorAll('[data-testid=chat-voice-preview] button')].find((b) => b.textContent === 'Send voice message').click()`,
    );
    const voice = await other.waitFor(
      (f) => f.attachments?.[0]?.file_type === 2,
      "the voice message on the other window",
    );
    assert.equal(voice.attachments[0].mime_type, "audio/wav");
    assert.equal(voice.content, "Voice Message");
    await waitFor(() => run('return !!document.querySelector(".chat-audio")'), {
      what: "the voice message in the window",
    });
  }),
);

test(
  "the draft survives a restart of the program",
  check(async () => {
    await type("half a thought");
    await waitFor(
      () =>
        run(
          `return localStorage.getItem('desk:draft:demo:' + arguments[0]) === 'half a thought'`,
          [ticket],
        ),
      {
        what: "the draft to be kept",
      },
    );
    await desk.session.delete();
    await waitFor(
      async () =>
        !(await busNameOwnerPid(env.busAddress, HOST_ID).catch(() => null)),
      { what: "the program to end" },
    );
    desk = await env.startDesk();
    await openTicket();
    assert.equal(
      await run(
        'return document.querySelector("[data-testid=chat-editor]").innerText',
      ),
      "half a thought",
    );
  }),
);
