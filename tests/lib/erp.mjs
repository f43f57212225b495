// A fake ERP on loopback: pages of contact records at /api/v1/contacts and /api/v1/books/contacts, and
// switches that make it answer garbage, a failure status or too slowly.
import { createServer } from 'node:http';

export async function startErp({ records = [], books = [], pageSize = 2, token = 'erp-secret' } = {}) {
  const state = { mode: 'ok', requests: [], delayMs: 0 };
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://erp');
    state.requests.push({ path: url.pathname, page: url.searchParams.get('page'), auth: req.headers.authorization });
    if (state.mode === 'slow') await new Promise((r) => setTimeout(r, state.delayMs));
    if (req.headers.authorization !== `Bearer ${token}`) return send(res, 401, '{"error":"unauthorized"}');
    const list = url.pathname === '/api/v1/contacts' ? records : url.pathname === '/api/v1/books/contacts' ? books : null;
    if (!list) return send(res, 404, '{}');
    if (state.mode === 'status') return send(res, 500, '{"error":"down"}');
    const page = Number(url.searchParams.get('page') ?? '1');
    const data = list.slice((page - 1) * pageSize, page * pageSize);
    const next = page * pageSize < list.length ? page + 1 : null;
    // Garbage on the last page: the pages before it read well, so a partial import would show.
    if (state.mode === 'garbage' && next === null) return send(res, 200, '{"data": [{"id": 1, "kind": "customer", "name": ');
    if (state.mode === 'bad-record' && next === null) return send(res, 200, JSON.stringify({ data: [{ id: 'x', kind: 'planet', name: 'Mars' }], next_page: null }));
    send(res, 200, JSON.stringify({ data, next_page: next }));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  return {
    url,
    token,
    state,
    records,
    books,
    stop: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

function send(res, status, body) {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(body);
}
