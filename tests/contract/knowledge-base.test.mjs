// The knowledge base against the real service: article rules, visibility and product filters, and the
// ranked public search with English and Arabic stems on a fixed fixture.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { mintToken, v1 } from '../lib/api-v1.mjs';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';

const FIXTURE = [
  ['damaged', { question: 'How do I return a damaged order?', answer: 'Send a photo; we mail a return label.', tags: 'returns, shipping', visibility: 'public', product: 'desk' }],
  ['sites', { question: 'Returning a theme bought on your site', answer: 'Themes can be returned within 14 days.', tags: ['themes'], visibility: 'public', product: 'sites' }],
  ['general', { question: 'What is the return policy?', answer: 'Everything can be sent back within 30 days.', tags: 'policy', visibility: 'public', product: 'general' }],
  ['internal', { question: 'Escalating returned orders', answer: 'Internal: approve returns above 500 with a lead.', tags: 'returns', visibility: 'internal', product: 'desk' }],
  ['loose', { question: 'Order returns by post', answer: 'Post returned orders to the warehouse.', tags: 'sites', visibility: 'public' }],
  ['arabic', { question: 'كيف أسترجع الطلب المتضرر؟', answer: 'أرسل صورة للطلب وسنرسل لك ملصق الإرجاع.', tags: 'الإرجاع', visibility: 'public', product: 'general' }],
];

describe('knowledge base', () => {
  let server;
  let admin;
  let agent;
  let token;
  const ids = {};

  before(async () => {
    server = await startServer({ demo: true });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    await admin.ok('PUT', '/api/knowledge-base/products', {
      body: { products: [{ value: 'desk', label: 'Quelt Desk' }, { value: 'sites', label: 'Quelt Sites' }, { value: 'general', label: 'Everything', general: true }] },
    });
    // Clear the demo articles so the ranking fixture stands alone.
    const seeded = await admin.ok('GET', '/api/knowledge-base', { query: { limit: '100' } });
    for (const a of seeded.items) await admin.ok('DELETE', `/api/knowledge-base/${a.id}`);
    for (const [key, body] of FIXTURE) ids[key] = (await admin.ok('POST', '/api/knowledge-base/create', { body })).id;
    token = (await mintToken(admin, ['desk.knowledge.read'])).token;
  });
  after(() => server?.stop());

  const keyOf = (id) => Object.keys(ids).find((k) => ids[k] === id);
  const publicSearch = async (body) => {
    const res = await v1(server.url, token, 'POST', '/api/v1/knowledge-base/search', { body });
    assert.equal(res.status, 200, JSON.stringify(res.body));
    return res.body.data;
  };

  test('public search: stems, ranking and only public articles of the product or general ones', async () => {
    const cases = [
      // "returned orders" meets "return ... order" through the Porter stems; the question counts most.
      [{ query: 'returned orders', product: 'desk' }, ['damaged', 'general']],
      [{ query: 'returned orders' }, ['loose', 'damaged', 'sites', 'general']],
      [{ query: 'returning themes', product: 'sites' }, ['sites', 'general']],
      [{ query: 'escalating' }, []],
      // Arabic: the article and plural suffixes come off ("الطلبات" → "طلب").
      [{ query: 'الطلبات المتضررة', product: 'desk' }, ['arabic']],
      // A general product's article answers customers of every product.
      [{ query: 'استرجع', product: 'sites' }, ['arabic']],
    ];
    for (const [body, expected] of cases) {
      const data = await publicSearch(body);
      assert.deepEqual(data.results.map((r) => keyOf(r.id)), expected, JSON.stringify(body));
      assert.equal(data.count, expected.length);
      const scores = data.results.map((r) => r.similarity);
      assert.deepEqual([...scores].sort((a, b) => b - a), scores, 'best first');
      for (const s of scores) assert.ok(s > 0 && s < 1);
    }
  });

  test('threshold and limit cut the list; bad search bodies are refused', async () => {
    const all = await publicSearch({ query: 'returned orders' });
    const cut = await publicSearch({ query: 'returned orders', threshold: all.results[1].similarity });
    assert.deepEqual(cut.results.map((r) => r.id), all.results.filter((r) => r.similarity >= all.results[1].similarity).map((r) => r.id));
    assert.equal((await publicSearch({ query: 'returned orders', limit: 1 })).results.length, 1);
    for (const body of [{}, { query: '  ' }, { query: 'x', threshold: 2 }, { query: 'x', limit: 0 }]) {
      assert.equal((await v1(server.url, token, 'POST', '/api/v1/knowledge-base/search', { body })).status, 422, JSON.stringify(body));
    }
    // Query syntax is never read as such.
    assert.equal((await publicSearch({ query: '"return" OR NEAR( * -order AND' })).results.length > 0, true);
  });

  test('staff search and the list see internal articles too; filters by visibility and product', async () => {
    const staff = await admin.ok('POST', '/api/knowledge-base/search', { body: { query: 'escalating' } });
    assert.deepEqual(staff.results.map((r) => keyOf(r.id)), ['internal']);
    const list = async (query) => (await admin.ok('GET', '/api/knowledge-base', { query })).items.map((a) => keyOf(a.id)).sort();
    assert.deepEqual(await list({ visibility: 'internal' }), ['internal']);
    assert.deepEqual(await list({ product: 'desk' }), ['damaged', 'internal']);
    assert.deepEqual(await list({ needs_product: 'true' }), ['loose']);
    assert.deepEqual(await list({ q: 'returned' }), ['damaged', 'general', 'internal', 'loose', 'sites']);
    const loose = await admin.ok('GET', `/api/knowledge-base/${ids.loose}`);
    assert.equal(loose.needs_product, true);
    assert.equal(loose.suggested_product, 'sites');
    const page = await admin.call('GET', '/api/knowledge-base', { query: { limit: '2', page: '2' } });
    assert.equal(page.body.data.pagination.total, FIXTURE.length);
    assert.equal(page.body.data.pagination.total_pages, 3);
  });

  test('bad articles are refused with a reason and change nothing', async () => {
    const before = (await admin.ok('GET', '/api/knowledge-base', { query: { limit: '100' } })).pagination.total;
    const bad = [
      [{ question: 'Q', answer: 'A', link: 'javascript:alert(1)' }, /link/],
      [{ question: 'Q', answer: 'A', link: 'https://ok.example/ "onmouseover=' }, /link/],
      [{ question: 'Q', answer: 'x'.repeat(5 * 1024 * 1024) }, /at most/],
      [{ question: ' ', answer: 'A' }, /Question is required/],
      [{ question: 'Q', answer: 'A', visibility: 'everyone' }, /visibility/],
      [{ question: 'Q', answer: 'A', product: 'nope' }, /Unknown product/],
    ];
    for (const [body, reason] of bad) {
      const res = await admin.call('POST', '/api/knowledge-base/create', { body });
      assert.ok([413, 422].includes(res.status), `${res.status} ${JSON.stringify(body).slice(0, 60)}`);
      if (res.status === 422) assert.match(res.body.message, reason);
    }
    assert.equal((await admin.ok('GET', '/api/knowledge-base', { query: { limit: '100' } })).pagination.total, before);
    // Markup is kept as text: the interface renders it without raw HTML.
    const kept = await admin.ok('POST', '/api/knowledge-base/create', { body: { question: 'Script?', answer: '<script>alert(1)</script> **bold**', product: 'desk' } });
    assert.equal(kept.answer, '<script>alert(1)</script> **bold**');
    assert.equal(kept.visibility, 'internal');
    // An update that leaves visibility out keeps it.
    const updated = await admin.ok('PUT', `/api/knowledge-base/${ids.general}`, { body: { question: 'What is the return policy?', answer: 'Within 30 days.' } });
    assert.equal(updated.visibility, 'public');
    assert.equal(updated.product, 'general');
  });

  test('agents read but may not write without the permission; other workspaces see nothing', async () => {
    assert.equal((await agent.call('POST', '/api/knowledge-base/create', { body: { question: 'Q', answer: 'A' } })).status, 403);
    const northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    assert.equal((await northwind.call('GET', `/api/knowledge-base/${ids.damaged}`)).status, 404);
    const theirs = (await mintToken(northwind, ['desk.knowledge.read'])).token;
    const res = await v1(server.url, theirs, 'POST', '/api/v1/knowledge-base/search', { body: { query: 'returned orders' } });
    assert.deepEqual(res.body.data.results, []);
  });
});
