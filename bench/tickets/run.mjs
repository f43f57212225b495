#!/usr/bin/env node
// Ticket list and search on 100,000 tickets in one workspace, through HTTP with wrk, against the
// trivial health route of the same server in the same run; first, the store's own figures and query
// plans from tickets_bench_store, which adds the tickets to the running server's data directory.
// Usage: node bench/tickets/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_TICKETS, default 100000)
import { runStoreBench } from '../lib/store-bench.mjs';

const sorted = { sort_by: 'last_message_at', sort_order: 'desc' };
await runStoreBench({
  suite: 'tickets',
  program: 'tickets_bench_store',
  what: 'tickets',
  count: process.env.BENCH_TICKETS ?? '100000',
  routes: (q) => [
    ['list filter_type=all', q('/api/tickets', { filter_type: 'all', ...sorted })],
    ['list filter_type=open_status', q('/api/tickets', { filter_type: 'open_status', ...sorted })],
    ['list filter_type=open (active)', q('/api/tickets', { filter_type: 'open', ...sorted })],
    ['list filter_type=my_tickets', q('/api/tickets', { filter_type: 'my_tickets', ...sorted })],
    ['list filter_type=unread', q('/api/tickets', { filter_type: 'unread', ...sorted })],
    ['search q=TKT-0420', q('/api/tickets/search', { q: 'TKT-0420', filter_type: 'all' })],
    ['search q=printer (13% match)', q('/api/tickets/search', { q: 'printer', filter_type: 'all' })],
    ['counts (14 kinds)', q('/api/tickets/counts', {})],
    ['dashboard', q('/api/dashboard', {})],
  ],
});
