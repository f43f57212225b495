// A stand-in for the project-tracking app on loopback, speaking the API the service's client uses:
// GET /api/v1/projects, POST /api/v1/projects/{id}/issues, GET /api/v1/issues/{key}, each with the
// bearer token and the X-Desk-Workspace header. Tests finish issues with setIssueStatus(), which
// also delivers the signed webhook when one is configured; `mode` makes it slow or talk garbage.
import { createHmac } from 'node:crypto';
import { createServer } from 'node:http';

export async function startFakeProjects({ token = 'projects-test-token', projects, grantedWorkspaces } = {}) {
  const state = {
    projects: projects ?? [
      { id: 'p-web', key: 'WEB', name: 'Web shop' },
      { id: 'p-app', key: '', name: 'Mobile app' },
    ],
    issues: new Map(),
    requests: [],
    mode: { delayMs: 0, garbage: false },
    webhook: null,
    granted: grantedWorkspaces ?? null,
    counter: 0,
  };

  const send = (res, status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(body));
  };

  const server = createServer(async (req, res) => {
    let raw = '';
    for await (const chunk of req) raw += chunk;
    const url = new URL(req.url, 'http://fake');
    const workspace = req.headers['x-desk-workspace'];
    state.requests.push({ method: req.method, path: url.pathname, workspace, body: raw ? JSON.parse(raw) : undefined });
    if (state.mode.delayMs) await new Promise((r) => setTimeout(r, state.mode.delayMs));
    if (res.destroyed) return;
    if (state.mode.garbage) {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end('{"projects": [<<<not json');
      return;
    }
    if (req.headers.authorization !== `Bearer ${token}`) return send(res, 401, { error: 'bad token' });
    if (state.granted && !state.granted.includes(workspace)) return send(res, 403, { error: 'not granted' });

    if (req.method === 'GET' && url.pathname === '/api/v1/projects') return send(res, 200, { projects: state.projects });
    const create = url.pathname.match(/^\/api\/v1\/projects\/([^/]+)\/issues$/);
    if (req.method === 'POST' && create) {
      const project = state.projects.find((p) => p.id === decodeURIComponent(create[1]));
      if (!project) return send(res, 404, { error: 'no such project' });
      const body = JSON.parse(raw);
      const key = `${project.key || 'APP'}-${++state.counter}`;
      const issue = {
        key, title: body.title, description: body.description, status: 'open', priority: 'high', issue_type: body.type,
        project_name: project.name, project_key: project.key, reporter_name: 'QueltDesk', assignee_name: 'Dana Developer',
        updated_at: new Date().toISOString(), source: body.source,
      };
      state.issues.set(key, issue);
      return send(res, 201, { issue });
    }
    const get = url.pathname.match(/^\/api\/v1\/issues\/([^/]+)$/);
    if (req.method === 'GET' && get) {
      const issue = state.issues.get(decodeURIComponent(get[1]));
      return issue ? send(res, 200, { issue }) : send(res, 404, { error: 'no such issue' });
    }
    send(res, 404, { error: 'unknown route' });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}`;

  return {
    url,
    token,
    state,
    issues: () => [...state.issues.values()],
    setMode: (mode) => Object.assign(state.mode, mode),
    // Webhooks go to `target` signed with `secret`; without a call the service must poll.
    webhookTo(target, secret) {
      state.webhook = { target, secret };
    },
    // Changes an issue as a developer would; resolves with the webhook's answer when one was sent.
    async setIssueStatus(key, status) {
      const issue = state.issues.get(key);
      if (!issue) throw new Error(`no issue ${key}`);
      issue.status = status;
      issue.updated_at = new Date().toISOString();
      if (!state.webhook) return undefined;
      return deliver(state.webhook, { event: 'issue.updated', workspace_id: issue.source.workspace_id, issue });
    },
    stop: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

export function signWebhook(secret, timestamp, body) {
  return `sha256=${createHmac('sha256', secret).update(`${timestamp}.${body}`).digest('hex')}`;
}

export async function deliver({ target, secret }, payload, { timestamp = Math.floor(Date.now() / 1000), signature } = {}) {
  const body = JSON.stringify(payload);
  const headers = { 'Content-Type': 'application/json', 'X-Projects-Timestamp': String(timestamp) };
  if (signature !== null) headers['X-Projects-Signature'] = signature ?? signWebhook(secret, timestamp, body);
  const res = await fetch(target, { method: 'POST', headers, body });
  return { status: res.status, body: await res.json().catch(() => undefined) };
}
