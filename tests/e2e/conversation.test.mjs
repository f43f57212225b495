// The ticket conversation in the real host: a reply and a note reach the other agent's window live
// and that agent's answer appears here; an image renders from its signed address; a voice message is
// recorded from the test build's mock microphone and played back; the draft survives a restart.
// The other agent works in a second window of the interface (Chromium), signed in on their own.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import {
  APP_ID as HOST_ID,
  APP_ORIGIN,
  DeskEnvironment,
  withDiagnostics,
} from "../lib/desk.mjs";
import { openSignedInPage, startBrowserWorld } from "../lib/browser.mjs";
import { openWorkspaceWindow } from "../lib/desk-workspace.mjs";
import { busNameOwnerPid } from "../lib/session-bus.mjs";
import { jwtClaims } from "../lib/server.mjs";
import { workspaceClient } from "../lib/tickets.mjs";
import { waitFor } from "../lib/wait.mjs";

let world;
let env;
let desk;
let ticket;
let other;
const check = (body) => withDiagnostics(() => env, body);
const run = (script, args = []) => desk.session.execute(script, args);

// A 2×2 PNG.
const PNG =
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR4nGP8z8DwnwEIGBkZGBgYGAAkBQMBsRKpkQAAAABJRU5ErkJggg==";

const CONNECTED =
  'document.querySelector("[data-testid=chat]")?.dataset.connected === "true"';

async function openTicket() {
  await desk.session.navigate(`${APP_ORIGIN}/demo/tickets/${ticket}`);
  await waitFor(() => run(`return ${CONNECTED}`), {
    timeout: 30000,
    what: "the conversation to connect",
  });
}

// The other agent's window on the same ticket, its conversation connected.
async function openOtherWindow() {
  const { page } = await openSignedInPage(world.browser, {
    uiUrl: world.ui.url,
    server: world.server,
    login: "agent1@demo.test",
    path: `/demo/tickets/${ticket}`,
  });
  await waitFor(() => page.evaluate(CONNECTED), {
    timeout: 30000,
    what: "the other window's conversation to connect",
  });
  return page;
}

const otherBubbles = () =>
  other
    .locator("[data-testid=chat-message]")
    .allInnerTexts()
    .catch(() => []);
const otherShows = (text, what) =>
  waitFor(async () => (await otherBubbles()).some((b) => b.includes(text)), {
    timeout: 15000,
    what,
  });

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
  world = await startBrowserWorld();
  env = await DeskEnvironment.start({
    env: { QUELT_AUTH_URL: world.server.url },
  });
  desk = await env.startDesk();
  const admin = await workspaceClient(world.server, {
    login: "admin@demo.test",
    nick: "demo",
  });
  ticket = (
    await admin.ok("POST", "/api/tickets", {
      body: { title: "Talk to me", priority: 1 },
    })
  ).id;
  // Assigned, so neither window offers to take it over the conversation.
  await admin.ok(
    "PUT",
    `/api/tickets/${ticket}/assign/${jwtClaims(admin.token).sub}`,
  );
  other = await openOtherWindow();
  await openWorkspaceWindow(desk, world.server);
  await openTicket();
});

after(async () => {
  await env?.stop();
  await world?.stop();
});

test(
  "a reply and a note go out live; the other agent writes back",
  check(async () => {
    await type("Hello from the desk");
    await press("Enter");
    await otherShows("Hello from the desk", "the reply in the other window");
    await run(
      `[...document.querySelectorAll('label')].find((l) => l.textContent === 'Note').click()`,
    );
    await type("Only for agents");
    await press("Enter");
    await otherShows("Only for agents", "the note in the other window");
    const note = (await otherBubbles()).find((b) =>
      b.includes("Only for agents"),
    );
    assert.match(
      note,
      /Internal note · agents only/,
      "marked as a note there too",
    );
    const editor = other.locator("[data-testid=chat-editor]");
    await editor.click();
    await other.keyboard.type("Got it, **thanks**");
    await other.keyboard.press("Enter");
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
    await waitFor(
      () =>
        other.evaluate(() => {
          const img = document.querySelector(".chat-image");
          return !!img && img.complete && img.naturalWidth === 2;
        }),
      { timeout: 20000, what: "the image in the other window" },
    );
  }),
);

test(
  "a voice message is recorded from the mock microphone, played back and sent",
  check(async () => {
    // The composer takes no recording until the image's send has finished, history reload included
    // (slow on a busy machine); a click on the disabled button would start nothing.
    await waitFor(
      () =>
        run(
          "const b = document.querySelector('[aria-label=\"Record voice message\"]'); return !!b && !b.disabled",
        ),
      { timeout: 30000, what: "the record button to be ready" },
    );
    await clickLabel("Record voice message");
    // The time shown counts captured audio, so "0:01" means a second is in the file.
    await waitFor(
      () =>
        run('return !!document.querySelector("[data-testid=chat-recording]")'),
      { timeout: 30000, what: "the recording to start" },
    );
    await waitFor(
      () =>
        run(
          'return document.querySelector("[data-testid=chat-recording]")?.innerText.includes("0:01")',
        ),
      { timeout: 20000, what: "one second of recording" },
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
    await waitFor(
      () => run('return !!document.querySelector("[aria-label=Pause]")'),
      {
        what: "the preview to play",
      },
    );
    await run(
      `[...document.querySelectorAll('[data-testid=chat-voice-preview] button')].find((b) => b.textContent === 'Send voice message').click()`,
    );
    await waitFor(
      () =>
        other.evaluate(() => {
          const audio = document.querySelector(".chat-audio");
          return !!audio && audio.readyState >= 1 && audio.duration >= 1;
        }),
      {
        timeout: 20000,
        what: "the voice message playable in the other window",
      },
    );
    const voice = (await otherBubbles()).at(-1);
    assert.match(voice, /Voice Message/);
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
