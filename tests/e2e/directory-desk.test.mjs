// The directory in the real host: a contact with two e-mails and a point picked on the map (tiles from a
// loopback tile server), its page, a ticket opened from it and listed there; an organization with a logo
// that the contact is then associated with.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, DeskEnvironment, withDiagnostics } from '../lib/desk.mjs';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { solidPng, startTiles } from '../lib/tiles.mjs';
import { waitFor } from '../lib/wait.mjs';

const ESCAPE = '\uE00C';

let server;
let tiles;
let env;
let desk;
let admin;
let scratch;
const check = (body) => withDiagnostics(() => env, body);

before(async () => {
  tiles = await startTiles();
  server = await startServer({ flags: ['--map-tile-url', tiles.template] });
  env = await DeskEnvironment.start({ env: { QUELT_AUTH_URL: server.url } });
  desk = await env.startDesk();
  admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  scratch = await mkdtemp(path.join(tmpdir(), 'quelt-directory-'));
  await desk.signInTo(server, { login: 'admin@demo.test' });
});

after(async () => {
  await env?.stop();
  await server?.stop();
  await tiles?.stop();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

const page = () => desk.session;
const find = (xpath) => waitFor(async () => {
  try {
    return await page().findElementByXPath(xpath);
  } catch {
    return false;
  }
}, { what: xpath, timeout: 15000 });
const input = (placeholder, nth = 1) => find(`(//input[@placeholder="${placeholder}"])[${nth}]`);
const button = (text, scope = '') => find(`${scope}//button[normalize-space()="${text}"]`);
const typeInto = async (element, text) => page().type(await element, text);
const shown = (text) => find(`//*[normalize-space(text())="${text}"]`);
const valueOf = (placeholder) => page().execute('return document.querySelector(`input[placeholder="${arguments[0]}"]`).value', [placeholder]);

test('contact with two e-mails and a map point, a ticket from its page, an organization with a logo associated to it', check(async () => {
  await page().navigate(`${APP_ORIGIN}/demo/contacts/new`);
  await shown('Create Contact');
  await typeInto(input('First Name'), 'Noor');
  await typeInto(input('Last Name'), 'Haddad');
  await typeInto(input('Company Name'), 'Haddad Trading');
  await typeInto(input('Email'), 'noor@haddad.test');
  await page().click(await button('Add', '//h4[text()="Emails"]/ancestor::div[contains(@class, "mantine-Card-root")][1]'));
  await typeInto(input('Email', 2), 'noor.home@haddad.test');
  await typeInto(input('Line 1'), '12 Harbour Road');

  await page().click(await button('Map'));
  await find('//*[@data-testid="map-picker"]//img[contains(@class, "leaflet-tile-loaded")]');
  assert.ok(tiles.state.requests.length > 0, 'the tiles came from the configured server');
  await page().click(await find('//*[@data-testid="map-picker"]'));
  const latitude = await waitFor(async () => (await valueOf('Latitude')) || false, { what: 'the picked latitude' });
  const longitude = await valueOf('Longitude');
  assert.match(latitude, /^-?\d+\.\d{6}$/);
  // The picker opens on 20.5937, 78.9629; a click in its middle lands near there.
  assert.ok(Math.abs(Number(latitude) - 20.5937) < 1 && Math.abs(Number(longitude) - 78.9629) < 1, `${latitude}, ${longitude}`);
  await page().pressKeys(ESCAPE);
  await waitFor(async () => !(await page().execute('return !!document.querySelector("[data-testid=map-picker]")')), { what: 'the map to close' });

  await page().click(await button('Save Contact'));
  await waitFor(async () => (await page().url()) === `${APP_ORIGIN}/demo/contacts`, { what: 'the contact list', timeout: 15000 });
  const found = await admin.ok('GET', '/api/contacts/search', { query: { q: 'Noor Haddad', types: '0' } });
  assert.equal(found.items.length, 1);
  const contact = await admin.ok('GET', `/api/contacts/${found.items[0].id}`);
  assert.deepEqual(contact.emails.map((e) => [e.email, e.is_primary]), [['noor@haddad.test', true], ['noor.home@haddad.test', false]]);
  assert.deepEqual([contact.addresses[0].latitude, contact.addresses[0].longitude], [latitude, longitude]);

  await page().navigate(`${APP_ORIGIN}/demo/contacts/view?id=${contact.id}`);
  await shown('No recent tickets found.');
  await page().click(await button('New Ticket'));
  const dialog = '//section[@role="dialog"]';
  await typeInto(find(`${dialog}//label[starts-with(normalize-space(), "Title")]/following::input[1]`), 'Invoice copy needed');
  await page().click(await button('Save Ticket', dialog));
  await page().click(await find('//button[@role="tab"][normalize-space()="Tickets"]'));
  await find('//td[normalize-space()="Invoice copy needed"]');
  assert.match(await page().url(), /tab=tickets/);

  const logo = path.join(scratch, 'brand.png');
  await writeFile(logo, solidPng(600, [51, 102, 204]));
  await page().navigate(`${APP_ORIGIN}/demo/organizations/new`);
  await shown('Create Organization');
  await typeInto(input('Enter organization name'), 'Harbour Logistics');
  await page().type(await find('//input[@type="file"]'), logo);
  await button('Change');
  await page().click(await button('Save Organization'));
  await waitFor(async () => (await page().url()) === `${APP_ORIGIN}/demo/organizations`, { what: 'the organization list', timeout: 15000 });
  const org = (await admin.ok('GET', '/api/contacts/search', { query: { q: 'Harbour Logistics', types: '1' } })).items[0];
  assert.ok(org?.logo_url, 'the logo was stored');
  assert.equal((await fetch(org.logo_url)).headers.get('content-type'), 'image/jpeg', 'the reducer made a JPEG of the PNG');

  await page().navigate(`${APP_ORIGIN}/demo/contacts/view?id=${contact.id}&tab=associated`);
  await page().click(await button('Add New'));
  await typeInto(find(`${dialog}//label[normalize-space()="Contact"]/following::input[1]`), 'Harbour');
  await page().click(await find('//*[@role="option"][contains(., "Harbour Logistics")]'));
  await typeInto(find(`${dialog}//label[normalize-space()="Relationship"]/following::input[1]`), 'Buyer');
  await page().click(await button('Save', dialog));
  await shown('Buyer');
  const links = await admin.ok('GET', `/api/associated-contacts/contact/${org.id}`);
  assert.deepEqual(links.map((l) => [l.contact.id, l.related_name]), [[contact.id, 'Buyer']]);
}));
