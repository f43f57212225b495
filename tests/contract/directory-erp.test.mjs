// ERP imports against a fake ERP over loopback: records land once by their ERP id however many imports
// run at once, and a peer answering garbage, a failure or too slowly changes nothing and says so.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startErp } from '../lib/erp.mjs';
import { allPages, workspaceClient } from '../lib/tickets.mjs';
import { startServer } from '../lib/server.mjs';

const records = [
  { id: 'C-1', kind: 'customer', code: 'QX-1496', name: 'Quartz Mills', email: 'ap@quartz.test', phone: '+49 30 1234567', tax_number: 'DE1', credit_limit: 5000, currency: 'EUR' },
  { id: 'C-2', kind: 'customer', name: 'Rivet & Co', currency: 'ZZZ' },
  { id: 'S-1', kind: 'supplier', name: 'Steel Supply' },
  { id: 'P-1', kind: 'person', first_name: 'Ola', last_name: 'Nordmann', name: 'Ola Nordmann', email: 'ola@quartz.test' },
  { id: 7, kind: 'customer', name: 'Numbered Id' },
];

describe('ERP import', () => {
  let erp;
  let server;
  let admin;

  before(async () => {
    erp = await startErp({ records, books: [{ id: 'B-1', kind: 'customer', name: 'Books Customer' }] });
    server = await startServer({ flags: ['--erp-url', erp.url, '--erp-token', erp.token, '--erp-timeout-ms', '500'] });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(async () => {
    await server?.stop();
    await erp?.stop();
  });

  const directory = async () => (await allPages(admin, '/api/contacts')).filter((c) => c.created_by === 'ERP import');

  test('two imports at once make each record once, and a later import updates it', async () => {
    const answers = await Promise.all([admin.post('/api/erp/sync/contacts', {}), admin.post('/api/erp/sync/contacts', {})]);
    assert.deepEqual(answers.map((a) => a.status), [200, 200]);
    assert.equal(answers.reduce((n, a) => n + a.body.data.created, 0), records.length);
    const made = await directory();
    assert.equal(made.length, records.length);
    const quartz = made.find((c) => c.name === 'Quartz Mills');
    assert.equal(quartz.code, 'QX-1496');
    const full = await admin.ok('GET', `/api/contacts/${quartz.id}`);
    assert.deepEqual([full.type, full.credit_limit, full.currency_id, full.email], [1, 5000, 'EUR', 'ap@quartz.test']);
    const rivet = made.find((c) => c.name === 'Rivet & Co');
    assert.equal((await admin.ok('GET', `/api/contacts/${rivet.id}`)).currency_id, null, 'an unknown currency is left out');
    assert.ok(erp.state.requests.every((r) => r.auth === `Bearer ${erp.token}`));

    records[0].name = 'Quartz Mills GmbH';
    const again = await admin.ok('POST', '/api/erp/sync/contacts', { body: {} });
    assert.deepEqual([again.created, again.updated], [0, records.length]);
    assert.equal((await admin.ok('GET', `/api/contacts/${quartz.id}`)).name, 'Quartz Mills GmbH');
    assert.equal((await directory()).length, records.length);

    const books = await admin.ok('POST', '/api/erp/sync/qx-contacts', { body: {} });
    assert.equal(books.created, 1);
  });

  for (const mode of ['garbage', 'bad-record', 'status', 'slow']) {
    test(`an ERP answering ${mode} changes nothing and reports the failure`, async () => {
      records.push({ id: `NEW-${mode}`, kind: 'customer', name: `Only if ${mode} worked` });
      erp.state.mode = mode;
      erp.state.delayMs = 1500;
      const before = (await directory()).length;
      const res = await admin.post('/api/erp/sync/contacts', {});
      erp.state.mode = 'ok';
      assert.equal(res.status, 502, JSON.stringify(res.body));
      assert.equal(res.body.success, false);
      assert.match(res.body.message, /nothing was imported/);
      assert.equal((await directory()).length, before);
    });
  }

  test('without an ERP configured the imports are refused', async () => {
    const bare = await startServer();
    try {
      const client = await workspaceClient(bare, { login: 'admin@demo.test', nick: 'demo' });
      const res = await client.post('/api/erp/sync/contacts', {});
      assert.equal(res.status, 503);
      assert.match(res.body.message, /No ERP/);
    } finally {
      await bare.stop();
    }
  });
});
