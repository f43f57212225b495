// Login forgery in a real browser: a page on another site posts the hosted sign-in form with the
// attacker's credentials. The service refuses it, and the browser is left signed in as nobody.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../lib/browser.mjs';
import { authorizeQuery, pkcePair, startServer } from '../lib/server.mjs';

let server;
let site;
let browser;

const escape = (text) => text.replaceAll('&', '&amp;').replaceAll('"', '&quot;');

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  // The attacker's page: a form that posts itself to the service as soon as it loads.
  const fields = { ...authorizeQuery({ challenge: pkcePair().challenge }), login: 'agent2@demo.test', password: server.demoPassword };
  const inputs = Object.entries(fields).map(([k, v]) => `<input type="hidden" name="${escape(k)}" value="${escape(v)}">`).join('');
  const html = `<!doctype html><form id="f" method="post" action="${server.url}/oauth/authorize">${inputs}</form>` +
    '<script>document.getElementById("f").submit()</script>';
  site = createServer((req, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end(html));
  await new Promise((resolve) => site.listen(0, 'localhost', resolve));
});

after(async () => {
  await browser?.close();
  await server?.stop();
  site?.close();
});

test("another site's form post is refused with 403 and sets no session", async () => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const answered = page.waitForResponse((r) => r.url().startsWith(`${server.url}/oauth/authorize`) && r.request().method() === 'POST');
    await page.goto(`http://localhost:${site.address().port}/`);
    const response = await answered;
    assert.equal(response.status(), 403);
    assert.equal((await response.allHeaders()).location, undefined);
    const cookies = await context.cookies(server.url);
    assert.deepEqual(cookies.filter((c) => c.name === 'quelt_session'), []);
    // The browser's next visit to the sign-in page asks for a password instead of signing in.
    const { challenge } = pkcePair();
    await page.goto(`${server.url}/oauth/authorize?${new URLSearchParams(authorizeQuery({ challenge }))}`);
    assert.ok(await page.getByLabel('Password').isVisible());
  } finally {
    await context.close();
  }
});
