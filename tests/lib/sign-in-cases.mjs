// What the sign-in suites expect of the demo data, and the callbacks that must not sign anyone in,
// with the reason the interface gives for each (the same inside the host and in a plain browser).
export const DEMO_ADMIN = 'admin@demo.test';

// The rail of a workspace owner, every gated entry included, once every screen exists. The rail
// shows only the entries whose screen is built, so what it shows is this list with some left out.
export const OWNER_RAIL = ['Dashboard', 'Tickets', 'Contacts', 'Orgs', 'Reports', 'Settings'];

/** True when `entries` is OWNER_RAIL with some entries (never Dashboard) left out, order kept. */
export function isOwnerRail(entries) {
  let at = 0;
  for (const entry of entries) {
    at = OWNER_RAIL.indexOf(entry, at);
    if (at < 0) return false;
    at += 1;
  }
  return entries[0] === 'Dashboard';
}

export const REFUSED_CALLBACKS = [
  { name: 'declined, with a description', query: 'error=access_denied&error_description=The+user+declined+access',
    text: 'Authorization failed: access_denied — The user declined access' },
  { name: 'declined, without a description', query: 'error=access_denied', text: 'Authorization failed: access_denied' },
  { name: 'no state', query: 'code=abc', text: 'Missing code or state on callback URL' },
  { name: 'no code', query: 'state=abc', text: 'Missing code or state on callback URL' },
  { name: 'a state never started here', query: 'code=abc&state=never-started',
    text: 'Login state expired or unknown — please try again' },
];
