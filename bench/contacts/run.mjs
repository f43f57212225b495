#!/usr/bin/env node
// Contact list and search at 100,000 contacts in one workspace: first the store's own figures and query
// plans from contacts_bench_store (which imports the contacts into the running server's data directory
// through the store's import, as the ERP import does), then the same pages through HTTP with wrk against
// the trivial health route of the same server in the same run.
// Usage: node bench/contacts/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_CONTACTS, default 100000)
import { runStoreBench } from '../lib/store-bench.mjs';

await runStoreBench({
  suite: 'contacts',
  program: 'contacts_bench_store',
  what: 'contacts',
  count: process.env.BENCH_CONTACTS ?? '100000',
  nameWidth: 28,
  routes: (q) => [
    ['list individuals', q('/api/contacts', { types: '0' })],
    ['list organizations', q('/api/contacts', { types: '1' })],
    ['list, page 100', q('/api/contacts', { types: '0', page: '100' })],
    ['search "Noor Haddad"', q('/api/contacts/search', { types: '0', q: 'Noor Haddad' })],
    ['search code BCUS-000428', q('/api/contacts/search', { types: '1', q: 'BCUS-000428' })],
    ['filter "Om"', q('/api/contacts/filter', { types: '0', q: 'Om' })],
  ],
});
