// The PostgreSQL schema is the SQLite one in PostgreSQL's terms: the same migrations, tables,
// columns, indexes and rules, and the rules (tally cells, search documents, unread places,
// conversation sizes, the reply queue) give the same rows for the same writes.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startPostgres } from '../lib/postgres.mjs';

const run = promisify(execFile);
const STORAGE = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'server', 'src', 'storage');
const SQLITE_DIR = join(STORAGE, 'sqlite', 'migrations');
const PG_DIR = join(STORAGE, 'postgres', 'migrations');

async function migrationFiles(dir) {
  return (await readdir(dir)).filter((f) => f.endsWith('.sql')).sort();
}

// Both databases behind one small interface: exec(sql) for writes, rows(query) as plain objects.
class SqliteFile {
  constructor(path) {
    this.path = path;
  }
  async exec(sql) {
    await this.#sqlite(sql);
  }
  async rows(query) {
    const out = await this.#sqlite(query, ['-json']);
    return out.trim() ? JSON.parse(out) : [];
  }
  async #sqlite(sql, flags = []) {
    const child = run('sqlite3', ['-bail', ...flags, this.path], { timeout: 60000 });
    child.child.stdin.end(`PRAGMA foreign_keys = ON;\n${sql}\n`);
    return (await child).stdout;
  }
}

class PostgresDatabase {
  constructor(cluster, name) {
    this.cluster = cluster;
    this.name = name;
  }
  async exec(sql) {
    await this.cluster.sql(sql, this.name);
  }
  async rows(query) {
    const lines = await this.cluster.sql(`SELECT COALESCE(json_agg(q), '[]') FROM (${query}) q`, this.name);
    return JSON.parse(lines.join('\n'));
  }
}

// Every migration in order, each in its own transaction as the service applies them.
async function applyAll(db, dir) {
  const files = await migrationFiles(dir);
  const sql = await Promise.all(files.map((file) => readFile(join(dir, file), 'utf8')));
  await db.exec(sql.map((s) => `BEGIN;\n${s}\nCOMMIT;`).join('\n'));
}

const SQLITE_TYPES = { INTEGER: ['bigint', 'integer'], TEXT: ['text'], REAL: ['double precision'] };

describe('PostgreSQL schema', () => {
  let cluster;
  let dir;
  const fresh = async (label) => {
    const sqlite = new SqliteFile(join(dir, `${label}.db`));
    const pg = await cluster.createDatabase({ prefix: `schema_${label}` });
    const postgres = new PostgresDatabase(cluster, pg.name);
    try {
      await Promise.all([applyAll(sqlite, SQLITE_DIR), applyAll(postgres, PG_DIR)]);
    } catch (error) {
      await pg.drop();
      throw error;
    }
    return { sqlite, postgres, drop: pg.drop };
  };

  before(async () => {
    cluster = await startPostgres();
    dir = await mkdtemp(join(tmpdir(), 'quelt-schema-'));
  });
  after(async () => {
    await cluster?.stop();
    if (dir) await rm(dir, { recursive: true, force: true });
  });

  test('every migration, table, column, index and trigger has its PostgreSQL counterpart', async () => {
    assert.deepEqual(await migrationFiles(PG_DIR), await migrationFiles(SQLITE_DIR), 'the same numbered migrations');
    const { sqlite, postgres, drop } = await fresh('parity');
    try {
      const master = await sqlite.rows("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
      const virtual = master.filter((m) => m.type === 'table' && /^CREATE VIRTUAL TABLE/i.test(m.sql));
      // Full-text shadow tables (x_data, x_idx, ...) belong to their virtual table.
      const shadow = (name) => virtual.some((v) => name.startsWith(`${v.name}_`) && name !== `${v.name}_docs`);
      const tables = master.filter((m) => m.type === 'table' && !virtual.includes(m) && !shadow(m.name));
      const pgColumns = await postgres.rows(
        "SELECT table_name, column_name, collation_name, " +
          "CASE WHEN data_type = 'USER-DEFINED' THEN udt_name ELSE data_type END AS type " +
          "FROM information_schema.columns WHERE table_schema = 'public'",
      );
      const problems = [];
      const columns = await sqlite.rows(
        "SELECT m.name AS t, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table'",
      );
      assert.ok(tables.length > 50 && columns.length > 400, `${tables.length} tables, ${columns.length} columns`);
      for (const c of columns.filter((c) => tables.some((t) => t.name === c.t))) {
        const pg = pgColumns.find((p) => p.table_name === c.t && p.column_name === c.name);
        if (!pg) problems.push(`${c.t}.${c.name} is missing`);
        else if (!SQLITE_TYPES[c.type]?.includes(pg.type)) problems.push(`${c.t}.${c.name}: ${c.type} became ${pg.type}`);
      }
      // Columns that compare regardless of case keep doing so.
      for (const t of tables) {
        for (const [, name] of t.sql.matchAll(/(\w+) TEXT[^,]*COLLATE NOCASE/gi)) {
          const pg = pgColumns.find((p) => p.table_name === t.name && p.column_name === name);
          if (pg && pg.collation_name !== 'nocase') problems.push(`${t.name}.${name} lost its case-insensitive collation`);
        }
      }
      // A full-text table over a content table is served by that table's own index; the others are
      // tables of the same columns, keyed by rowid.
      for (const v of virtual.filter((v) => !/content\s*=/i.test(v.sql))) {
        const columns = v.sql.match(/fts5\((.*)\)/is)[1].split(',').map((s) => s.trim()).filter((s) => !s.includes('='));
        for (const c of ['rowid', ...columns]) {
          if (!pgColumns.some((p) => p.table_name === v.name && p.column_name === c)) problems.push(`${v.name}.${c} is missing`);
        }
      }
      const pgIndexes = (await postgres.rows("SELECT indexname FROM pg_indexes WHERE schemaname = 'public'")).map((r) => r.indexname);
      for (const i of master.filter((m) => m.type === 'index' && m.sql)) {
        if (!pgIndexes.includes(i.name)) problems.push(`index ${i.name} is missing`);
      }
      const pgTriggers = (await postgres.rows('SELECT tgname FROM pg_trigger WHERE NOT tgisinternal')).map((r) => r.tgname);
      const feedsVirtual = (sql) => virtual.some((v) => new RegExp(`INSERT INTO ${v.name}\\b`, 'i').test(sql));
      for (const t of master.filter((m) => m.type === 'trigger' && !feedsVirtual(m.sql))) {
        if (!pgTriggers.includes(t.name)) problems.push(`trigger ${t.name} is missing`);
      }
      assert.deepEqual(problems, []);
    } finally {
      await drop();
    }
  });
  // One workspace with two agents, three statuses and three tickets; each step below is written in SQL
  // both databases accept, and after each one the rows the rules keep must be the same.
  const SEED = `
    INSERT INTO users (id, email, username, password_hash, created_at) VALUES
      ('u1', 'a@x.test', 'a', 'h', 1), ('u2', 'b@x.test', 'b', 'h', 1);
    INSERT INTO workspaces (id, nick_name, name, app_id, owner_user_id, created_at) VALUES ('w1', 'w1', 'W', 'app', 'u1', 1);
    INSERT INTO memberships (workspace_id, user_id, created_at) VALUES ('w1', 'u1', 1), ('w1', 'u2', 1);
    INSERT INTO ticket_statuses (id, workspace_id, name, order_number, system_status, created_at) VALUES
      ('s_new', 'w1', 'New', 1, 0, 1), ('s_open', 'w1', 'Open', 2, 1, 1), ('s_done', 'w1', 'Done', 3, 3, 1);
    INSERT INTO tickets (id, workspace_id, number, ticket_number, title, priority, status_id, system_status,
                         assigned_agent_id, created_at, updated_at, activity_at) VALUES
      ('t1', 'w1', 1, 'TKT-00001', 'Printer jams on tray two', 2, 's_new', 0, NULL, 10, 10, 10),
      ('t2', 'w1', 2, 'TKT-00002', 'École: réseau en panne', 1, 's_open', 1, 'u1', 11, 11, 11),
      ('t3', 'w1', 3, 'TKT-00003', 'VPN drops at 50% load', 3, 's_open', 1, 'u2', 12, 12, 12);
    INSERT INTO whatsapp_conversations (ticket_id, workspace_id, phone_number_id, mobile, created_at)
      VALUES ('t2', 'w1', 'pn1', '+15550100', 11);
    INSERT INTO ticket_messages (id, ticket_id, sender_user_id, sender_name, content, is_internal, created_at, seq, type) VALUES
      ('m1', 't1', 'u1', 'A', 'Have you tried the PRINTER driver?', 0, 20, 1, 1),
      ('m2', 't1', NULL, 'C', 'Still jammed', 0, 21, 2, 1),
      ('m3', 't3', 'u2', 'B', 'note: call the ISP', 1, 22, 1, 1),
      ('m4', 't2', 'u1', 'A', 'On y travaille', 0, 23, 1, 1),
      ('m5', 't2', 'u1', 'A', 'internal: escalate', 1, 24, 2, 1),
      ('m6', 't2', 'u1', 'A', 'Status changed', 0, 25, 3, 5),
      ('m7', 't2', NULL, 'Customer', 'Merci', 0, 26, 4, 1);
    INSERT INTO ticket_unread (user_id, ticket_id, unread_count) VALUES ('u2', 't1', 2), ('u2', 't2', 1);`;

  const STEPS = [
    ['seed', SEED],
    ['reassign and re-prioritise', "UPDATE tickets SET assigned_agent_id = 'u2', priority = 3 WHERE id = 't1'"],
    ['unassign', "UPDATE tickets SET assigned_agent_id = NULL WHERE id = 't2'"],
    ['a status changes category', "UPDATE ticket_statuses SET system_status = 2 WHERE id = 's_open'"],
    ['a ticket moves status', "UPDATE tickets SET status_id = 's_done', system_status = 3 WHERE id = 't1'"],
    ['a title changes', "UPDATE tickets SET title = 'Printer fixed' WHERE id = 't1'"],
    ['a message is edited', "UPDATE ticket_messages SET content = 'Still jammed at tray 3' WHERE id = 'm2'"],
    ['activity moves', "UPDATE tickets SET activity_at = 99 WHERE id = 't2'"],
    ['a message is removed', "DELETE FROM ticket_messages WHERE id = 'm1'"],
    ['a ticket is removed', "DELETE FROM tickets WHERE id = 't3'"],
  ];

  const KEPT = {
    cells: 'SELECT workspace_id, system_status, priority, agent_id, n FROM ticket_tally_cells ORDER BY 1, 2, 3, 4',
    categories: 'SELECT id, system_status FROM tickets ORDER BY id',
    documents: "SELECT ticket_id, message_id, body FROM ticket_search_docs ORDER BY ticket_id, COALESCE(message_id, '')",
    unread: 'SELECT user_id, ticket_id, unread_count, workspace_id, activity_at, number FROM ticket_unread ORDER BY 1, 2',
    sizes: 'SELECT ticket_id, messages FROM conversation_sizes ORDER BY 1',
    replies: 'SELECT ticket_id, message_id, body, next_attempt_at, state FROM whatsapp_outbox ORDER BY message_id',
  };

  test('the kept rows are the same after every write', async () => {
    const { sqlite, postgres, drop } = await fresh('rules');
    try {
      for (const [step, sql] of STEPS) {
        await sqlite.exec(sql);
        await postgres.exec(sql);
        for (const [what, query] of Object.entries(KEPT)) {
          assert.deepEqual(await postgres.rows(query), await sqlite.rows(query), `${what} after "${step}"`);
        }
      }
      // The rules did something: a reply was queued for the public agent message only.
      assert.deepEqual((await postgres.rows(KEPT.replies)).map((r) => r.message_id), ['m4']);
    } finally {
      await drop();
    }
  });

  // How each store finds a text: SQLite's trigram index takes a quoted phrase, PostgreSQL's a LIKE
  // pattern (case-insensitive, trigram-indexed); texts under three characters find nothing in either.
  test('text search finds the same tickets for the same text', async () => {
    const { sqlite, postgres, drop } = await fresh('search');
    try {
      await sqlite.exec(SEED);
      await postgres.exec(SEED);
      const quote = (s) => `'${s.replaceAll("'", "''")}'`;
      const phrase = (s) => quote(`"${s.replaceAll('"', '""')}"`);
      const found = {};
      const pattern = (s) => quote(`%${s.replace(/[\\%_]/g, (c) => `\\${c}`)}%`);
      for (const text of ['printer', 'PRINTER', 'jam', 'école', 'ÉCOLE', 'tkt-00002', '50%', '50% load', 'tray two', 'zzz', 'pr']) {
        const lite = await sqlite.rows(
          'SELECT DISTINCT d.ticket_id FROM ticket_search s JOIN ticket_search_docs d ON d.id = s.rowid ' +
            `WHERE ticket_search MATCH ${phrase(text)} ORDER BY 1`,
        );
        const pg = await postgres.rows(
          `SELECT DISTINCT ticket_id FROM ticket_search_docs WHERE ${[...text].length < 3 ? 'false AND ' : ''}` +
            `body ILIKE ${pattern(text)} ORDER BY 1`,
        );
        assert.deepEqual(pg, lite, `search for ${JSON.stringify(text)}`);
        found[text] = pg.map((r) => r.ticket_id);
      }
      assert.deepEqual([found.PRINTER, found['ÉCOLE'], found['50%'], found.pr], [['t1'], ['t2'], ['t3'], []]);
    } finally {
      await drop();
    }
  });
  // Expressions the stores share between the two databases: the same text answer from each.
  test('shared expressions mean the same in both', async () => {
    const { sqlite, postgres, drop } = await fresh('expressions');
    try {
      const cases = [
        ['SUM over conditions', 'SELECT SUM(x > 1) AS v FROM (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3) q'],
        ['SUM over no rows', 'SELECT SUM(x > 1) AS v FROM (SELECT 1 AS x) q WHERE x > 5'],
        ['SUM over NULLs only', 'SELECT SUM(x > 1) AS v FROM (SELECT CAST(NULL AS BIGINT) AS x) q'],
        ['MAX of two', 'SELECT MAX(CAST(3 AS BIGINT), CAST(8 AS BIGINT)) AS v'],
        ['MIN of two', 'SELECT MIN(CAST(3 AS BIGINT), CAST(8 AS BIGINT)) AS v'],
        ['MAX with NULL', 'SELECT MAX(CAST(3 AS BIGINT), CAST(NULL AS BIGINT)) AS v'],
        // Documents as the service writes them: without spaces (SQLite re-writes nested ones so).
        ['array elements', `SELECT key || ':' || value AS v FROM json_each('["a",2,[3,4],{"b":"c"}]') ORDER BY key`],
        ['elements of NULL', 'SELECT value AS v FROM json_each(NULL)'],
        ['a member', `SELECT json_extract('{"id": "x-1", "n": 5}', '$.id') AS v`],
        ['a number', `SELECT json_extract('{"id": "x-1", "n": 5}', '$.n') AS v`],
        ['an element', `SELECT json_extract('[10, 20]', '$[1]') AS v`],
        ['a nested element', `SELECT json_extract('{"a": [{"b": "deep"}]}', '$.a[0].b') AS v`],
        ['JSON null', `SELECT json_extract('{"a": null}', '$.a') IS NULL AS v`],
        ['nothing there', `SELECT json_extract('{"a": 1}', '$.b') IS NULL AS v`],
        ['a bound as a number', `SELECT CAST(json_extract('[1700000000, 1700086400]', '$[0]') AS BIGINT) + 1 AS v`],
        ['case-insensitive equality', "SELECT 'Admin@Demo.test' = 'admin@demo.TEST' COLLATE NOCASE AS v"],
        ['case-insensitive order', "SELECT name AS v FROM (SELECT 'bob' AS name UNION ALL SELECT 'Alice' UNION ALL SELECT 'carl') q ORDER BY name COLLATE NOCASE"],
      ];
      for (const [what, query] of cases) {
        const text = (rows) => rows.map((r) => (typeof r.v === 'boolean' ? Number(r.v) : r.v)).map(String);
        assert.deepEqual(text(await postgres.rows(query)), text(await sqlite.rows(query)), what);
      }
    } finally {
      await drop();
    }
  });
});
