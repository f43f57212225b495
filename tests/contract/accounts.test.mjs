// Sign-up, one-time codes by mail, recovery and the first workspace, against the real service with
// its mail going through a real SMTP server on loopback.
import assert from 'node:assert/strict';
import { readdir, readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { APP_ID, callbackParams, getJson, hostedForm, authorizeQuery, pkcePair, refresh, signIn, startServer, submitSignIn } from '../lib/server.mjs';
import { codeIn, startSmtp } from '../lib/smtp.mjs';
import { clientFor, statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const PASSWORD = 'correct horse battery';
let serial = 0;

function postJson(url, path, body, token) {
  return getJson(url, path, token, { method: 'POST', body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } });
}

function person(overrides = {}) {
  serial += 1;
  return {
    country_id: '',
    attribute_id: 'valid-attribute-uuid-from-db',
    email: `person${serial}.${Date.now()}@example.test`,
    first_name: 'Pat',
    last_name: 'Doe',
    password: PASSWORD,
    phone_number: '+15550100',
    username: `pat${serial}x${Date.now() % 100000}`,
    ...overrides,
  };
}

function workspaceRequest(overrides = {}) {
  return {
    app_id: APP_ID,
    name: 'Acme Support',
    nick_name: 'acme',
    email: 'help@acme.test',
    phone_number: '5550100',
    address: { line1: '1 Main St', line2: '', city: 'Springfield', region: '', postal_code: '12345', country_id: '', attribute_id: '', latitude: '', longitude: '' },
    ...overrides,
  };
}

describe('accounts with a mail relay', () => {
  let smtp;
  let server;
  before(async () => {
    smtp = await startSmtp();
    server = await startServer({ flags: ['--smtp-url', smtp.url, '--mail-retry-ms', '200'] });
  });
  after(async () => {
    await server?.stop();
    await smtp?.stop();
  });

  async function signUp(overrides) {
    const p = person(overrides);
    const res = await postJson(server.url, '/api/auth/register', p);
    assert.equal(res.status, 201, JSON.stringify(res.body));
    const address = p.email.trim().toLowerCase();
    const mail = await smtp.waitForMail(address);
    return { ...p, email: address, code: codeIn(mail) };
  }

  test('sign-up, the code by mail, verify, sign in, create a workspace that is listed and usable', async () => {
    // The sign-up form lists the countries before the person has any account.
    const countries = await getJson(server.url, '/api/country/validate_phone');
    assert.equal(countries.status, 200);
    assert.deepEqual(
      countries.body.data.filter((c) => c.id === 'US').map((c) => [c.phone_number_code, c.phone_digit_count, c.region_type]),
      [['+1', 10, 'State']],
    );
    const p = await signUp({ email: '  New.Person@Example.TEST ' });
    assert.equal(p.email, 'new.person@example.test');
    const verified = await postJson(server.url, '/api/auth/verify-otp', { user_id: '', email: 'NEW.person@example.test', otp: p.code, type: 'signup' });
    assert.equal(verified.status, 200, JSON.stringify(verified.body));
    assert.ok(verified.body.access_token && verified.body.refresh_token);
    assert.equal((await refresh(server.url, verified.body.refresh_token)).status, 200);
    // The code is spent.
    const again = await postJson(server.url, '/api/auth/verify-otp', { email: p.email, otp: p.code, type: 'signup' });
    assert.equal(again.status, 400);

    const { access_token: token } = await signIn(server.url, { login: p.email, password: PASSWORD });
    assert.deepEqual((await getJson(server.url, `/api/organization/app/${APP_ID}`, token)).body.data, []);
    const made = await postJson(server.url, '/api/organization/create', workspaceRequest(), token);
    assert.equal(made.status, 201, JSON.stringify(made.body));
    assert.equal(made.body.success, true);
    const listed = (await getJson(server.url, `/api/organization/app/${APP_ID}`, token)).body.data;
    assert.deepEqual(listed.map((w) => w.nick_name), ['acme']);

    const membership = await getJson(server.url, `/api/auth/validate-user-details?organization_id=${listed[0].id}`, token);
    assert.equal(membership.body.data.is_owner, true);
    const client = clientFor(server.url, token, listed[0].id);
    assert.deepEqual(Object.keys(await statusIds(client)), ['Open', 'In Progress', 'Waiting for Customer', 'Resolved', 'Closed']);
    const policies = await client.get('/api/sla-policies', {});
    assert.equal(policies.status, 200, JSON.stringify(policies.body));
    assert.ok(JSON.stringify(policies.body).includes('Urgent'));
  });

  test('workspace creation refuses bad, reserved and taken nicknames', async () => {
    const { access_token: token } = await signIn(server.url, { password: server.demoPassword });
    const cases = [
      { nick_name: 'abc', status: 422 },
      { nick_name: 'a'.repeat(21), status: 422 },
      { nick_name: 'Acme2', status: 422 },
      { nick_name: 'acme_2', status: 422 },
      { nick_name: 'signup', status: 422 },
      { nick_name: 'organization', status: 422 },
      { nick_name: 'demo', status: 409 },
      { nick_name: 'good-nick', name: 'abc', status: 422 },
      // The name ends up in the subject of invitation mails: a line break would start a header.
      { nick_name: 'good-nick', name: 'Acme\r\nBcc: all@elsewhere.test', status: 422 },
      { nick_name: 'good-nick', app_id: 'another-app', status: 422 },
    ];
    for (const { status, ...fields } of cases) {
      const res = await postJson(server.url, '/api/organization/create', workspaceRequest(fields), token);
      assert.equal(res.status, status, JSON.stringify(fields));
      assert.equal(res.body.success, false);
      assert.ok(res.body.errors, JSON.stringify(res.body));
    }
    const ok = await postJson(server.url, '/api/organization/create', workspaceRequest({ nick_name: 'good-nick' }), token);
    assert.equal(ok.status, 201);
    // Racing creations of one nickname: one wins, the others are told it is taken.
    const racing = await Promise.all([1, 2, 3, 4].map(() => postJson(server.url, '/api/organization/create', workspaceRequest({ nick_name: 'race-nick' }), token)));
    assert.deepEqual(racing.map((r) => r.status).sort(), [201, 409, 409, 409]);
    const unsigned = await postJson(server.url, '/api/organization/create', workspaceRequest({ nick_name: 'other-nick' }));
    assert.equal(unsigned.status, 401);
  });

  test('a workspace creation that fails midway leaves nothing behind, and the nickname free', async () => {
    const { access_token: token } = await signIn(server.url, { password: server.demoPassword });
    const sql = (query) => server.sql(query);
    // The last step of the creation fails, as a full disk would.
    const undo = await server.failInserts('sla_policies');
    const failed = await postJson(server.url, '/api/organization/create', workspaceRequest({ nick_name: 'half-made' }), token);
    await undo();
    assert.equal(failed.status, 500, JSON.stringify(failed.body));
    const left = await sql(`SELECT (SELECT COUNT(*) FROM workspaces WHERE nick_name = 'half-made')
      + (SELECT COUNT(*) FROM roles WHERE workspace_id NOT IN (SELECT id FROM workspaces))
      + (SELECT COUNT(*) FROM memberships WHERE workspace_id NOT IN (SELECT id FROM workspaces))
      + (SELECT COUNT(*) FROM ticket_statuses WHERE workspace_id NOT IN (SELECT id FROM workspaces))
      + (SELECT COUNT(*) FROM workspace_profiles WHERE workspace_id NOT IN (SELECT id FROM workspaces));`);
    assert.equal(left, '0');
    const listed = (await getJson(server.url, `/api/organization/app/${APP_ID}`, token)).body.data;
    assert.ok(!listed.some((w) => w.nick_name === 'half-made'));
    const retried = await postJson(server.url, '/api/organization/create', workspaceRequest({ nick_name: 'half-made' }), token);
    assert.equal(retried.status, 201, JSON.stringify(retried.body));
    assert.equal(await sql("SELECT COUNT(*) FROM ticket_statuses s JOIN workspaces w ON w.id = s.workspace_id WHERE w.nick_name = 'half-made';"), '5');
  });

  test('the right password for an unconfirmed address leads to the code, which then signs in', async () => {
    const p = await signUp();
    const q = () => authorizeQuery({ challenge: pkcePair().challenge, state: 'state-1' });
    const res = await submitSignIn(server.url, q(), { login: p.email, password: PASSWORD });
    assert.equal(res.status, 302);
    const params = callbackParams(res);
    assert.equal(params.get('error'), 'email_not_verified');
    assert.equal(params.get('email'), p.email);
    assert.equal(params.get('state'), 'state-1');
    assert.equal(params.get('code'), null);
    // No browser session either: the next authorize shows the form again.
    assert.equal(res.headers.get('set-cookie'), null);
    // A wrong password still says nothing about the account.
    const wrong = await submitSignIn(server.url, q(), { login: p.email, password: 'not the password at all' });
    assert.equal(wrong.status, 401);

    const userId = params.get('user_id');
    const sent = await postJson(server.url, '/api/auth/resend-otp', { user_id: userId, purpose: 'signin' });
    assert.equal(sent.status, 200, JSON.stringify(sent.body));
    const code = codeIn(await smtp.waitForMail(p.email, { after: 1 }));
    const verified = await postJson(server.url, '/api/auth/verify-otp', { user_id: userId, email: p.email, otp: code, type: 'login' });
    assert.equal(verified.status, 200, JSON.stringify(verified.body));
    assert.ok(verified.body.access_token);
    const after = await submitSignIn(server.url, q(), { login: p.email, password: PASSWORD });
    assert.ok(callbackParams(after).get('code'));
  });

  test('profile: names and phone, a password change that ends the other sign-ins, a new address confirmed by code', async () => {
    const p = await signUp();
    const first = await postJson(server.url, '/api/auth/verify-otp', { email: p.email, otp: p.code, type: 'signup' });
    const other = await signIn(server.url, { login: p.email, password: PASSWORD });
    const put = (path, body, token) => getJson(server.url, path, token, { method: 'PUT', body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } });
    const token = first.body.access_token;

    const taken = await put('/api/auth/profile', { first_name: 'Pat', last_name: 'Doe', username: 'admin' }, token);
    assert.equal(taken.status, 409);
    assert.match(taken.body.message, /username/i);
    const saved = await put('/api/auth/profile', { first_name: ' Patricia ', last_name: 'Doe', username: p.username, country_id: 'US', phone: '2025550143' }, token);
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    const user = (await getJson(server.url, '/api/auth/user', token)).body.data;
    assert.equal(user.first_name, 'Patricia');
    assert.deepEqual(user.phone_numbers, [{ number: '2025550143', country_id: 'US', is_primary: true }]);
    assert.deepEqual(user.emails, [{ email: p.email, is_primary: true }]);

    const wrong = await put('/api/auth/change-password', { current_password: 'not it at all', new_password: 'another passphrase', confirm_password: 'another passphrase' }, token);
    assert.equal(wrong.status, 400);
    assert.match(wrong.body.message, /current password/i);
    const short = await put('/api/auth/change-password', { current_password: PASSWORD, new_password: 'Short1', confirm_password: 'Short1' }, token);
    assert.match(short.body.message, /Password must be at least 10/);
    const changed = await put('/api/auth/change-password', { current_password: PASSWORD, new_password: 'another passphrase', confirm_password: 'another passphrase' }, token);
    assert.equal(changed.status, 200, JSON.stringify(changed.body));
    for (const old of [first.body.refresh_token, other.refresh_token]) assert.equal((await refresh(server.url, old)).status, 401);
    assert.equal((await refresh(server.url, changed.body.refresh_token)).status, 200);

    // The avatar: JPEG or PNG by its own bytes, served without a token, removable.
    const picture = (bytes, type) => {
      const form = new FormData();
      form.append('avatar', new Blob([bytes], { type }), 'me.png');
      return getJson(server.url, '/api/auth/profile/avatar', changed.body.access_token, { method: 'POST', body: form });
    };
    const png = Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), Buffer.alloc(64, 1)]);
    assert.equal((await picture(Buffer.from('GIF89a....'), 'image/png')).status, 415);
    const uploaded = await picture(png, 'image/png');
    assert.equal(uploaded.status, 200, JSON.stringify(uploaded.body));
    const served = await fetch(uploaded.body.data.avatar_url);
    assert.equal(served.headers.get('content-type'), 'image/png');
    assert.deepEqual(Buffer.from(await served.arrayBuffer()), png);
    assert.equal((await getJson(server.url, '/api/auth/user', changed.body.access_token)).body.data.avatar_url, uploaded.body.data.avatar_url);
    const removed = await getJson(server.url, '/api/auth/profile/avatar', changed.body.access_token, { method: 'DELETE' });
    assert.equal(removed.status, 200);
    assert.equal((await fetch(uploaded.body.data.avatar_url)).status, 404);

    const address = `moved.${Date.now()}@example.test`;
    const moved = await put('/api/auth/update-email', { email: ` ${address.toUpperCase()} ` }, changed.body.access_token);
    assert.equal(moved.status, 200, JSON.stringify(moved.body));
    const q = authorizeQuery({ challenge: pkcePair().challenge });
    const asked = await submitSignIn(server.url, q, { login: address, password: 'another passphrase' });
    assert.equal(callbackParams(asked).get('error'), 'email_not_verified');
    const code = codeIn(await smtp.waitForMail(address));
    const confirmed = await postJson(server.url, '/api/auth/verify-otp', { email: address, otp: code, type: 'login' });
    assert.equal(confirmed.status, 200, JSON.stringify(confirmed.body));
    assert.ok(callbackParams(await submitSignIn(server.url, q, { login: address, password: 'another passphrase' })).get('code'));
  });

  test('registration refuses short, common and malformed input with the reason', async () => {
    const cases = [
      { fields: { password: '123456789' }, reason: /at least 10 characters/ },
      { fields: { password: 'Password123' }, reason: /too common/ },
      { fields: { email: 'not-an-address' }, reason: /valid email/ },
      { fields: { email: 'a b@example.test' }, reason: /valid email/ },
      { fields: { first_name: '  ' }, reason: /required/ },
      { fields: { username: 'has space' }, reason: /Username/ },
    ];
    for (const { fields, reason } of cases) {
      const res = await postJson(server.url, '/api/auth/register', person(fields));
      assert.equal(res.status, 422, JSON.stringify(fields));
      assert.match(res.body.errors, reason);
    }
    const taken = await postJson(server.url, '/api/auth/register', person({ username: 'admin' }));
    assert.equal(taken.status, 409);
  });

  test('limits: the sixth wrong code, a second resend within a minute, thirty wrong passwords', async () => {
    const p = await signUp();
    for (let i = 0; i < 5; i++) {
      const wrong = await postJson(server.url, '/api/auth/verify-otp', { email: p.email, otp: p.code === '000000' ? '111111' : '000000', type: 'signup' });
      assert.equal(wrong.status, 400);
      assert.equal(wrong.body.error, 'Invalid OTP');
    }
    const sixth = await postJson(server.url, '/api/auth/verify-otp', { email: p.email, otp: p.code, type: 'signup' });
    assert.equal(sixth.status, 400);
    assert.match(sixth.body.error, /Too many wrong codes/);

    // Thirty wrong passwords slow the account's password sign-ins down...
    const q = () => authorizeQuery({ challenge: pkcePair().challenge });
    let slowed = 0;
    for (let i = 0; i < 30; i++) {
      const res = await submitSignIn(server.url, q(), { login: p.email, password: `wrong password ${i}` });
      if (res.status === 429) slowed += 1;
      else assert.equal(res.status, 401);
    }
    assert.ok(slowed > 0, 'the failures never slowed sign-in down');
    const blocked = await submitSignIn(server.url, q(), { login: p.email, password: PASSWORD });
    assert.equal(blocked.status, 429);

    // ...and the signup code was used up, so the only resend went out (but not twice in a minute).
    const userId = (await postJson(server.url, '/api/auth/resend-otp', { email: p.email, purpose: 'signin' })).body;
    assert.equal(userId.success, true, JSON.stringify(userId));
    const fresh = codeIn(await smtp.waitForMail(p.email, { after: 1 }));
    const second = await postJson(server.url, '/api/auth/resend-otp', { email: p.email, purpose: 'signin' });
    assert.equal(second.status, 429);
    assert.ok(second.body.error);
    // Reset codes have limits of their own: one still goes out within that minute, and after it the
    // sign-up codes are still held back only by their own.
    await postJson(server.url, '/api/auth/forgot-password', { email: p.email });
    assert.match((await smtp.waitForMail(p.email, { after: 2 })).raw, /Subject: Your password reset code/);
    assert.equal((await postJson(server.url, '/api/auth/resend-otp', { email: p.email })).status, 429);

    // A code from the mailbox is the way back: it signs in and lifts the delay.
    const verified = await postJson(server.url, '/api/auth/verify-otp', { email: p.email, otp: fresh, type: 'login' });
    assert.equal(verified.status, 200, JSON.stringify(verified.body));
    const back = await submitSignIn(server.url, q(), { login: p.email, password: PASSWORD });
    assert.equal(back.status, 302);
  });

  // Everything an answer shows, and in test builds the work it took (password hashes, reads,
  // writes), which stands for its time without timing anything.
  const answerOf = (res) => {
    const headers = [...res.headers].filter(([name]) => name !== 'date');
    return JSON.stringify({ status: res.status, body: res.body, headers });
  };

  // Requests about one address, made in this order for a known address and for an unknown one:
  // the state each leaves (codes, wrong tries, sends) must lead to the same next answers.
  const wrongCode = (code) => (code === '000000' ? '111111' : '000000');
  const times = (n, step) => Array.from({ length: n }, () => step);
  const verifyWrong = (email, code) => ['/api/auth/verify-otp', { email, otp: wrongCode(code), type: 'signup' }];
  const resetWrong = (email, code) => ['/api/auth/reset-password', { email, otp: wrongCode(code), new_password: 'a fine new passphrase' }];
  // Whether the address is confirmed changes nothing about reset codes, so those run once.
  const steps = (kind) => [
    ...times(6, verifyWrong),
    ...times(2, (email) => ['/api/auth/resend-otp', { email, purpose: 'signin' }]),
    ...(kind === 'confirmed' ? [] : [...times(6, resetWrong), ...times(2, (email) => ['/api/auth/forgot-password', { email }]), ...times(6, resetWrong)]),
    (email) => ['/api/auth/register', person({ email })],
  ];

  test('sign-up, resend, reset request and reset confirm answer alike and do the same work for known and unknown addresses', async () => {
    let sawWork = false;
    for (const kind of ['unconfirmed', 'confirmed']) {
      const known = await signUp();
      if (kind === 'confirmed') {
        const ok = await postJson(server.url, '/api/auth/verify-otp', { email: known.email, otp: known.code, type: 'signup' });
        assert.equal(ok.status, 200);
      }
      const unknown = `nobody.${serial++}.${Date.now()}@example.test`;
      for (const [i, step] of steps(kind).entries()) {
        const answers = [];
        for (const email of [known.email, unknown]) {
          const res = await postJson(server.url, ...step(email, known.code));
          sawWork ||= res.headers.has('x-quelt-work');
          answers.push(answerOf(res));
        }
        assert.equal(answers[1], answers[0], `${kind}, request ${i + 1}`);
      }
    }
    assert.ok(sawWork, 'a test build tells the work each answer took');
  });

  test('moving an unconfirmed sign-up to an address that has an account answers like a move to a free one', async () => {
    const owner = await signUp();
    const mover = await signUp();
    const q = authorizeQuery({ challenge: pkcePair().challenge });
    const userId = callbackParams(await submitSignIn(server.url, q, { login: mover.email, password: PASSWORD })).get('user_id');
    assert.ok(userId);
    const move = (email) => postJson(server.url, '/api/auth/change-unverified-email', { user_id: userId, new_email: email, password: PASSWORD });
    const free = `moved.${serial++}.${Date.now()}@example.test`;
    const [taken, moved] = [await move(owner.email), await move(free)];
    const shown = (res) => answerOf({ ...res, body: { ...res.body, email: '' } });
    assert.equal(shown(taken), shown(moved));
    // The taken address stays with its owner, and only the free one was sent a code.
    const ownerSignIn = callbackParams(await submitSignIn(server.url, authorizeQuery({ challenge: pkcePair().challenge }), { login: owner.email, password: PASSWORD }));
    assert.deepEqual([ownerSignIn.get('email'), ownerSignIn.get('user_id') === userId], [owner.email, false]);
    await smtp.waitForMail(free);
    assert.equal(smtp.mailTo(owner.email).length, 1);
  });

  test('a reset by code revokes every refresh token of the account', async () => {
    const login = 'agent2@demo.test';
    const sessions = [await signIn(server.url, { login, password: server.demoPassword }), await signIn(server.url, { login, password: server.demoPassword })];
    const res = await postJson(server.url, '/api/auth/forgot-password', { email: ' Agent2@Demo.test' });
    assert.equal(res.body.message, 'If this email exists, an OTP has been sent');
    const code = codeIn(await smtp.waitForMail(login));
    // A refused password does not spend the code.
    const weak = await postJson(server.url, '/api/auth/reset-password', { email: login, otp: code, new_password: 'short' });
    assert.equal(weak.status, 400);
    assert.match(weak.body.error, /10 characters/);
    const reset = await postJson(server.url, '/api/auth/reset-password', { email: login, otp: code, new_password: 'a brand new passphrase' });
    assert.equal(reset.status, 200, JSON.stringify(reset.body));
    for (const s of sessions) assert.equal((await refresh(server.url, s.refresh_token)).status, 401);
    const q = () => authorizeQuery({ challenge: pkcePair().challenge });
    assert.equal((await submitSignIn(server.url, q(), { login, password: server.demoPassword })).status, 401);
    assert.ok((await signIn(server.url, { login, password: 'a brand new passphrase' })).refresh_token);
    const replay = await postJson(server.url, '/api/auth/reset-password', { email: login, otp: code, new_password: 'yet another passphrase' });
    assert.equal(replay.status, 400);
  });
});

describe('closing an account', () => {
  let server;
  let dataDir;
  before(async () => {
    server = await startServer();
    dataDir = server.dataDir;
  });
  after(async () => {
    await server?.stop();
    await rm(dataDir, { recursive: true, force: true });
  });

  const remove = (token, body) =>
    getJson(server.url, '/api/auth/account', token, { method: 'DELETE', body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } });

  test('an owner is told to hand over; anyone else is closed, erased after the delay, and their tickets stay readable', async () => {
    const owner = await signIn(server.url, { login: 'owner@northwind.test', password: server.demoPassword });
    const refusedOwner = await remove(owner.access_token, { confirm_email: 'OWNER@northwind.test', password: server.demoPassword, acknowledged: true });
    assert.equal(refusedOwner.status, 409, JSON.stringify(refusedOwner.body));
    const ownerWorkspaces = (await getJson(server.url, `/api/organization/app/${APP_ID}`, owner.access_token)).body.data.map((w) => w.name);
    assert.deepEqual(refusedOwner.body.data.organizations, ownerWorkspaces);

    const agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    const ticket = await agent.ok('POST', '/api/tickets', { body: { title: 'Written before closing', priority: 1 } });
    const session = await signIn(server.url, { login: 'agent1@demo.test', password: server.demoPassword });
    for (const [body, reason] of [
      [{ confirm_email: 'someone@else.test', password: server.demoPassword, acknowledged: true }, /does not match/],
      [{ confirm_email: 'agent1@demo.test', password: 'wrong password!', acknowledged: true }, /password/],
      [{ confirm_email: 'agent1@demo.test', password: server.demoPassword }, /understand/],
    ]) {
      const res = await remove(session.access_token, body);
      assert.equal(res.status, 400);
      assert.match(res.body.message, reason);
    }
    const closed = await remove(session.access_token, { confirm_email: ' Agent1@demo.test ', password: server.demoPassword, acknowledged: true });
    assert.equal(closed.status, 200, JSON.stringify(closed.body));
    const days = (Date.parse(closed.body.data.purge_after) - Date.now()) / 86400e3;
    assert.ok(days > 29.9 && days <= 30, `erased after ${days} days`);
    assert.equal((await refresh(server.url, session.refresh_token)).status, 401, 'every sign-in ends');

    // Signing in again within the 30 days takes the account back...
    await signIn(server.url, { login: 'agent1@demo.test', password: server.demoPassword });
    const sql = server.sql;
    assert.equal(await sql("SELECT COUNT(*) FROM users WHERE email = 'agent1@demo.test' AND purge_after IS NULL"), '1');
    // ...and once the time is up (moved here to the past) the next pass erases it.
    const again = await signIn(server.url, { login: 'agent1@demo.test', password: server.demoPassword });
    assert.equal((await remove(again.access_token, { confirm_email: 'agent1@demo.test', password: server.demoPassword, acknowledged: true })).status, 200);
    await sql("UPDATE users SET purge_after = 1 WHERE email = 'agent1@demo.test'");
    await server.stop({ keepData: true });
    server = await startServer({ dataDir });
    await server.proc.waitForLine(/erased 1 closed account/, { stream: 'stderr' });
    assert.equal(await sql("SELECT COUNT(*) FROM users WHERE email LIKE '%agent1%' OR username LIKE '%agent1%'"), '0');
    const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const kept = await admin.ok('GET', `/api/tickets/${ticket.id}`);
    assert.equal(kept.title, 'Written before closing');
    assert.equal(kept.created_by_name, 'Deleted user');
    await assert.rejects(signIn(server.url, { login: 'agent1@demo.test', password: server.demoPassword }));
  });
});

describe('mail while the relay is down', () => {
  let smtp;
  let server;
  before(async () => {
    smtp = await startSmtp();
    server = await startServer({ flags: ['--smtp-url', smtp.url, '--mail-retry-ms', '200'] });
  });
  after(async () => {
    await server?.stop();
    await smtp?.stop();
  });

  test('a code queued while the relay is down is delivered once when it returns', async () => {
    await smtp.down();
    await postJson(server.url, '/api/auth/forgot-password', { email: 'agent1@demo.test' });
    await server.proc.waitForLine(/mail to agent1@demo\.test not delivered \(attempt 2\)/, { stream: 'stderr', timeout: 15000 });
    await smtp.up();
    const mail = await smtp.waitForMail('agent1@demo.test');
    assert.match(mail.raw, /Message-ID: <[0-9a-f-]+@quelt-desk>/);
    // A later mail arriving shows the queue moved on; the first one still came once.
    await postJson(server.url, '/api/auth/forgot-password', { email: 'owner@northwind.test' });
    await smtp.waitForMail('owner@northwind.test');
    assert.equal(smtp.mailTo('agent1@demo.test').length, 1);
  });
});

describe('mail without a relay', () => {
  let server;
  before(async () => {
    server = await startServer();
  });
  after(() => server?.stop());

  test('each message is written to the outbox and the demo log shows the code', async () => {
    const p = person();
    const res = await postJson(server.url, '/api/auth/register', p);
    assert.equal(res.status, 201);
    const line = await server.proc.waitForLine(new RegExp(`demo one-time code for ${p.email.replace(/\./g, '\\.')}: \\d{6}`), { stream: 'stdout' });
    const code = line.match(/(\d{6})$/)[1];
    const outbox = join(server.dataDir, 'outbox');
    let text;
    await waitFor(async () => {
      const files = (await readdir(outbox).catch(() => [])).filter((f) => f.endsWith('.eml'));
      for (const f of files) {
        const t = await readFile(join(outbox, f), 'utf8');
        if (t.includes(`To: ${p.email}`)) text = t;
      }
      return text;
    }, { what: 'the message in the outbox' });
    assert.ok(text.includes(code));
    assert.match(text, /\r\nSubject: Your verification code\r\n/);
    const verified = await postJson(server.url, '/api/auth/verify-otp', { email: p.email, otp: code, type: 'signup' });
    assert.equal(verified.status, 200);
  });
});
