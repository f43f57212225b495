// A real SMTP server on loopback (the npm smtp-server package) that keeps what it receives, for the
// service's mail relay. It can be closed and reopened on the same port to play a relay that is down.
import { SMTPServer } from 'smtp-server';
import { waitFor } from './wait.mjs';

export async function startSmtp({ port = 0 } = {}) {
  const messages = [];
  let server;
  let boundPort = port;
  const open = () =>
    new Promise((resolve, reject) => {
      server = new SMTPServer({
        authOptional: true,
        disabledCommands: ['STARTTLS', 'AUTH'],
        logger: false,
        onData(stream, session, callback) {
          const chunks = [];
          stream.on('data', (c) => chunks.push(c));
          stream.on('end', () => {
            const raw = Buffer.concat(chunks).toString('utf8');
            messages.push({ raw, to: session.envelope.rcptTo.map((r) => r.address), from: session.envelope.mailFrom.address });
            callback();
          });
        },
      });
      server.once('error', reject);
      server.listen(boundPort, '127.0.0.1', () => {
        boundPort = server.server.address().port;
        resolve();
      });
    });
  const close = () => new Promise((resolve) => server.close(resolve));
  await open();
  return {
    messages,
    get port() {
      return boundPort;
    },
    get url() {
      return `smtp://127.0.0.1:${boundPort}`;
    },
    mailTo(address) {
      return messages.filter((m) => m.to.includes(address));
    },
    // The newest message to `address` received after `count` earlier ones.
    async waitForMail(address, { after = 0, timeout = 15000 } = {}) {
      await waitFor(() => this.mailTo(address).length > after, { timeout, what: `mail #${after + 1} to ${address}` });
      return this.mailTo(address)[after];
    },
    down: close,
    up: open,
    stop: close,
  };
}

// The six-digit code in a code mail.
export function codeIn(mail) {
  const m = mail.raw.match(/code[^:\n]*: (\d{6})/);
  if (!m) throw new Error(`no code in mail:\n${mail.raw}`);
  return m[1];
}
