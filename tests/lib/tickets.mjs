// A signed-in user's view of one workspace's helpdesk API, for the ticket and dashboard suites.
import { APP_ID, getJson, signIn } from './server.mjs';

export async function workspaceIds(url, token) {
  const res = await getJson(url, `/api/organization/app/${APP_ID}`, token);
  if (res.status !== 200) throw new Error(`workspace list answered ${res.status}`);
  return Object.fromEntries(res.body.data.map((w) => [w.nick_name, w.id]));
}

// Signs `login` in and returns a client bound to the workspace `nick` (or an explicit id).
export async function workspaceClient(server, { login, nick, workspaceId }) {
  const { access_token: token } = await signIn(server.url, { login, password: server.demoPassword });
  const id = workspaceId ?? (await workspaceIds(server.url, token))[nick];
  if (!id) throw new Error(`${login} is not a member of ${nick}`);
  return clientFor(server.url, token, id);
}

export function clientFor(url, token, workspaceId) {
  const call = (method, path, { query = {}, body, raw } = {}) => {
    const params = new URLSearchParams({ organization_id: workspaceId, ...query });
    const init = { method };
    if (raw !== undefined || body !== undefined) {
      init.body = raw ?? JSON.stringify(body);
      init.headers = { 'Content-Type': 'application/json' };
    }
    return getJson(url, `${path}?${params}`, token, init);
  };
  return {
    token,
    workspaceId,
    call,
    withWorkspace: (otherId) => clientFor(url, token, otherId),
    get: (path, query) => call('GET', path, { query }),
    post: (path, body) => call('POST', path, { body }),
    put: (path, body) => call('PUT', path, { body }),
    async ok(method, path, options) {
      const res = await call(method, path, options);
      if (res.status < 200 || res.status > 299 || res.body?.success === false) {
        throw new Error(`${method} ${path} answered ${res.status}: ${JSON.stringify(res.body)}`);
      }
      return res.body.data;
    },
  };
}

export async function statusIds(client) {
  const items = await client.ok('GET', '/api/ticket-status', { query: { limit: '50' } });
  return Object.fromEntries(items.items.map((s) => [s.name, s.id]));
}

// Every ticket of a list, following the pages.
export async function allPages(client, path, query = {}) {
  const out = [];
  for (let page = 1; ; page++) {
    const data = await client.ok('GET', path, { query: { ...query, page: String(page), limit: '100' } });
    out.push(...data.items);
    if (page >= data.pagination.totalPages) return out;
  }
}
