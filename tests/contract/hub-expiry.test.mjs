// A hub socket lives no longer than the token it was opened with; the client renews and resumes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { within } from '../lib/wait.mjs';

describe('hub sockets and token lifetime', () => {
  let server;
  before(async () => {
    server = await startServer({ flags: ['--access-token-ttl', '3'] });
  });
  after(() => server?.stop());

  test('a socket opened with a 3 s token is closed with 4001 once it expires, and a renewed one resumes', async () => {
    const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const opened = Date.now();
    const client = await openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId }));
    await admin.ok('POST', '/api/tickets', { body: { title: 'Before expiry' } });
    await client.waitForFrames(1);
    const { code } = await within(client.closed, 8000, 'the socket to close');
    assert.equal(code, 4001);
    assert.ok(Date.now() - opened >= 2000, 'not closed long before the token expired');
    const last = client.seqs().at(-1);

    const renewed = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    await renewed.ok('POST', '/api/tickets', { body: { title: 'While away' } });
    const resumed = await openHub(hubUrl(server.url, { token: renewed.token, workspaceId: renewed.workspaceId, lastSeq: last }));
    await resumed.waitForFrames(1);
    assert.equal(resumed.frames[0].seq, last + 1);
    resumed.ws.terminate();
  });
});
