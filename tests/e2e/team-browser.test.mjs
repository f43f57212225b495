// Permissions where a user meets them, in a plain browser against the real service: an agent whose
// role lacks insights reading sees neither the rail entries nor the organization-wide inbox filters
// the owner sees, and the service refuses the route when the agent calls it directly.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fillHostedSignIn, launchBrowser, serveUi, signInThroughPages } from '../lib/browser.mjs';
import { APP_ID, getJson, startServer } from '../lib/server.mjs';
import { codeIn, startSmtp } from '../lib/smtp.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

let ui;
let server;
let browser;
let smtp;

before(async () => {
  smtp = await startSmtp();
  ui = await serveUi({ config: () => ({ authUrl: server.url, appId: APP_ID }) });
  server = await startServer({ flags: ['--web-origin', ui.url, '--smtp-url', smtp.url, '--mail-retry-ms', '200'] });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await ui?.stop();
  await smtp?.stop();
});

// A tablet-wide window, where the inbox shows its filters as tabs.
async function signedInPage(login) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  const page = await context.newPage();
  await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login, password: server.demoPassword });
  await page.waitForURL(`${ui.url}/demo/dashboard`);
  return { context, page };
}

// The inbox once the user's permissions have been read, so an absent filter is a decision, not a wait.
async function openInbox(page) {
  const permissions = page.waitForResponse((r) => r.url().includes('/api/permissions/me'));
  await page.goto(`${ui.url}/demo/tickets`);
  await permissions;
  await page.getByRole('tab', { name: /^My Tickets/ }).waitFor();
  return page.getByRole('tab').allInnerTexts();
}

const railLinks = (page) => page.locator('nav a[href]').evaluateAll((links) => links.map((a) => new URL(a.href).pathname));

test('without insights reading: no organization-wide filters, no insights or reports in the rail, and the service refuses', async () => {
  const owner = await signedInPage('admin@demo.test');
  const agent = await signedInPage('agent1@demo.test');
  try {
    const ownerTabs = await openInbox(owner.page);
    assert.ok(ownerTabs.some((t) => t.startsWith('Organization · Active')), ownerTabs.join(' | '));
    assert.ok(ownerTabs.some((t) => t.startsWith('Organization · All')), ownerTabs.join(' | '));
    const agentTabs = await openInbox(agent.page);
    assert.ok(!agentTabs.some((t) => t.startsWith('Organization')), agentTabs.join(' | '));

    // An address naming an organization-wide list shows the agent their own tickets instead.
    await agent.page.goto(`${ui.url}/demo/tickets?filter=AllTickets`);
    await agent.page.locator('.inbox[data-filter="MyTickets"]').waitFor();

    const ownerRail = await railLinks(owner.page);
    const agentRail = await railLinks(agent.page);
    // The insights and report screens' entries, wherever the build has them, are the owner's only.
    for (const guarded of ['/demo/reports/ticket', '/demo/insights']) assert.ok(!agentRail.includes(guarded), `${guarded} in ${agentRail.join(' ')}`);
    assert.deepEqual(
      agentRail,
      ownerRail.filter((path) => !['/demo/reports/ticket', '/demo/insights'].includes(path)),
    );
    assert.ok(agentRail.includes('/demo/tickets'), 'the rail is there, only without the guarded entries');

    // Called directly with the agent's own token, the route is refused with the permission's name.
    const token = await agent.page.evaluate(() => localStorage.getItem('access_token'));
    const demo = JSON.parse(await agent.page.evaluate(() => localStorage.getItem('demo_organization')));
    const refused = await getJson(server.url, `/api/insights/tickets?organization_id=${demo.id}`, token);
    assert.equal(refused.status, 403);
    assert.deepEqual(refused.body, { success: false, message: 'You do not have the insights:read permission' });
  } finally {
    await owner.context.close();
    await agent.context.close();
  }
});

test('the agents screen lists the workspace staff; an agent without roles reading meets the access page on roles', async () => {
  const owner = await signedInPage('admin@demo.test');
  const agent = await signedInPage('agent1@demo.test');
  try {
    await owner.page.goto(`${ui.url}/demo/agents`);
    for (const email of ['admin@demo.test', 'agent1@demo.test', 'agent2@demo.test']) await owner.page.getByText(email, { exact: true }).waitFor();
    await owner.page.getByText('3 total').waitFor();
    await owner.page.goto(`${ui.url}/demo/roles`);
    await owner.page.getByText('Administrator', { exact: true }).waitFor();

    await agent.page.goto(`${ui.url}/demo/roles`);
    await agent.page.getByRole('heading', { name: 'Access Denied' }).waitFor();
    await agent.page.getByText('role:read').first().waitFor();
  } finally {
    await owner.context.close();
    await agent.context.close();
  }
});

// Last in the file: it makes agent1 a northwind member until its clean-up.
test('an invitation opened signed out comes back after sign-in; accepting lands in the joined workspace', async () => {
  const nora = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  const agents = `/api/organizations/${nora.workspaceId}/agent`;
  const role = (await nora.ok('GET', `/api/roles/${nora.workspaceId}`)).items.find((r) => r.name === 'Agent');
  const sent = await nora.post(agents, { email: 'agent1@demo.test', role_id: role.id, participant_type: 1 });
  assert.equal(sent.status, 201, JSON.stringify(sent.body));
  const mail = await smtp.waitForMail('agent1@demo.test');
  const link = mail.raw.replace(/=\r?\n/g, '').match(/(http:\/\/\S+\/invitations\/accept\?token=[A-Za-z0-9_-]+)/)?.[1];
  assert.ok(link?.startsWith(ui.url), `the mail links to the interface: ${mail.raw}`);

  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(link);
    await page.getByRole('button', { name: 'Accept invitation' }).click();
    await page.waitForURL((url) => url.origin === server.url && url.pathname === '/oauth/authorize');
    await fillHostedSignIn(page, { login: 'agent1@demo.test', password: server.demoPassword });
    await page.waitForURL(link);
    await page.getByRole('button', { name: 'Accept invitation' }).click();
    await page.waitForURL(`${ui.url}/northwind/dashboard`);

    const joined = (await nora.ok('GET', agents, { query: { limit: '50' } })).items.find((a) => a.email === 'agent1@demo.test');
    assert.deepEqual([joined?.role_name, joined?.participant_type], ['Agent', 1]);
    await nora.ok('DELETE', `${agents}/${joined.id}`);
  } finally {
    await context.close();
  }
});

// Someone with no account yet: sign-up, the hosted sign-in, the mailed code, and back to the invitation.
test('an invitation opened by someone without an account comes back after sign-up and the code; accepting joins', async () => {
  const email = `invited.${Date.now()}@example.test`;
  const password = 'invited passphrase 1';
  const nora = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  const agents = `/api/organizations/${nora.workspaceId}/agent`;
  const role = (await nora.ok('GET', `/api/roles/${nora.workspaceId}`)).items.find((r) => r.name === 'Agent');
  const sent = await nora.post(agents, { email, role_id: role.id, participant_type: 1 });
  assert.equal(sent.status, 201, JSON.stringify(sent.body));
  const mail = await smtp.waitForMail(email);
  const link = mail.raw.replace(/=\r?\n/g, '').match(/(http:\/\/\S+\/invitations\/accept\?token=[A-Za-z0-9_-]+)/)?.[1];
  assert.ok(link?.startsWith(ui.url), `the mail links to the interface: ${mail.raw}`);
  const codes = () => smtp.mailTo(email).filter((m) => m.raw.includes('Subject: Your verification code\r\n'));

  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(link);
    await page.getByRole('button', { name: 'No account yet? Sign up' }).click();
    await page.waitForURL((url) => url.pathname === '/signup');
    await page.getByLabel('First Name').fill('Ivy');
    await page.getByLabel('Last Name').fill('Invited');
    await page.getByLabel('Username').fill(`ivy${Date.now() % 100000}`);
    await page.getByLabel('Email', { exact: true }).fill(email);
    await page.getByLabel('Password', { exact: true }).fill(password);
    await page.getByLabel('Confirm Password').fill(password);
    await page.getByTestId('country-button').click();
    await page.keyboard.type('United St');
    await page.getByRole('option', { name: 'United States', exact: true }).click();
    await page.getByLabel('Phone Number').fill('2025550143');
    await page.getByRole('button', { name: 'Sign Up' }).click();

    await page.waitForURL((url) => url.origin === server.url && url.pathname === '/oauth/authorize');
    await fillHostedSignIn(page, { login: email, password });
    await page.waitForURL((url) => url.origin === ui.url && url.pathname === '/otp');
    const before = codes().length;
    await page.getByRole('button', { name: 'Send OTP' }).click();
    await waitFor(() => codes().length > before, { what: `a code mailed to ${email}` });
    await page.getByLabel('Digit 1').click();
    await page.keyboard.type(codeIn(codes()[before]));
    await page.getByRole('button', { name: 'Verify' }).click();

    await page.waitForURL(link);
    await page.getByRole('button', { name: 'Accept invitation' }).click();
    await page.waitForURL(`${ui.url}/northwind/dashboard`);
    const joined = (await nora.ok('GET', agents, { query: { limit: '50' } })).items.find((a) => a.email === email);
    assert.deepEqual([joined?.role_name, joined?.participant_type], ['Agent', 1]);
  } finally {
    await context.close();
  }
});
