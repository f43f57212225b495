// The directory in a plain browser against the real service: a contact with two e-mails and typed
// coordinates, its page, a ticket opened from it and listed on it; an organization with a logo that the
// contact is then associated with.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { signInThroughPages, startBrowserWorld } from '../lib/browser.mjs';
import { getJson } from '../lib/server.mjs';
import { startTiles } from '../lib/tiles.mjs';

let world;
let ui;
let server;
let browser;
let tiles;

before(async () => {
  // The tile server is down here: the picker has to say so and leave the typed coordinates in place.
  tiles = await startTiles();
  tiles.state.down = true;
  world = await startBrowserWorld({ flags: ['--map-tile-url', tiles.template] });
  ({ ui, server, browser } = world);
});

after(async () => {
  await world?.stop();
  await tiles?.stop();
});

// A 600 × 600 PNG drawn by the page itself, so the reducer has something to shrink.
async function pngFile(page) {
  const bytes = await page.evaluate(async () => {
    const c = new OffscreenCanvas(600, 600);
    const g = c.getContext('2d');
    g.fillStyle = '#3366cc';
    g.fillRect(0, 0, 600, 600);
    const blob = await c.convertToBlob({ type: 'image/png' });
    return Array.from(new Uint8Array(await blob.arrayBuffer()));
  });
  return { name: 'brand.png', mimeType: 'image/png', buffer: Buffer.from(bytes) };
}

test('create a contact, open a ticket from its page, then an organization with a logo to associate it with', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login: 'admin@demo.test', password: server.demoPassword });
    await page.waitForURL(`${ui.url}/demo/dashboard`);
    const token = await page.evaluate(() => localStorage.getItem('access_token'));
    const demo = JSON.parse(await page.evaluate(() => localStorage.getItem('demo_organization')));
    const api = async (path) => (await getJson(server.url, `${path}${path.includes('?') ? '&' : '?'}organization_id=${demo.id}`, token)).body.data;

    await page.goto(`${ui.url}/demo/contacts/new`);
    await page.getByRole('heading', { name: 'Create Contact' }).waitFor();
    await page.getByRole('textbox', { name: 'Code' }).and(page.locator('[readonly]')).waitFor();
    await page.getByRole('textbox', { name: 'First Name' }).fill('Noor');
    await page.getByRole('textbox', { name: 'Last Name' }).fill('Haddad');
    await page.getByRole('textbox', { name: 'Company Name' }).fill('Haddad Trading');
    const emails = page.getByRole('textbox', { name: 'Email' });
    await emails.first().fill('noor@haddad.test');
    await page.getByText('Add multiple emails, choose a primary one').locator('xpath=../..').getByRole('button', { name: 'Add' }).click();
    await emails.nth(1).fill('noor.home@haddad.test');
    await page.getByRole('textbox', { name: 'Line 1' }).fill('12 Harbour Road');
    await page.getByRole('textbox', { name: 'Latitude' }).fill('25.276987');
    await page.getByRole('textbox', { name: 'Longitude' }).fill('55.296249');
    await page.getByRole('button', { name: 'Map' }).click();
    await page.getByTestId('map-unavailable').waitFor();
    assert.ok(tiles.state.requests.length > 0, 'the picker asked the configured tile server');
    await page.getByText('Selected: 25.276987, 55.296249').waitFor();
    await page.keyboard.press('Escape');
    await page.getByTestId('map-picker').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Save Contact' }).click();
    await page.waitForURL(`${ui.url}/demo/contacts`);

    const found = await api('/api/contacts/search?q=Noor%20Haddad&types=0');
    assert.equal(found.items.length, 1);
    const contact = await api(`/api/contacts/${found.items[0].id}`);
    assert.deepEqual(contact.emails.map((e) => [e.email, e.is_primary]), [['noor@haddad.test', true], ['noor.home@haddad.test', false]]);
    assert.deepEqual([contact.addresses[0].latitude, contact.addresses[0].longitude], ['25.276987', '55.296249']);

    await page.getByRole('textbox', { name: 'Search contacts...' }).fill('Noor');
    await page.waitForURL(/q=Noor/);
    await page.getByRole('link', { name: 'Noor Haddad' }).click();
    await page.waitForURL(/\/demo\/contacts\/view\?id=/);
    await page.getByRole('heading', { name: 'Noor Haddad' }).waitFor();
    await page.getByText('No recent tickets found.').waitFor();

    await page.getByRole('button', { name: 'New Ticket' }).click();
    const dialog = page.getByRole('dialog', { name: 'Create New Ticket' });
    await dialog.getByRole('textbox', { name: 'Title' }).fill('Invoice copy needed');
    await dialog.getByRole('button', { name: 'Save Ticket' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await page.getByRole('tab', { name: 'Tickets' }).click();
    await page.waitForURL(/tab=tickets/);
    await page.getByRole('cell', { name: 'Invoice copy needed' }).waitFor();

    await page.goto(`${ui.url}/demo/organizations/new`);
    await page.getByRole('heading', { name: 'Create Organization' }).waitFor();
    await page.getByRole('textbox', { name: 'Name' }).fill('Harbour Logistics');
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Upload' }).click();
    await (await chooser).setFiles(await pngFile(page));
    await page.getByRole('button', { name: 'Change' }).waitFor();
    await page.getByRole('button', { name: 'Save Organization' }).click();
    await page.waitForURL(`${ui.url}/demo/organizations`);
    const org = (await api('/api/contacts/search?q=Harbour%20Logistics&types=1')).items[0];
    assert.ok(org.logo_url, 'the logo was stored');
    const logo = await fetch(org.logo_url);
    assert.equal(logo.headers.get('content-type'), 'image/jpeg', 'the reducer turned the PNG into a JPEG');

    await page.goto(`${ui.url}/demo/contacts/view?id=${contact.id}&tab=associated`);
    await page.getByRole('button', { name: 'Add New' }).click();
    const link = page.getByRole('dialog', { name: 'Add Associated Contact' });
    await link.getByLabel('Contact').fill('Harbour');
    await page.getByRole('option', { name: /Harbour Logistics/ }).click();
    await link.getByRole('textbox', { name: 'Relationship' }).fill('Buyer');
    await link.getByRole('button', { name: 'Save' }).click();
    await page.getByText('Buyer', { exact: true }).waitFor();
    const links = await api(`/api/associated-contacts/contact/${org.id}`);
    assert.deepEqual(links.map((l) => [l.contact.id, l.related_name]), [[contact.id, 'Buyer']]);
    assert.deepEqual(errors, []);
  } catch (err) {
    await page.screenshot({ path: '/tmp/directory-failure.png' }).catch(() => {});
    throw err;
  } finally {
    await context.close();
  }
});

// The search palette's contact and customer lookups against the records the first test made.
test('the search palette finds contacts and customers and opens their pages', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await signInThroughPages(page, { uiUrl: ui.url, serverUrl: server.url, login: 'admin@demo.test', password: server.demoPassword });
    await page.waitForURL(`${ui.url}/demo/dashboard`);
    const palette = page.getByRole('dialog', { name: 'Search' });
    const look = async (text) => {
      await page.getByRole('button', { name: 'Search…' }).click();
      await palette.getByRole('combobox').fill(text);
    };
    await look('Haddad');
    const contacts = palette.getByRole('group', { name: 'Contacts' });
    await contacts.getByText('Noor Haddad').waitFor();
    await page.keyboard.press('Escape');

    await look('Harbour');
    const customers = palette.getByRole('group', { name: 'Customers' });
    await customers.getByText('Harbour Logistics').waitFor();
    assert.equal(await palette.getByRole('group', { name: 'Contacts' }).count(), 0, 'an organization is listed once, as a customer');
    await customers.getByText('Harbour Logistics').click();
    await page.waitForURL(/\/demo\/organizations\/view\?id=/);
    await page.getByRole('heading', { name: 'Harbour Logistics' }).waitFor();
  } catch (err) {
    await page.screenshot({ path: '/tmp/directory-palette-failure.png' }).catch(() => {});
    throw err;
  } finally {
    await context.close();
  }
});
