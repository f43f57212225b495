// Custom fields and attributes against the real service: definitions per kind of record, values checked
// against their field's type, ticket lists filtered by stored values, and the attribute administration.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { workspaceClient } from '../lib/tickets.mjs';
import { getJson, startServer } from '../lib/server.mjs';

const field = (name, field_type, extra = {}) => ({ name, label: name.replace(/_/g, ' '), field_type, placeholder: '', is_required: false, options: [], ...extra });

describe('custom fields', () => {
  let server;
  let admin;
  let northwind;
  const defs = {};
  let ticket;
  let contact;

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    const ticketFields = [
      field('seats', 'number'),
      field('due', 'date'),
      field('tier', 'select', { options: [{ label: 'Very High', color: '#ff0000' }, { label: 'Low', color: '#00ff00' }] }),
      field('areas', 'multi_select', { options: ['Billing', 'Login', 'Reports'] }),
      field('vip', 'checkbox'),
      field('notes', 'text'),
      field('site', 'url'),
      field('mail', 'email'),
      field('when', 'datetime'),
      field('channel', 'radio', { options: [{ label: 'Phone' }, { label: 'Mail' }] }),
    ];
    for (const f of ticketFields) {
      defs[f.name] = await admin.ok('POST', '/api/custom-fields', { body: { ...f, entity_type: 'ticket' } });
    }
    ticket = await admin.ok('POST', '/api/tickets', { body: { title: 'Fields', priority: 1 } });
    contact = await admin.ok('POST', '/api/contacts', { body: { type: 0, first_name: 'Valued' } });
  });
  after(() => server?.stop());

  test('the ticket report shows each ticket\'s values by their labels, up to 200 tickets a page', async () => {
    const shown = await admin.ok('POST', '/api/tickets', { body: { title: 'Report values', priority: 2 } });
    await admin.ok('PUT', `/api/custom-field-values/ticket/${shown.id}`, {
      body: [
        { field_definition_id: defs.tier.id, value: 'very_high' },
        { field_definition_id: defs.areas.id, value: 'login,billing' },
        { field_definition_id: defs.notes.id, value: '=cmd|calc' },
      ],
    });
    const report = await admin.ok('GET', '/api/tickets/report', { query: { page: '1', limit: '200', filter_type: 'all' } });
    const row = report.items.find((t) => t.id === shown.id);
    assert.deepEqual(
      row.custom_field_values.map((v) => [v.field_label, v.display_value]).sort(),
      [['areas', 'Login, Billing'], ['notes', '=cmd|calc'], ['tier', 'Very High']],
    );
    assert.equal((await admin.get('/api/tickets/report', { page: '1', limit: '201' })).status, 400);
    // Emptied again, so the value filters below see only their own tickets.
    const cleared = [defs.tier, defs.areas, defs.notes].map((d) => ({ field_definition_id: d.id, value: '' }));
    await admin.ok('PUT', `/api/custom-field-values/ticket/${shown.id}`, { body: cleared });
  });

  test('definitions keep their options with derived values, order and activity', async () => {
    assert.deepEqual(defs.tier.options, [
      { label: 'Very High', value: 'very_high', color: '#ff0000', is_active: true },
      { label: 'Low', value: 'low', color: '#00ff00', is_active: true },
    ]);
    assert.deepEqual(defs.areas.options.map((o) => [o.value, o.color]), [['billing', ''], ['login', ''], ['reports', '']]);
    const all = await admin.ok('GET', '/api/custom-fields', { query: { entity_type: 'ticket' } });
    assert.deepEqual(all.map((d) => d.name), Object.keys(defs));
    await admin.ok('PUT', `/api/custom-fields/${defs.notes.id}/toggle-active`);
    const active = await admin.ok('GET', '/api/custom-fields/active', { query: { entity_type: 'ticket' } });
    assert.ok(!active.some((d) => d.id === defs.notes.id));
    assert.equal(all.find((d) => d.id === defs.notes.id).entry_status, 1);
    await admin.ok('PUT', `/api/custom-fields/${defs.notes.id}/toggle-active`);
    assert.deepEqual(await admin.ok('GET', '/api/custom-fields', { query: { entity_type: 'contact' } }), []);
    assert.equal((await admin.post('/api/custom-fields', { ...field('seats', 'number'), entity_type: 'ticket' })).status, 409);
    assert.equal((await admin.post('/api/custom-fields', { ...field('odd', 'colour'), entity_type: 'ticket' })).status, 400);
    assert.equal((await admin.post('/api/custom-fields', { ...field('empty', 'select'), entity_type: 'ticket' })).status, 400);
    assert.equal((await admin.get('/api/custom-fields', { entity_type: 'planet' })).status, 400);
    assert.deepEqual(await northwind.ok('GET', '/api/custom-fields', { query: { entity_type: 'ticket' } }), []);
  });

  test('values are checked against the field type and the field is named when refused', async () => {
    const put = (values) => admin.call('PUT', `/api/custom-field-values/ticket/${ticket.id}`, { body: values });
    const cases = [
      ['seats', '12', 200, '12'],
      ['seats', ' 3.5 ', 200, '3.5'],
      ['seats', 'twelve', 400],
      ['due', '2026-02-28', 200, '2026-02-28'],
      ['due', '2026-02-30', 400],
      ['due', 'tomorrow', 400],
      ['tier', 'very_high', 200, 'very_high'],
      ['tier', 'medium', 400],
      ['areas', 'reports,billing', 200, 'reports,billing'],
      ['areas', 'billing,billing', 400],
      ['areas', 'billing,games', 400],
      ['vip', 'true', 200, 'true'],
      ['vip', 'yes', 400],
      ['site', 'https://example.test/x', 200, 'https://example.test/x'],
      ['site', 'javascript:alert(1)', 400],
      ['mail', 'a@b.test', 200, 'a@b.test'],
      ['mail', 'nobody', 400],
      ['when', '2026-12-31T09:30', 200, '2026-12-31T09:30'],
      ['when', '2026-12-31 25:00', 400],
      ['channel', 'phone', 200, 'phone'],
      ['channel', 'fax', 400],
      ['notes', 'anything at all', 200, 'anything at all'],
    ];
    for (const [name, value, status, stored] of cases) {
      const res = await put([{ field_definition_id: defs[name].id, value }]);
      assert.equal(res.status, status, `${name} = ${value}: ${JSON.stringify(res.body)}`);
      if (status === 400) assert.match(res.body.message, new RegExp(`\\(${name}\\)`), 'the field is named');
      if (stored !== undefined) {
        const values = await admin.ok('GET', `/api/custom-field-values/ticket/${ticket.id}`);
        assert.equal(values.find((v) => v.field_definition_id === defs[name].id).value, stored);
      }
    }
    const values = await admin.ok('GET', `/api/custom-field-values/ticket/${ticket.id}`);
    assert.equal(values.find((v) => v.field_definition_id === defs.tier.id).display_value, 'Very High');
    assert.equal((await put({ not: 'an array' })).status, 400);
    assert.equal((await put([{ field_definition_id: defs.seats.id, value: { n: 1 } }])).status, 400);
    assert.equal((await admin.call('PUT', `/api/custom-field-values/contact/${ticket.id}`, { body: [] })).status, 404);
  });

  test('a value for a field of another kind of record or another workspace is refused', async () => {
    const contactField = await admin.ok('POST', '/api/custom-fields', { body: { ...field('industry', 'text'), entity_type: 'contact' } });
    const onTicket = await admin.call('PUT', `/api/custom-field-values/ticket/${ticket.id}`, { body: [{ field_definition_id: contactField.id, value: 'x' }] });
    assert.equal(onTicket.status, 400);
    await admin.ok('PUT', `/api/custom-field-values/contact/${contact.id}`, { body: [{ field_definition_id: contactField.id, value: 'Retail' }] });
    assert.deepEqual((await admin.ok('GET', `/api/custom-field-values/contact/${contact.id}`)).map((v) => v.value), ['Retail']);
    assert.equal((await northwind.get(`/api/custom-field-values/contact/${contact.id}`)).status, 404);
    assert.equal((await northwind.call('PUT', `/api/custom-field-values/contact/${contact.id}`, { body: [] })).status, 404);
  });

  test('a field holding values cannot be deleted; an unused one can', async () => {
    const res = await admin.call('DELETE', `/api/custom-fields/${defs.seats.id}`);
    assert.equal(res.status, 409);
    assert.ok((await admin.ok('GET', `/api/custom-field-values/ticket/${ticket.id}`)).some((v) => v.field_definition_id === defs.seats.id));
    const spare = await admin.ok('POST', '/api/custom-fields', { body: { ...field('spare', 'text'), entity_type: 'ticket' } });
    assert.equal((await admin.call('DELETE', `/api/custom-fields/${spare.id}`)).status, 200);
    assert.equal((await admin.call('DELETE', `/api/custom-fields/${spare.id}`)).status, 404);
  });

  test('cf_filters eq and ilike select tickets by their stored values', async () => {
    const other = await admin.ok('POST', '/api/tickets', { body: { title: 'Other fields', priority: 1 } });
    await admin.ok('PUT', `/api/custom-field-values/ticket/${ticket.id}`, { body: [{ field_definition_id: defs.notes.id, value: 'Printer on fire' }, { field_definition_id: defs.tier.id, value: 'low' }] });
    await admin.ok('PUT', `/api/custom-field-values/ticket/${other.id}`, { body: [{ field_definition_id: defs.notes.id, value: 'printer jammed' }, { field_definition_id: defs.tier.id, value: 'very_high' }] });
    const list = async (filters) =>
      (await admin.ok('GET', '/api/tickets', { query: { filter_type: 'all', limit: '100', cf_filters: JSON.stringify(filters) } })).items.map((t) => t.id).sort();
    assert.deepEqual(await list([{ field_definition_id: defs.tier.id, value: 'low', op: 'eq' }]), [ticket.id]);
    assert.deepEqual(await list([{ field_definition_id: defs.notes.id, value: 'PRINTER', op: 'ilike' }]), [ticket.id, other.id].sort());
    assert.deepEqual(await list([{ field_definition_id: defs.notes.id, value: 'printer', op: 'ilike' }, { field_definition_id: defs.tier.id, value: 'very_high' }]), [other.id]);
    assert.deepEqual(await list([{ field_definition_id: defs.notes.id, value: 'printer', op: 'eq' }]), []);
    await admin.ok('PUT', `/api/custom-field-values/ticket/${other.id}`, { body: [{ field_definition_id: defs.tier.id, value: '' }] });
    assert.deepEqual(await list([{ field_definition_id: defs.tier.id, value: 'very_high' }]), [], 'an emptied value no longer matches');
  });
});

describe('attributes', () => {
  let server;
  let admin;
  let northwind;

  before(async () => {
    server = await startServer({ demo: true });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  });
  after(() => server?.stop());

  test('create, list by type, update, and delete; built-in labels stay', async () => {
    const made = await admin.ok('POST', '/api/attribute', { body: { name: ' Warehouse ', description: 'Goods in', attribute_type: 2, entry_type: 1, entry_status: 0 } });
    assert.equal(made.name, 'Warehouse');
    assert.equal(made.attribute_type, 'Address');
    const addresses = await admin.ok('GET', '/api/attribute/type', { query: { type: '2' } });
    assert.equal(addresses[0].id, 'fc66be9d-9756-410a-b012-4b7e7c9d5c44', 'the built-in label comes first');
    assert.ok(addresses.some((a) => a.id === made.id));
    assert.ok(!(await northwind.ok('GET', '/api/attribute/type', { query: { type: '2' } })).some((a) => a.id === made.id));

    const page = await getJson(server.url, `/api/attribute/list?organization_id=${admin.workspaceId}&types=2&types=3&page=1&limit=10`, admin.token);
    assert.ok(page.body.data.items.every((a) => ['Address', 'Tag'].includes(a.attribute_type)));

    await admin.ok('PUT', '/api/attribute', { query: { id: made.id, attribute_type: '2' }, body: { name: 'Depot', description: '', attribute_type: 2, entry_type: 1, entry_status: 1 } });
    assert.equal((await admin.ok('GET', '/api/attribute', { query: { id: made.id, attribute_type: '2' } })).entry_status, 'Inactive');
    assert.ok(!(await admin.ok('GET', '/api/attribute/type', { query: { type: '2' } })).some((a) => a.id === made.id), 'inactive labels are not offered');

    const builtIn = await admin.call('DELETE', '/api/attribute', { query: { id: 'fc66be9d-9756-410a-b012-4b7e7c9d5c44', attribute_type: '2' } });
    assert.equal(builtIn.status, 409);
    assert.equal((await northwind.call('DELETE', '/api/attribute', { query: { id: made.id, attribute_type: '2' } })).status, 404);
    await admin.ok('DELETE', '/api/attribute', { query: { id: made.id, attribute_type: '2' } });
    assert.equal((await admin.get('/api/attribute', { id: made.id })).status, 404);
  });

  test('a label in use cannot be deleted, and a blank name is refused', async () => {
    const label = await admin.ok('POST', '/api/attribute', { body: { name: 'Pager', attribute_type: 1 } });
    await admin.ok('POST', '/api/contacts', { body: { type: 0, first_name: 'Paged', phone_numbers: [{ attribute_id: label.id, number: '+1 555 0199' }] } });
    assert.equal((await admin.call('DELETE', '/api/attribute', { query: { id: label.id } })).status, 409);
    const blank = await admin.post('/api/attribute', { name: '   ', attribute_type: 3 });
    assert.equal(blank.status, 400);
    assert.equal(blank.body.message, 'Name is required');
    assert.equal((await admin.post('/api/attribute', { name: 'x', attribute_type: 9 })).status, 400);
  });
});
