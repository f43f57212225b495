/*
 * Coordinates server instances through one PostgreSQL database: job leases, news of each other's
 * commits, who is online and a shared signing key. One connection, guarded by m_work_mutex, serves
 * leases and the key; a background thread owns a second one for LISTEN, periodic checks and
 * presence. Triggers send the writer's instance name with each notification, so the thread can
 * skip its own and pass the rest to changed(), which moves the counter and calls the listener.
 * open() prepares the schema before that thread starts.
 */
#include "cluster/postgres_cluster.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "auth/crypto.h"

namespace quelt {
namespace {

// Must equal the channel name written out inside quelt_changed() in the setup SQL, or
// notifications go unheard.
constexpr const char* channel = "quelt_changes";

// Tables, the notifying function and a trigger on every table that lacks one, under one lock so
// that instances starting together do not trip over each other. Cluster tables are left out: a
// lease renewal is nobody's news.
constexpr const char* setup_sql = R"SQL(
SET client_min_messages = warning;
BEGIN;
SELECT pg_advisory_xact_lock(7305911);
CREATE TABLE IF NOT EXISTS cluster_leases (
  job TEXT PRIMARY KEY,
  holder TEXT NOT NULL,
  expires_at TIMESTAMPTZ NOT NULL
);
CREATE TABLE IF NOT EXISTS cluster_presence (
  instance TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  seen_at TIMESTAMPTZ NOT NULL,
  PRIMARY KEY (instance, workspace_id, user_id)
);
CREATE TABLE IF NOT EXISTS cluster_signing_key (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  key TEXT NOT NULL
);
CREATE OR REPLACE FUNCTION quelt_changed() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  PERFORM pg_notify('quelt_changes', coalesce(current_setting('quelt.instance', true), ''));
  RETURN NULL;
END $f$;
DO $d$
DECLARE t record;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
           WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema()
             AND c.relname NOT LIKE 'cluster\_%'
             AND NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = c.oid AND g.tgname = 'quelt_changed')
  LOOP
    EXECUTE format('CREATE TRIGGER quelt_changed AFTER INSERT OR UPDATE OR DELETE ON %I '
                   'FOR EACH STATEMENT EXECUTE FUNCTION quelt_changed()', t.relname);
  END LOOP;
END $d$;
COMMIT;
)SQL";

// Frees a result through PQclear, so every early return below releases what it holds.
struct result_free {
    void operator()(PGresult* r) const { PQclear(r); }
};
using result_ptr = std::unique_ptr<PGresult, result_free>;

// The final 1 makes libpq expand dbname as a full connection string. Keys after it override what
// the URL says, so an options value in the URL is replaced by the instance setting.
postgres_cluster::conn_ptr connect(const std::string& url, const std::string& instance) {
    std::string options = postgres_cluster::connection_option(instance);
    const char* keys[] = {"dbname", "options", "application_name", nullptr};
    const char* values[] = {url.c_str(), options.c_str(), "quelt-server", nullptr};
    return postgres_cluster::conn_ptr(PQconnectdbParams(keys, values, 1));
}

// Reports the state libpq last saw: a connection the server dropped still looks usable until some
// call on it fails.
bool usable(pg_conn* c) { return c && PQstatus(c) == CONNECTION_OK; }

// Sends parameters as text and lets the server infer their types. The pointers refer to params,
// which outlives the call. PQexecParams takes a single statement, which is why the setup script
// goes through PQexec.
result_ptr exec(pg_conn* c, const char* sql, std::vector<std::string> params = {}) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    return result_ptr(
        PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

bool ok(const result_ptr& r) {
    auto s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string error_of(pg_conn* c) {
    std::string text = c ? PQerrorMessage(c) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

void postgres_cluster::conn_free::operator()(pg_conn* c) const { PQfinish(c); }

// Sets a session variable that the trigger function reads as the notification payload. Each
// connection that writes needs it for its writes to be recognised as this instance's own.
std::string postgres_cluster::connection_option(const std::string& instance) {
    return "-c quelt.instance=" + instance;
}

// Returns null and fills error on failure. Triggers are added only to tables that exist at this
// moment, so the application's tables must be created first.
std::unique_ptr<postgres_cluster> postgres_cluster::open(postgres_cluster_options options,
                                                         std::string& error) {
    auto work = connect(options.url, options.instance);
    if (!usable(work.get())) {
        error = "cannot reach the database: " + error_of(work.get());
        return nullptr;
    }
    // PQexec runs the whole script and stops at the first error. The open transaction then ends
    // with the connection when work is destroyed.
    result_ptr setup(PQexec(work.get(), setup_sql));
    if (!ok(setup)) {
        error = "cannot prepare the cluster tables: " + error_of(work.get());
        return nullptr;
    }
    return std::unique_ptr<postgres_cluster>(new postgres_cluster(std::move(options), std::move(work)));
}

// The thread starts in the body, after the options, the work connection and the stop descriptor it
// may need are set.
postgres_cluster::postgres_cluster(postgres_cluster_options options, conn_ptr work)
    : m_options(std::move(options)), m_work(std::move(work)), m_stop_fd(::eventfd(0, EFD_CLOEXEC)) {
    m_thread = std::thread([this] { listen_loop(); });
}

postgres_cluster::~postgres_cluster() {
    uint64_t one = 1;
    // The counter is not read back anywhere, so the descriptor stays readable and the thread sees
    // the stop at whichever poll it reaches next.
    if (::write(m_stop_fd, &one, sizeof one) < 0) std::perror("cluster stop");
    if (m_thread.joinable()) m_thread.join();
    ::close(m_stop_fd);
    // Leases are given up only after the thread has ended.
    release_leases();
}

// The exclusive lock waits for a running callback, which holds the lock shared. A callback must
// therefore not call either setter, or it would wait for itself.
void postgres_cluster::set_change_listener(std::function<void()> listener) {
    std::unique_lock lock(m_listener_mutex);
    m_listener = std::move(listener);
}

// While the listening connection is down nothing is known about the others' writes, so every
// look sees a new value and nothing is answered from a cache.
uint64_t postgres_cluster::foreign_changes() const {
    // fetch_add returns the old value, hence the + 1: with the counter at 7 this look returns 8
    // and the next one 9.
    if (!m_listening.load(std::memory_order_acquire))
        return m_changes.fetch_add(1, std::memory_order_acq_rel) + 1;
    return m_changes.load(std::memory_order_acquire);
}

void postgres_cluster::set_presence_source(std::function<std::vector<member>()> source) {
    std::unique_lock lock(m_listener_mutex);
    m_presence_source = std::move(source);
}

bool postgres_cluster::online_elsewhere(const std::string& workspace_id, const std::string& user_id) const {
    // Answers from the set read at the last exchange, without a query.
    std::lock_guard lock(m_presence_mutex);
    return m_elsewhere.contains({workspace_id, user_id});
}

// Replaces this instance's rows with who holds its sockets now, then reads the other instances'
// recent ones. Rows of an instance that vanished age out.
void postgres_cluster::exchange_presence(pg_conn* c) {
    nlohmann::json mine = nlohmann::json::array();
    {
        // The source is called under the shared lock, which is released before any SQL, so a slow
        // database does not hold up the setters. Without a source the list stays empty and this
        // instance's rows are simply removed.
        std::shared_lock lock(m_listener_mutex);
        if (m_presence_source)
            for (auto& [ws, user] : m_presence_source()) mine.push_back(nlohmann::json::array({ws, user}));
    }
    // Rows count for three presence intervals: at 10 seconds each this is 30000 milliseconds, so
    // an instance may miss a telling or two before its members appear offline.
    std::string void_after = std::to_string(3 * m_options.presence.count());
    // The chain stops at the first failure. Delete and insert share a transaction, so others do
    // not see the gap between them. All members travel as one JSON parameter; the source must list
    // each pair once, since a duplicate breaks the primary key and undoes the whole replacement.
    bool stored =
        ok(exec(c, "BEGIN")) &&
        ok(exec(c, "DELETE FROM cluster_presence WHERE instance = $1 OR seen_at < now() - interval '1 hour'",
                {m_options.instance})) &&
        ok(exec(c,
                "INSERT INTO cluster_presence (instance, workspace_id, user_id, seen_at) "
                "SELECT $1, m->>0, m->>1, now() FROM json_array_elements($2::json) m",
                {m_options.instance, mine.dump()})) &&
        ok(exec(c, "COMMIT"));
    if (!stored) exec(c, "ROLLBACK");
    auto r = exec(c,
                  "SELECT workspace_id, user_id FROM cluster_presence WHERE instance <> $1 "
                  "AND seen_at > now() - $2::bigint * interval '1 millisecond'",
                  {m_options.instance, void_after});
    // A failed read keeps the previous set instead of showing everyone as offline.
    if (!ok(r)) return;
    std::set<member> elsewhere;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        elsewhere.emplace(PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1));
    // The new set is built before locking, so readers wait only for the swap.
    std::lock_guard lock(m_presence_mutex);
    m_elsewhere = std::move(elsewhere);
}

void postgres_cluster::changed() {
    // The counter moves before the listener runs, so a listener that looks at foreign_changes()
    // already sees the new value.
    m_changes.fetch_add(1, std::memory_order_acq_rel);
    std::shared_lock lock(m_listener_mutex);
    if (m_listener) m_listener();
}

// LISTEN belongs to the session, so each new connection has to repeat it.
bool postgres_cluster::listen_on(pg_conn* c) {
    std::string sql = std::string("LISTEN ") + channel;
    return ok(result_ptr(PQexec(c, sql.c_str())));
}

// Adds up the event sequences as a cheap mark of whether events were written. An empty table gives
// 0; a failed query gives nullopt.
std::optional<int64_t> postgres_cluster::sequence_total(pg_conn* c) {
    auto r = exec(c, "SELECT coalesce(sum(last_seq), 0)::bigint FROM event_sequences");
    if (!ok(r) || PQntuples(r.get()) != 1) return std::nullopt;
    return std::stoll(PQgetvalue(r.get(), 0, 0));
}

// Runs until the stop descriptor is readable. Each round reconnects if needed, waits for a
// notification or the next due time, does what is due and reports foreign changes at most once,
// however many notifications arrived.
void postgres_cluster::listen_loop() {
    conn_ptr conn;
    std::optional<int64_t> seen_total;
    auto backoff = std::chrono::milliseconds(100);
    auto next_check = std::chrono::steady_clock::now();
    auto next_presence = next_check;
    while (true) {
        if (!usable(conn.get())) {
            // Cleared before reconnecting, so foreign_changes() stops vouching for cached answers
            // during the attempt.
            m_listening.store(false, std::memory_order_release);
            conn = connect(m_options.url, m_options.instance);
            if (!usable(conn.get()) || !listen_on(conn.get())) {
                conn.reset();
                changed();
                // Waits on the stop descriptor instead of sleeping, so shutdown cuts the delay
                // short. The delays run 100, 200, 400, 800, 1600 and then 2000 milliseconds.
                pollfd stop{m_stop_fd, POLLIN, 0};
                if (::poll(&stop, 1, static_cast<int>(backoff.count())) > 0) return;
                backoff = std::min(backoff * 2, std::chrono::milliseconds(2000));
                continue;
            }
            backoff = std::chrono::milliseconds(100);
            m_listening.store(true, std::memory_order_release);
            // Whatever was written while nobody listened is news now.
            seen_total = sequence_total(conn.get());
            changed();
        }
        auto now = std::chrono::steady_clock::now();
        auto next = std::min(next_check, next_presence);
        // An overdue time gives 0, not a negative number, which poll would take as waiting without
        // limit.
        int wait = static_cast<int>(
            std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
        pollfd fds[2] = {{m_stop_fd, POLLIN, 0}, {PQsocket(conn.get()), POLLIN, 0}};
        if (::poll(fds, 2, wait) < 0 && errno != EINTR) continue;
        if (fds[0].revents) return;
        bool foreign = false;
        if (fds[1].revents) {
            // Failure here means the connection is lost; dropping it sends the next round into the
            // reconnect branch.
            if (!PQconsumeInput(conn.get())) {
                conn.reset();
                continue;
            }
            while (PGnotify* n = PQnotifies(conn.get())) {
                // The payload names the writing instance, and its own writes are passed over. Each
                // notification is freed by hand because libpq allocates it.
                if (m_options.instance != n->extra) foreign = true;
                PQfreemem(n);
            }
        }
        if (std::chrono::steady_clock::now() >= next_check) {
            next_check = std::chrono::steady_clock::now() + m_options.check;
            auto total = sequence_total(conn.get());
            if (!usable(conn.get())) {
                conn.reset();
                continue;
            }
            // Catches commits whose notification did not arrive. The sum does not tell who wrote,
            // so this instance's own events can also count as foreign here, at the cost of a
            // needless change call.
            if (total != seen_total) foreign = true;
            seen_total = total;
        }
        if (std::chrono::steady_clock::now() >= next_presence) {
            next_presence = std::chrono::steady_clock::now() + m_options.presence;
            exchange_presence(conn.get());
        }
        if (foreign) changed();
    }
}

// A lease is renewed once a third of it has passed; one held elsewhere is asked about again after a
// tenth. Times are the database's, so the instances' clocks need not agree.
bool postgres_cluster::leads(std::string_view job) {
    std::lock_guard lock(m_work_mutex);
    auto now = std::chrono::steady_clock::now();
    auto it = m_leases.find(job);
    if (it == m_leases.end()) it = m_leases.emplace(std::string(job), lease_state{}).first;
    auto& state = it->second;
    // With a 30-second lease taken at 0, held_until is 29.5 seconds. Calls return true without a
    // query until 20 seconds remain, at 9.5.
    if (state.held_until - now > m_options.lease * 2 / 3) return true;
    // Only a job that is not held waits for retry_at; while a lease still runs, each call past the
    // renewal point tries again.
    if (state.held_until <= now && now < state.retry_at) return false;
    if (take_lease(it->first)) {
        // Counted from before the query and shortened by half a second, so this instance stops
        // believing in the lease before the database lets another take it.
        state.held_until = now + m_options.lease - std::chrono::milliseconds(500);
        return true;
    }
    state.retry_at = now + m_options.lease / 10;
    // A lease that could not be renewed is still ours until it runs out.
    return state.held_until > now;
}

bool postgres_cluster::take_lease(const std::string& job) {
    // The work connection is repaired only when a lease is needed; if that fails, the lease counts
    // as not obtained.
    if (!usable(m_work.get())) PQreset(m_work.get());
    if (!usable(m_work.get())) return false;
    // One statement decides the race. A free job is inserted, and an own or expired lease is
    // updated; a live lease of another holder fails the WHERE, so no row comes back and the result
    // is false.
    auto r =
        exec(m_work.get(),
             "INSERT INTO cluster_leases (job, holder, expires_at) "
             "VALUES ($1, $2, now() + $3::bigint * interval '1 millisecond') "
             "ON CONFLICT (job) DO UPDATE SET holder = EXCLUDED.holder, expires_at = EXCLUDED.expires_at "
             "WHERE cluster_leases.holder = EXCLUDED.holder OR cluster_leases.expires_at < now() "
             "RETURNING holder",
             {job, m_options.instance, std::to_string(m_options.lease.count())});
    return ok(r) && PQntuples(r.get()) == 1;
}

// A clean stop hands the jobs on at once instead of after the lease runs out.
void postgres_cluster::release_leases() {
    std::lock_guard lock(m_work_mutex);
    // With the connection gone, the leases simply run out.
    if (!usable(m_work.get())) return;
    exec(m_work.get(), "DELETE FROM cluster_leases WHERE holder = $1", {m_options.instance});
}

// Returns the key that all instances share, or nullopt with error filled. The fresh key is offered
// each time but stored only if the table is still empty.
std::optional<std::string> postgres_cluster::signing_key(std::string& error) {
    std::lock_guard lock(m_work_mutex);
    std::string fresh = base64url_encode(random_bytes(32));
    // The key row is made once: a second instance's insert does nothing and it reads the first's key.
    auto r =
        exec(m_work.get(),
             "INSERT INTO cluster_signing_key (id, key) VALUES (1, $1) ON CONFLICT (id) DO NOTHING", {fresh});
    if (!ok(r)) {
        error = "cannot store the signing key: " + error_of(m_work.get());
        return std::nullopt;
    }
    // Read back even after a successful insert, so the winner and the others take the same path to
    // the same key.
    r = exec(m_work.get(), "SELECT key FROM cluster_signing_key WHERE id = 1");
    if (!ok(r) || PQntuples(r.get()) != 1) {
        error = "cannot read the signing key: " + error_of(m_work.get());
        return std::nullopt;
    }
    auto key = base64url_decode(PQgetvalue(r.get(), 0, 0));
    // A stored value that does not decode, or decodes to fewer than 32 bytes, is refused instead
    // of being replaced.
    if (!key || key->size() < 32) {
        error = "the database does not hold a valid signing key";
        return std::nullopt;
    }
    return key;
}

}  // namespace quelt
