// Plays Meta's side of the webhook: customer messages and status callbacks as Meta delivers them,
// signed with the app secret (X-Hub-Signature-256). Node built-ins only.
import { createHmac, randomBytes } from 'node:crypto';

export const DEMO_PHONE_NUMBER_ID = '105550000000001';

export function sign(secret, raw) {
  return `sha256=${createHmac('sha256', secret).update(raw).digest('hex')}`;
}

function envelope(phoneNumberId, value) {
  return {
    object: 'whatsapp_business_account',
    entry: [
      {
        id: 'test-waba',
        changes: [
          {
            field: 'messages',
            value: { messaging_product: 'whatsapp', metadata: { display_phone_number: '15550001111', phone_number_id: phoneNumberId }, ...value },
          },
        ],
      },
    ],
  };
}

export function newMessageId() {
  return `wamid.customer-${randomBytes(9).toString('base64url')}`;
}

// A customer's text (or, with `message`, any message object) as one delivery.
export function messageDelivery({ from = '15551230000', name = 'Casey Customer', text = 'Hello', id = newMessageId(), phoneNumberId = DEMO_PHONE_NUMBER_ID, message } = {}) {
  const timestamp = String(Math.floor(Date.now() / 1000));
  const m = message ? { from, id, timestamp, ...message } : { from, id, timestamp, type: 'text', text: { body: text } };
  return envelope(phoneNumberId, { contacts: [{ profile: { name }, wa_id: from }], messages: [m] });
}

export function statusDelivery({ wamid, status, recipient = '15551230000', phoneNumberId = DEMO_PHONE_NUMBER_ID, error, callbackData } = {}) {
  const s = { id: wamid, status, timestamp: String(Math.floor(Date.now() / 1000)), recipient_id: recipient };
  if (callbackData) s.biz_opaque_callback_data = callbackData;
  if (error) s.errors = [{ code: 131026, title: error }];
  return envelope(phoneNumberId, { statuses: [s] });
}

// Posts a delivery; `raw` overrides the body text, `signature` the header (null: none).
export async function deliver(serverUrl, secret, payload, { raw, signature } = {}) {
  const body = raw ?? JSON.stringify(payload);
  const headers = { 'Content-Type': 'application/json' };
  const sig = signature === undefined ? sign(secret, body) : signature;
  if (sig !== null) headers['X-Hub-Signature-256'] = sig;
  const res = await fetch(`${serverUrl}/api/whatsapp/webhook`, { method: 'POST', headers, body });
  const text = await res.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: res.status, body: json ?? text };
}

// What connects a test service to a fake Graph API: the credentials through the environment names
// operators use (never the command line, where process lists show them), the rest as flags.
export function channelConfig({ graphUrl, secret, verifyToken = 'verify-me', accessToken = 'test-access-token', webhookUrl = 'http://127.0.0.1:9/api/whatsapp/webhook', retryBaseMs = 20, retryMaxMs = 200, confirmMs = 60000 }) {
  return {
    flags: [
      '--whatsapp-graph-url', graphUrl,
      '--whatsapp-business-account-id', 'test-waba',
      '--whatsapp-webhook-url', webhookUrl,
      '--whatsapp-retry-base-ms', String(retryBaseMs),
      '--whatsapp-retry-max-ms', String(retryMaxMs),
      '--whatsapp-confirm-ms', String(confirmMs),
    ],
    env: { WHATSAPP_APP_SECRET: secret, WHATSAPP_VERIFY_TOKEN: verifyToken, WHATSAPP_ACCESS_TOKEN: accessToken },
  };
}
