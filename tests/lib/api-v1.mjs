// The public interface as outside software sees it: tokens made through the admin routes, calls
// with the token in the Authorization header.
export async function mintToken(client, scopes, name = `token ${scopes.length}`) {
  const data = await client.ok('POST', `/api/organizations/${client.workspaceId}/api-tokens`, { body: { name, scopes } });
  return data;
}

export async function v1(url, token, method, path, { body, form, headers = {} } = {}) {
  const init = { method, headers: { ...headers } };
  if (token) init.headers.Authorization = `Bearer ${token}`;
  if (form) init.body = form;
  else if (body !== undefined) {
    init.body = JSON.stringify(body);
    init.headers['Content-Type'] = 'application/json';
  }
  const res = await fetch(url + path, init);
  const text = await res.text();
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = text;
  }
  return { status: res.status, body: parsed, headers: res.headers };
}
