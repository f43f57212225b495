// The contact directory against the real service: the operations, codes under concurrency, entry
// labels and limits, the overview's figures against the records, associations both ways, and workspace
// isolation.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { startServer } from '../lib/server.mjs';

const NO_SUCH_ID = '00000000-0000-4000-8000-000000000000';
const WORK_EMAIL = '37e32dbd-0769-44c6-8a70-818f94c0daa9';
const MOBILE = 'd019d7f3-c5ae-4d85-8ed1-223a6087ffea';
const WORK_ADDRESS = 'fc66be9d-9756-410a-b012-4b7e7c9d5c44';

const person = (extra = {}) => ({
  type: 0,
  title: 'Dr.',
  first_name: 'Lena',
  last_name: 'Moreau',
  company_name: 'Moreau Consulting',
  code: '',
  display_name: '',
  entry_status: 0,
  credit_limit: 2500.5,
  default_discount_percentage: 7.5,
  tax_number: 'FR-123',
  place_of_supply: 'Lyon',
  emails: [
    { attribute_id: WORK_EMAIL, email: 'lena@moreau.test', is_primary: false },
    { attribute_id: WORK_EMAIL, email: 'l.moreau@home.test', is_primary: true, attribute_label: { id: 'x', name: 'Home inbox' } },
  ],
  phone_numbers: [{ attribute_id: MOBILE, country_id: 'FR', number: '+33 6 12 34 56 78', is_primary: true }],
  addresses: [{ attribute_id: WORK_ADDRESS, line1: '3 Rue Mercière', line2: '', city: 'Lyon', region: '', postal_code: '69002', country_id: 'FR', latitude: '45.762300', longitude: '4.834300' }],
  ...extra,
});

describe('contacts', () => {
  let server;
  let admin;
  let northwind;

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  });
  after(() => server?.stop());

  test('the address map takes its tiles from the service\'s setting, asked with a sign-in', async () => {
    const map = await admin.ok('GET', '/api/map/settings');
    assert.deepEqual(map, { tile_url: 'https://tile.openstreetmap.org/{z}/{x}/{y}.png', attribution: '&copy; OpenStreetMap contributors' });
    const anonymous = await fetch(`${server.url}/api/map/settings`);
    assert.equal(anonymous.status, 401);
  });

  test('create, read, update and delete keep every field and entry as given', async () => {
    const made = await admin.ok('POST', '/api/contacts', { body: person() });
    assert.match(made.code, /^CONT-\d{5}$/);
    const got = await admin.ok('GET', `/api/contacts/${made.id}`);
    assert.equal(got.name, 'Lena Moreau');
    assert.equal(got.display_name, 'Lena Moreau');
    assert.equal(got.email, 'l.moreau@home.test', 'the primary e-mail is the record’s e-mail');
    assert.equal(got.credit_limit, 2500.5);
    assert.equal(got.default_discount_percentage, 7.5);
    assert.equal(got.tax_number, 'FR-123');
    assert.deepEqual(got.emails.map((e) => [e.email, e.is_primary, e.attribute_label]), [
      ['lena@moreau.test', false, 'Work'],
      ['l.moreau@home.test', true, 'Home inbox'],
    ]);
    assert.deepEqual(got.emails[0].attribute_value, { id: WORK_EMAIL, name: 'Work' });
    assert.equal(got.phone_numbers[0].number, '+33 6 12 34 56 78');
    assert.equal(got.addresses[0].latitude, '45.762300');

    const edited = { ...got, first_name: 'Léna', emails: got.emails.slice(1), code: 'VIP-1' };
    await admin.ok('PUT', `/api/contacts/${made.id}`, { body: edited });
    const after = await admin.ok('GET', `/api/contacts/${made.id}`);
    assert.equal(after.name, 'Léna Moreau');
    assert.equal(after.code, 'VIP-1');
    assert.equal(after.emails.length, 1);
    assert.equal(after.credit_limit, 2500.5, 'commercial fields are kept as loaded');

    const found = await admin.ok('GET', '/api/contacts/search', { query: { q: 'léna mor', types: '0' } });
    assert.deepEqual(found.items.map((c) => c.id), [made.id]);
    const byPhone = await admin.ok('GET', '/api/contacts/search', { query: { q: '612345', types: '0' } });
    assert.deepEqual(byPhone.items.map((c) => c.id), [made.id]);

    assert.equal((await admin.call('DELETE', `/api/contacts/${made.id}`)).status, 200);
    assert.equal((await admin.get(`/api/contacts/${made.id}`)).status, 404);
    assert.equal((await admin.ok('GET', '/api/contacts/search', { query: { q: 'Moreau' } })).items.length, 0);
  });

  test('concurrent creations take distinct consecutive codes, and the next code follows them', async () => {
    const next = (await admin.ok('GET', '/api/contacts/code', { query: { type: '1' } })).code;
    const first = Number(next.slice(4));
    const answers = await Promise.all(
      Array.from({ length: 30 }, (_, i) => admin.post('/api/contacts', { type: 1, company_name: `Burst Org ${i}`, code: next })),
    );
    assert.deepEqual(answers.map((a) => a.status), Array(30).fill(201));
    const codes = answers.map((a) => Number(a.body.data.code.slice(4))).sort((a, b) => a - b);
    assert.deepEqual(codes, Array.from({ length: 30 }, (_, i) => first + i));
    assert.equal((await admin.ok('GET', '/api/contacts/code', { query: { type: '1' } })).code, `CUS-${String(first + 30).padStart(5, '0')}`);
  });

  test('a plain e-mail and phone become the primary entries', async () => {
    const made = await admin.ok('POST', '/api/contacts', { body: { type: 0, name: 'Inline', display_name: 'Inline Person', email: 'inline@x.test', phone: '+1 555 0101' } });
    const got = await admin.ok('GET', `/api/contacts/${made.id}`);
    assert.deepEqual([got.display_name, got.email, got.phone], ['Inline Person', 'inline@x.test', '+1 555 0101']);
    assert.deepEqual(got.emails.map((e) => [e.email, e.is_primary]), [['inline@x.test', true]]);
    assert.equal((await admin.post('/api/contacts', { type: 0, display_name: 'Bad', email: 'nope' })).status, 400);
  });

  test('a refused creation takes no code', async () => {
    const next = (await admin.ok('GET', '/api/contacts/code', { query: { type: '0' } })).code;
    assert.equal((await admin.post('/api/contacts', person({ emails: [{ attribute_id: MOBILE, email: 'x@y.test' }] }))).status, 400);
    assert.equal((await admin.ok('GET', '/api/contacts/code', { query: { type: '0' } })).code, next);
  });

  test('bad input is refused with the field named, and nothing is stored', async () => {
    const many = Array.from({ length: 200 }, (_, i) => ({ attribute_id: WORK_EMAIL, email: `a${i}@x.test` }));
    const cases = [
      { body: person({ emails: many }), status: 400, message: /emails: at most 50 entries \(200 given\)/ },
      { body: person({ emails: [{ attribute_id: MOBILE, email: 'a@x.test' }] }), status: 400, message: /emails\[0\]\.attribute_id/ },
      { body: person({ emails: [{ email: 'not an address' }] }), status: 400, message: /emails\[0\]\.email/ },
      { body: person({ phone_numbers: [{ number: 'call me' }] }), status: 400, message: /phone_numbers\[0\]\.number/ },
      { body: person({ phone_numbers: [{ number: '+1 555 0100', country_id: 'XX' }] }), status: 400, message: /country_id/ },
      { body: person({ addresses: [{ city: 'Nowhere', latitude: '123' }] }), status: 400, message: /latitude/ },
      { body: person({ credit_limit: 'lots' }), status: 400, message: /credit_limit/ },
      { body: person({ currency_id: 'XYZ' }), status: 400, message: /currency_id/ },
      { body: { type: 0, emails: [] }, status: 400, message: /name/ },
      { body: { type: 1, first_name: 'Only a person' }, status: 400, message: /company_name/ },
      { body: person({ type: 5 }), status: 400, message: /type/ },
    ];
    const before = (await admin.ok('GET', '/api/contacts', { query: { limit: '1' } })).pagination.total;
    for (const c of cases) {
      const res = await admin.post('/api/contacts', c.body);
      assert.equal(res.status, c.status, JSON.stringify(res.body));
      assert.equal(res.body.success, false);
      assert.match(res.body.message, c.message);
    }
    assert.equal((await admin.ok('GET', '/api/contacts', { query: { limit: '1' } })).pagination.total, before);
  });

  test('a code typed by hand is kept, and a taken one is refused', async () => {
    const a = await admin.ok('POST', '/api/contacts', { body: person({ code: 'HAND-7', emails: [] }) });
    assert.equal(a.code, 'HAND-7');
    const res = await admin.post('/api/contacts', person({ code: 'HAND-7', emails: [] }));
    assert.equal(res.status, 409);
  });

  test('the overview’s figures equal the records', async () => {
    const statuses = await statusIds(admin);
    const org = await admin.ok('POST', '/api/contacts', { body: { type: 1, company_name: 'Overview Org' } });
    const contact = await admin.ok('POST', '/api/contacts', { body: person({ emails: [] }) });
    const mk = (title, priority, extra) =>
      admin.ok('POST', `/api/tickets/contact/${contact.id}`, { body: { title, priority, customer_id: org.id, ...extra } });
    await mk('First', 3);
    await mk('Second', 1);
    const third = await mk('Third', 3);
    const closed = Object.entries(statuses).find(([name]) => /closed/i.test(name))[1];
    await admin.ok('PUT', `/api/tickets/${third.id}/status/${closed}`);

    const o = await admin.ok('GET', `/api/contacts/overview/${contact.id}`);
    const tickets = (await admin.ok('GET', `/api/tickets/contact/${contact.id}`, { query: { limit: '100' } })).items;
    assert.equal(o.stats.total_tickets, tickets.length);
    assert.equal(o.stats.total_tickets, 3);
    assert.equal(o.stats.open_tickets, 2);
    assert.equal(o.stats.bugs_raised, tickets.filter((t) => t.priority === 3).length);
    assert.deepEqual(o.recent_tickets.map((t) => t.title), ['Third', 'Second', 'First']);
    assert.equal(o.recent_tickets[0].priority, 'Urgent');
    assert.equal(o.primary_phone, '+33 6 12 34 56 78');
    const forOrg = await admin.ok('GET', `/api/contacts/overview/${org.id}`);
    assert.equal(forOrg.stats.total_tickets, 3);

    const refused = await admin.call('DELETE', `/api/contacts/${contact.id}`);
    assert.equal(refused.status, 409, 'a contact with tickets stays');
    assert.equal((await admin.get(`/api/contacts/${contact.id}`)).status, 200);
  });

  test('associations are seen from both records, renamed, refused across workspaces, and removed', async () => {
    const org = await admin.ok('POST', '/api/contacts', { body: { type: 1, company_name: 'Linked Org' } });
    const contact = await admin.ok('POST', '/api/contacts', { body: person({ emails: [] }) });
    const link = await admin.ok('POST', '/api/associated-contacts', { body: { contact_id: contact.id, associated_id: org.id, related_name: 'Manager' } });
    const fromContact = await admin.ok('GET', `/api/associated-contacts/contact/${contact.id}`);
    const fromOrg = await admin.ok('GET', `/api/associated-contacts/contact/${org.id}`);
    assert.deepEqual(fromContact.map((a) => [a.id, a.contact.id, a.related_name]), [[link.id, org.id, 'Manager']]);
    assert.deepEqual(fromOrg.map((a) => [a.id, a.contact.id, a.contact.display_name]), [[link.id, contact.id, 'Lena Moreau']]);

    assert.equal((await admin.post('/api/associated-contacts', { contact_id: org.id, associated_id: contact.id })).status, 409);
    assert.equal((await admin.post('/api/associated-contacts', { contact_id: org.id, associated_id: org.id })).status, 400);
    const foreign = await northwind.ok('POST', '/api/contacts', { body: { type: 0, first_name: 'Foreign' } });
    const across = await admin.post('/api/associated-contacts', { contact_id: contact.id, associated_id: foreign.id });
    assert.equal(across.status, 400);
    assert.equal((await northwind.get(`/api/associated-contacts/contact/${contact.id}`)).status, 404);
    assert.equal((await northwind.put(`/api/associated-contacts/${link.id}`, { related_name: 'x' })).status, 404);

    await admin.ok('PUT', `/api/associated-contacts/${link.id}`, { body: { id: link.id, related_name: 'Director' } });
    assert.equal((await admin.ok('GET', `/api/associated-contacts/contact/${org.id}`))[0].related_name, 'Director');
    await admin.ok('DELETE', `/api/associated-contacts/${link.id}`);
    assert.deepEqual(await admin.ok('GET', `/api/associated-contacts/contact/${contact.id}`), []);
  });

  test('records of another workspace are not found', async () => {
    const mine = await admin.ok('POST', '/api/contacts', { body: { type: 0, first_name: 'Private' } });
    assert.equal((await northwind.get(`/api/contacts/${mine.id}`)).status, 404);
    assert.equal((await northwind.put(`/api/contacts/${mine.id}`, { first_name: 'Taken' })).status, 404);
    assert.equal((await northwind.call('DELETE', `/api/contacts/${mine.id}`)).status, 404);
    assert.equal((await northwind.get(`/api/contacts/overview/${mine.id}`)).status, 404);
    assert.equal((await northwind.ok('GET', '/api/contacts/search', { query: { q: 'Private' } })).items.length, 0);
    assert.equal((await admin.get(`/api/contacts/${NO_SUCH_ID}`)).status, 404);
    assert.equal((await admin.get('/api/contacts/not-an-id')).status, 400);
  });

  test('countries, phone validation and currencies', async () => {
    const countries = await admin.ok('GET', '/api/country/address_phone_filter');
    const india = countries.find((c) => c.id === 'IN');
    assert.deepEqual([india.phone_number_code, india.phone_digit_count, india.postal_label], ['+91', 10, 'PIN code']);
    const cases = [
      ['IN', '+91 98765 43210', 200, '+91 9876543210'],
      ['IN', '098765 43210', 200, '+91 9876543210'],
      ['IN', '12', 400],
      ['IN', '+44 20 7946 0000', 400],
      ['GB', '020 7946 0000', 200, '+44 2079460000'],
      ['IN', 'call me', 400],
      ['XX', '123456', 400],
    ];
    for (const [country_id, phone_number, status, formatted] of cases) {
      const res = await admin.call('GET', '/api/country/validate_phone', { query: { country_id, phone_number } });
      assert.equal(res.status, status, `${country_id} ${phone_number}`);
      if (formatted) assert.equal(res.body.data.formatted_number, formatted);
    }
    const currencies = await admin.ok('GET', '/api/currency/filter');
    assert.ok(currencies.some((c) => c.id === 'EUR' && c.symbol === '€'));
  });

  test('logos: images are stored and served by signed address; anything else is refused', async () => {
    const org = await admin.ok('POST', '/api/contacts', { body: { type: 1, company_name: 'Logo Org' } });
    const png = Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005000201a6b6e5a10000000049454e44ae426082', 'hex');
    const upload = (bytes, type = 'image/png', name = 'logo') => {
      const form = new FormData();
      form.append(name, new Blob([bytes], { type }), 'logo.jpg');
      return fetch(`${server.url}/api/contacts/${org.id}/logo?organization_id=${admin.workspaceId}`, { method: 'POST', headers: { Authorization: `Bearer ${admin.token}` }, body: form });
    };
    const refused = [
      [Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>'), 'image/svg+xml', 415],
      [Buffer.from('just text'), 'image/png', 415],
      [Buffer.alloc(2 << 20, 0xff), 'image/jpeg', 413],
      [Buffer.alloc(50 << 20, 0), 'image/png', 413],
    ];
    for (const [bytes, type, status] of refused) {
      const res = await upload(bytes, type);
      assert.equal(res.status, status, type);
      assert.equal((await res.json().catch(() => ({ success: false }))).success, false);
    }
    assert.equal((await upload(png, 'image/png', 'picture')).status, 400);
    assert.equal((await admin.ok('GET', `/api/contacts/${org.id}`)).logo_url, '', 'a refused logo leaves none');

    const res = await upload(png);
    assert.equal(res.status, 200);
    const { logo_url } = (await res.json()).data;
    const fetched = await fetch(logo_url);
    assert.equal(fetched.status, 200);
    assert.equal(fetched.headers.get('content-type'), 'image/png');
    assert.deepEqual(Buffer.from(await fetched.arrayBuffer()), png);
    const listed = (await admin.ok('GET', '/api/contacts/search', { query: { q: 'Logo Org', types: '1' } })).items[0];
    assert.equal(new URL(listed.logo_url).pathname, new URL(logo_url).pathname);
    const forged = new URL(logo_url);
    forged.searchParams.set('expires', String(Number(forged.searchParams.get('expires')) + 86400));
    assert.notEqual((await fetch(forged)).status, 200, 'a changed expiry breaks the signature');

    await admin.ok('DELETE', `/api/contacts/${org.id}/logo`);
    assert.equal((await admin.ok('GET', `/api/contacts/${org.id}`)).logo_url, '');
    assert.equal((await fetch(logo_url)).status, 404, 'the removed file is gone');
  });

  test('lists and searches page through one kind of record', async () => {
    const orgs = await admin.ok('GET', '/api/contacts/filter', { query: { types: '1', page: '1', limit: '5' } });
    assert.ok(orgs.items.every((c) => c.type === 1));
    const demo = await admin.ok('GET', '/api/contacts/search', { query: { q: 'acme', types: '1' } });
    assert.deepEqual(demo.items.map((c) => c.name), ['Acme Logistics']);
    const short = await admin.ok('GET', '/api/contacts/search', { query: { q: 'Ac', types: '1' } });
    assert.ok(short.items.some((c) => c.name === 'Acme Logistics'));
    const member = (await admin.ok('GET', '/api/associated-contacts/contact/' + demo.items[0].id)).map((a) => a.related_name);
    assert.ok(member.length > 0 && member.every((r) => r === 'Employee'), 'demo people are associated with their company');
  });

  // The list's totals are kept alongside the records, not counted: every write must keep them true.
  test('list totals follow creations, type changes and deletions, per kind', async () => {
    const totals = async () => {
      const of = async (query) => (await admin.ok('GET', '/api/contacts', { query: { ...query, limit: '1' } })).pagination.total;
      return { people: await of({ types: '0' }), orgs: await of({ types: '1' }), suppliers: await of({ types: '2' }), all: await of({}) };
    };
    const counted = async () => {
      const all = [];
      for (let page = 1; ; page++) {
        const got = await admin.ok('GET', '/api/contacts', { query: { page: String(page), limit: '100' } });
        all.push(...got.items);
        if (got.items.length < 100) break;
      }
      const n = (t) => all.filter((c) => c.type === t).length;
      return { people: n(0), orgs: n(1), suppliers: n(2), all: all.length };
    };
    const start = await totals();
    assert.deepEqual(start, await counted());
    const a = await admin.ok('POST', '/api/contacts', { body: person({ name: 'Count Me' }) });
    const b = await admin.ok('POST', '/api/contacts', { body: { type: 1, name: 'Counted Ltd', company_name: 'Counted Ltd' } });
    assert.deepEqual(await totals(), { ...start, people: start.people + 1, orgs: start.orgs + 1, all: start.all + 2 });
    await admin.ok('DELETE', `/api/contacts/${a.id}`);
    await admin.ok('DELETE', `/api/contacts/${b.id}`);
    assert.deepEqual(await totals(), start);
    assert.deepEqual(await totals(), await counted());
  });
});
