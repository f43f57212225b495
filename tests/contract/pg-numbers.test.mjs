// Two service instances on one PostgreSQL database: ticket numbers stay gapless and unique while both
// create at once, because each number is taken by updating the workspace's counter row in the
// creating transaction (its row lock queues the writers of both instances).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startPostgres } from '../lib/postgres.mjs';
import { startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';

describe('ticket numbers on one PostgreSQL shared by two instances', () => {
  let cluster;
  let database;
  const servers = [];
  const clients = [];

  before(async () => {
    cluster = await startPostgres();
    database = await cluster.freshDatabase();
    const flags = ['--database', database.url];
    // One instance seeds the demo; the second starts on the seeded database.
    servers.push(await startServer({ flags }));
    servers.push(await startServer({ flags, demo: false }));
    servers[1].demoPassword = servers[0].demoPassword;
    for (const server of servers) clients.push(await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' }));
  });
  after(async () => {
    for (const server of servers) await server.stop();
    await database?.drop();
    await cluster?.stop();
  });

  const numberOf = (ticket) => Number(ticket.ticket_number.replace('TKT-', ''));

  test('50 creations spread over both instances take 50 consecutive numbers', async () => {
    const next = (await clients[0].ok('GET', '/api/tickets/next-number')).number;
    const open = (await statusIds(clients[0])).Open;
    const answers = await Promise.all(
      Array.from({ length: 50 }, (_, i) =>
        clients[i % 2].ok('POST', '/api/tickets', { body: { title: `Shared burst ${i}`, priority: 1, ticket_status_id: open } }),
      ),
    );
    assert.deepEqual(answers.map(numberOf).sort((a, b) => a - b), Array.from({ length: 50 }, (_, i) => next + i));
    // Both instances read the same counter afterwards.
    for (const client of clients) assert.equal((await client.ok('GET', '/api/tickets/next-number')).number, next + 50);
  });

  test('a refused creation on either instance takes no number', async () => {
    const next = (await clients[1].ok('GET', '/api/tickets/next-number')).number;
    const refused = await clients[0].post('/api/tickets', { title: 'Bad contact', contact_id: '00000000-0000-4000-a000-000000000000' });
    assert.equal(refused.status, 400);
    const made = await clients[1].ok('POST', '/api/tickets', { body: { title: 'After the refusal' } });
    assert.equal(numberOf(made), next);
  });
});
