// The workspace logo on the authentication side: only the owner uploads or removes it, only real
// pictures are kept, and the stored workspace record carries the address that serves it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { APP_ID, getJson, signIn, startServer } from '../lib/server.mjs';

const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082', 'hex');

function upload(url, workspaceId, token, bytes, { field = 'file', type = 'image/png' } = {}) {
  const form = new FormData();
  form.append(field, new Blob([bytes], { type }), 'logo.jpg');
  return fetch(`${url}/api/organization/${workspaceId}/logo`, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form });
}

describe('workspace logo', () => {
  let server;
  let owner;
  let agent;
  let demoId;
  before(async () => {
    server = await startServer();
    owner = (await signIn(server.url, { password: server.demoPassword })).access_token;
    agent = (await signIn(server.url, { login: 'agent1@demo.test', password: server.demoPassword })).access_token;
    demoId = (await getJson(server.url, `/api/organization/app/${APP_ID}`, owner)).body.data.find((w) => w.nick_name === 'demo').id;
  });
  after(() => server?.stop());

  test('refusals: not the owner, not a picture, no file part, no token', async () => {
    const cases = [
      { what: 'an agent', token: () => agent, bytes: PNG, status: 403 },
      { what: 'text posing as a picture', token: () => owner, bytes: Buffer.from('<svg onload=alert(1)>'), status: 415 },
      { what: 'another part name', token: () => owner, bytes: PNG, field: 'logo', status: 400 },
      { what: 'no token', token: () => '', bytes: PNG, status: 401 },
    ];
    for (const c of cases) {
      const res = await upload(server.url, demoId, c.token(), c.bytes, { field: c.field });
      assert.equal(res.status, c.status, c.what);
    }
    const res = await upload(server.url, '00000000-0000-0000-0000-000000000001', owner, PNG);
    assert.equal(res.status, 404);
  });

  test('the owner uploads, the record and the address show it, removing clears both', async () => {
    const res = await upload(server.url, demoId, owner, PNG);
    const body = await res.json();
    assert.equal(res.status, 200, JSON.stringify(body));
    assert.equal(body.success, true);
    const url = body.data.logo_url;
    assert.match(url, new RegExp(`/api/organization/${demoId}/logo\\?v=`));
    const picture = await fetch(url);
    assert.equal(picture.status, 200);
    assert.equal(picture.headers.get('content-type'), 'image/png');
    assert.deepEqual(Buffer.from(await picture.arrayBuffer()), PNG);
    const listed = (await getJson(server.url, `/api/organization/app/${APP_ID}`, owner)).body.data.find((w) => w.id === demoId);
    assert.equal(listed.logo_url, url);

    const removed = await fetch(`${server.url}/api/organization/${demoId}/logo`, { method: 'DELETE', headers: { Authorization: `Bearer ${owner}` } });
    assert.equal(removed.status, 200);
    assert.equal((await fetch(url)).status, 404);
    const after = (await getJson(server.url, `/api/organization/app/${APP_ID}`, owner)).body.data.find((w) => w.id === demoId);
    assert.equal(after.logo_url, '');
  });
});
