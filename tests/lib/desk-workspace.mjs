// Puts a signed-in workspace into the desktop window without the browser round trip, then opens `path`
// once the ticket hub is connected.
import { APP_ORIGIN } from './desk.mjs';
import { APP_ID, getJson, signIn } from './server.mjs';
import { waitFor } from './wait.mjs';

export async function openWorkspaceWindow(desk, server, { login = 'admin@demo.test', nick = 'demo', path = `/${nick}/dashboard` } = {}) {
  const tokens = await signIn(server.url, { login, password: server.demoPassword });
  const list = await getJson(server.url, `/api/organization/app/${APP_ID}`, tokens.access_token);
  const record = list.body.data.find((w) => w.nick_name === nick);
  await desk.session.execute(`
    const [access, refresh, key, record] = arguments;
    localStorage.clear();
    localStorage.setItem('access_token', access);
    localStorage.setItem('refresh_token', refresh);
    localStorage.setItem(key, JSON.stringify(record));`,
  [tokens.access_token, tokens.refresh_token, `${nick}_organization`, record]);
  await desk.session.navigate(`${APP_ORIGIN}${path}`);
  await waitFor(() => desk.session.execute('return document.documentElement.dataset.ticketHub === "open"'),
    { timeout: 20000, what: 'the ticket hub to connect' });
  return record;
}
