// A new person in the real host against the real service: sign-up, the address confirmed with the
// code the service mailed through a real SMTP server on loopback, the first workspace, and a
// forgotten password recovered.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, signInForApp } from '../lib/browser.mjs';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { describeExit } from '../lib/process.mjs';
import { APP_ID, DEEP_LINK_REDIRECT, getJson, signIn, startServer } from '../lib/server.mjs';
import { codeIn, startSmtp } from '../lib/smtp.mjs';
import { recordOpenedUrls } from '../lib/url-recorder.mjs';
import { waitFor } from '../lib/wait.mjs';

const EMAIL = `new.person.${Date.now()}@example.test`;
const PASSWORD = 'first passphrase 1';
const NEW_PASSWORD = 'second passphrase 2';
const NICK = `first-${Date.now() % 100000}`;

let smtp;
let server;
let env;
let desk;
let opener;
let browser;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  smtp = await startSmtp();
  server = await startServer({ flags: ['--smtp-url', smtp.url, '--mail-retry-ms', '200'] });
  env = await DeskEnvironment.start({ env: { QUELT_AUTH_URL: server.url } });
  opener = await recordOpenedUrls(env);
  browser = await launchBrowser();
  desk = await env.startDesk();
});

after(async () => {
  await browser?.close();
  await env?.stop();
  await server?.stop();
  await smtp?.stop();
});

const path = () => desk.session.execute('return location.pathname + location.search');
const pageText = () => desk.session.execute('return document.body.innerText');

async function waitForPath(prefix, what) {
  return waitFor(async () => ((await path()).startsWith(prefix) ? path() : null), { what, timeout: 20000 });
}

async function press(xpath) {
  const element = await waitFor(() => desk.session.findElementByXPath(xpath).catch(() => null), { what: `the control ${xpath}` });
  await desk.session.click(element);
}

const button = (label) => press(`//button[normalize-space()="${label}"]`);

// Types as a person does: a click into the field named by its label, then the keys.
async function type(label, text) {
  await press(`//input[@id=//label[starts-with(normalize-space(), "${label}")]/@for]`);
  await desk.session.pressKeys(...text);
}

// The code in mail #`after + 1` the SMTP server received for the address with that subject.
async function mailedCode(address, subject, { after: count = 0 } = {}) {
  const mails = () => smtp.mailTo(address).filter((m) => m.raw.includes(`Subject: ${subject}\r\n`));
  await waitFor(() => mails().length > count, { what: `mail #${count + 1} "${subject}" to ${address}` });
  return codeIn(mails()[count]);
}

async function launchWith(url) {
  const launch = env.launch([url], { name: 'deep link' });
  const exit = await launch.waitForExit(20000);
  assert.equal(exit.code, 0, `${describeExit(exit)}\n${launch.describe()}`);
}

// The login page hands the hosted form to the default browser; Chromium plays it.
async function signInThroughBrowser(login, password, before) {
  await waitFor(() => opener.urls().length > before, { what: 'the default browser to be asked for the sign-in page' });
  const callback = await signInForApp(browser, opener.urls().at(-1), { login, password, redirectPrefix: DEEP_LINK_REDIRECT });
  await launchWith(callback);
  return new URL(callback);
}

test('a new person signs up, confirms the address with the mailed code and lands in a first workspace', check(async () => {
  await waitForPath('/', 'the entry page');
  await button('Create an account');
  await waitForPath('/signup', 'the sign-up page');
  await type('First Name', 'Nova');
  await type('Last Name', 'Person');
  await type('Username', `nova${Date.now() % 100000}`);
  await type('Email', EMAIL);
  await type('Password', PASSWORD);
  await type('Confirm Password', PASSWORD);
  await press('//*[@data-testid="country-button"]');
  await desk.session.pressKeys(...'United St');
  await press('//*[@role="option"][normalize-space()="United States"]');
  await type('Phone Number', '2025550143');
  const opened = opener.urls().length;
  await button('Sign Up');
  await waitFor(async () => (await pageText()).includes('Signup successful!'), { what: 'the sign-up to succeed' });

  // After a second, sign-in; the right password for an address not yet confirmed asks for the code.
  await waitForPath('/login', 'the sign-in page');
  await waitFor(() => opener.urls().length > opened, { what: 'the browser to be opened for sign-in' });
  const callback = new URL(await signInForApp(browser, opener.urls().at(-1), { login: EMAIL, password: PASSWORD, redirectPrefix: DEEP_LINK_REDIRECT }));
  assert.equal(callback.searchParams.get('error'), 'email_not_verified');
  await launchWith(callback.href);
  const otp = await waitForPath('/otp', 'the code page');
  assert.equal(new URL(otp, 'quelt://app').searchParams.get('type'), 'login');
  assert.match(await pageText(), /ne\*+@example\.test/);

  await button('Send OTP');
  await waitFor(async () => /Resend OTP in \d+s/.test(await pageText()), { what: 'the resend cooldown' });
  const code = await mailedCode(EMAIL, 'Your verification code', { after: 1 });
  await press('//input[@aria-label="Digit 1"]');
  await desk.session.pressKeys(...code);
  await button('Verify');
  await waitForPath('/organization/create', 'the first-workspace page');

  await type('Nick Name', NICK);
  await type('Organization Name', 'Nova Support');
  await type('Country', 'United States');
  await press('//*[@role="option"][normalize-space()="United States"]');
  await type('Phone Number', '2025550143');
  await type('Line 1', '1 Main Street');
  await button('Create Organization');
  await waitForPath(`/${NICK}/dashboard`, "the new workspace's dashboard");

  const { access_token: token } = await signIn(server.url, { login: EMAIL, password: PASSWORD });
  const listed = (await getJson(server.url, `/api/organization/app/${APP_ID}`, token)).body.data;
  assert.deepEqual(listed.map((w) => w.nick_name), [NICK]);
  const stored = await desk.session.execute('return JSON.parse(localStorage.getItem(arguments[0]))', [`${NICK}_organization`]);
  assert.equal(stored?.id, listed[0].id);
}));

// Another account than the one just signed up: a code was mailed to that one within the minute.
test('a forgotten password is reset with the mailed code and the new one signs in', check(async () => {
  const login = 'agent2@demo.test';
  await desk.session.execute('localStorage.clear()');
  await desk.session.navigate(`${APP_ORIGIN}/`);
  await button('Forgot your password?');
  await waitForPath('/forgot-password', 'the forgot-password page');
  await type('Email', login);
  await button('Send OTP');
  await waitForPath('/reset-password?email=agent2', 'the reset page');
  const code = await mailedCode(login, 'Your password reset code');
  await type('OTP', code);
  await type('New password', NEW_PASSWORD);
  await type('Confirm password', 'not the same one');
  await button('Reset password');
  await waitFor(async () => (await pageText()).includes('Passwords do not match'), { what: 'the mismatch to be shown' });
  // End, then Backspace over the wrong text, then the right one.
  await type('Confirm password', `\uE010${'\uE003'.repeat('not the same one'.length)}${NEW_PASSWORD}`);
  const opened = opener.urls().length;
  await button('Reset password');
  await waitForPath('/login', 'the sign-in page after the reset');

  await assert.rejects(signIn(server.url, { login, password: server.demoPassword }), /401/);
  const callback = await signInThroughBrowser(login, NEW_PASSWORD, opened);
  assert.ok(callback.searchParams.get('code'), callback.href);
  await waitForPath('/demo/dashboard', 'the demo dashboard after signing in with the new password');
}));
