// What the sign-in suites expect of the demo data, and the callbacks that must not sign anyone in,
// with the reason the interface gives for each (the same inside the host and in a plain browser).
export const DEMO_ADMIN = 'admin@demo.test';

// The rail of a workspace owner, every gated entry included.
export const OWNER_RAIL = ['Dashboard', 'Tickets', 'Contacts', 'Orgs', 'Reports', 'Settings'];

export const REFUSED_CALLBACKS = [
  { name: 'declined, with a description', query: 'error=access_denied&error_description=The+user+declined+access',
    text: 'Authorization failed: access_denied — The user declined access' },
  { name: 'declined, without a description', query: 'error=access_denied', text: 'Authorization failed: access_denied' },
  { name: 'no state', query: 'code=abc', text: 'Missing code or state on callback URL' },
  { name: 'no code', query: 'state=abc', text: 'Missing code or state on callback URL' },
  { name: 'a state never started here', query: 'code=abc&state=never-started',
    text: 'Login state expired or unknown — please try again' },
];
