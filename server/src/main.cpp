/*
 * Starts the server, or runs a single maintenance command, from the same settings. Both ways open
 * the store, join the cluster and obtain the signing key in that order, and build the shared
 * services object from the results. Serving then binds the port, starts the background workers
 * that use those services, and blocks in the listener until it stops. A failed step ends the
 * process with a message on stderr and a non-zero status.
 */
#include <malloc.h>
#include <sched.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "accounts/account_purge.h"
#include "accounts/mail.h"
#include "app/routes.h"
#include "auth/crypto.h"
#include "auth/signing_key.h"
#include "chat/routes.h"
#include "cluster/postgres_cluster.h"
#include "demo/seed.h"
#include "events/live.h"
#include "files/storage_routes.h"
#include "files/usage_routes.h"
#include "http/pipeline.h"
#include "http/server.h"
#include "integrations/event_bridge.h"
#include "integrations/routes.h"
#include "integrations/webhooks.h"
#include "projects/link_watch.h"
#include "settings.h"

namespace {

std::optional<std::string> read_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// The CPUs this process may run on (a container or taskset may allow fewer than the machine has).
unsigned usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the machine has more CPUs than the fixed-size set can hold. The fallback
    // may return 0, which serve raises to 2.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "quelt-server: %s\n", message.c_str());
    return 1;
}

// Requests whose bodies go to disk as they arrive: signed object addresses, then multipart uploads.
quelt::http::stream_decider streamed_bodies(quelt::services& svc, quelt::local_object_store& objects) {
    return
        [files = quelt::files::storage_streams(objects, svc.now), uploads = quelt::chat::upload_streams(svc),
         public_uploads = quelt::integrations::public_upload_streams(svc)](quelt::http::request& head) {
            // The first decider to return a sink or a refusal settles the request; an empty plan
            // passes it on. The public upload path must answer its own refusals here, before the
            // chat uploads are asked.
            auto plan = files(head);
            if (plan.sink || plan.refusal) return plan;
            plan = public_uploads(head);
            if (plan.sink || plan.refusal) return plan;
            return uploads(head);
        };
}

// On PostgreSQL this instance's writes are told apart from the other instances' by a setting every
// connection of its carries, so it goes into libpq's environment before the store opens any.
std::string instance_name(const quelt::settings& config) {
    // Without a database address the store is SQLite with a lone instance, and no name is needed.
    if (config.database_url.empty()) return {};
    std::string name = "quelt-" + quelt::random_token(9);
    const char* given = std::getenv("PGOPTIONS");
    // Options already in the environment are kept in front of the new one. The call must also stay
    // ahead of any thread start, because changing the environment while other threads read it is
    // unsafe.
    std::string options = given && *given ? std::string(given) + " " : std::string();
    ::setenv("PGOPTIONS", (options + quelt::postgres_cluster::connection_option(name)).c_str(), 1);
    return name;
}

std::shared_ptr<quelt::cluster> join_cluster(const quelt::settings& config, const std::string& instance,
                                             std::string& error) {
    // The empty address picks the same branch here as in instance_name and open_store, so store,
    // cluster and name always match. On failure the result is null and error holds the reason.
    if (config.database_url.empty()) return std::make_shared<quelt::lone_instance>();
    return quelt::postgres_cluster::open(
        {config.database_url, instance, std::chrono::seconds(config.job_lease_seconds)}, error);
}

// A key file given wins; else PostgreSQL's shared row; else the SQLite data directory's file.
std::optional<std::string> signing_key(const quelt::settings& config, quelt::cluster& peers,
                                       std::string& error) {
    if (!config.signing_key_file.empty())
        return quelt::load_or_create_key_file(config.signing_key_file, error);
    // The cast succeeds just for a PostgreSQL cluster, whose instances must share one key so that
    // each accepts what another has signed.
    if (auto* shared = dynamic_cast<quelt::postgres_cluster*>(&peers)) return shared->signing_key(error);
    return quelt::load_or_create_signing_key(config.data_dir, error);
}

std::unique_ptr<quelt::storage> open_store(const quelt::settings& config, size_t connections) {
    if (config.database_url.empty()) return quelt::open_sqlite_storage(config.data_dir, connections);
    return quelt::open_postgres_storage(config.database_url, connections);
}

// One-off maintenance commands run against the data directory instead of serving.
int run_command(const std::string& command, quelt::settings config) {
    // Handled first because printing the routes needs no store, cluster or key.
    if (command == "routes") {
        quelt::router routes;
        quelt::register_all_routes(routes);
        std::printf("%s\n", quelt::describe_routes(routes).c_str());
        return 0;
    }
    auto instance = instance_name(config);
    auto store = open_store(config, 2);
    std::string error;
    auto peers = join_cluster(config, instance, error);
    if (!peers) return fail(error);
    auto key = signing_key(config, *peers, error);
    if (!key) return fail(error);
    quelt::services svc{config, *store, quelt::jwt_signer(*key), quelt::system_now};
    svc.cluster = peers;
    // The label must equal the one in serve, so that both derive the same key for object
    // addresses.
    quelt::local_object_store objects(config.data_dir / "objects", config.public_url,
                                      quelt::hmac_sha256(*key, "quelt object addresses"));
    svc.objects = &objects;
    if (command == "backfill-sizes") return quelt::files::backfill_sizes(svc);
    return fail("unknown command " + command);
}

int serve(quelt::settings config) {
    // At least two threads even on one CPU. The store gets two connections more than there are
    // request threads, so one CPU means 2 threads and 4 connections.
    unsigned threads = std::max(2u, usable_cpus());
    auto instance = instance_name(config);
    auto store = open_store(config, threads + 2);
    std::string error;
    auto peers = join_cluster(config, instance, error);
    if (!peers) return fail(error);
    auto key = signing_key(config, *peers, error);
    if (!key) return fail(error);

    // Binding comes before the services are built because the real port may be needed for the
    // public address.
    auto listener = quelt::http::server::bind(
        {config.listen_host, config.listen_port, config.max_body, threads, {}}, error);
    if (!listener) return fail(error);
    std::string bound = "http://" + config.listen_host + ":" + std::to_string(listener->port());
    // An unset public address falls back to the bound one. This must precede svc and objects,
    // which are built from config.
    if (config.public_url.empty()) config.public_url = bound;

    quelt::services svc{config, *store, quelt::jwt_signer(*key), quelt::system_now};
    // Another key derived from the signing key under its own label, so its digests cannot stand in
    // for token or object signatures.
    svc.address_key = quelt::hmac_sha256(*key, "quelt address digests");
    svc.cluster = peers;
    // Its own key, derived so that a token signature never doubles as a file address signature.
    quelt::local_object_store objects(config.data_dir / "objects", config.public_url,
                                      quelt::hmac_sha256(*key, "quelt object addresses"));
    svc.objects = &objects;
    if (config.demo) {
        // A random password is printed below, since nobody could know it otherwise; a configured
        // one is not printed.
        std::string password = config.demo_password.empty() ? quelt::random_token(12) : config.demo_password;
        quelt::seed_demo(svc, password);
        if (config.demo_password.empty())
            std::printf("demo sign-in: admin@demo.test / %s\n", password.c_str());
    }
    quelt::router routes;
    quelt::register_all_routes(routes);

    quelt::accounts::mailer mail(svc);
    svc.wake_mailer = [&mail] { mail.poke(); };
    quelt::accounts::account_purge purge(svc);
    if (config.smtp_url.empty())
        std::printf("mail: no relay configured, messages go to %s\n",
                    (config.data_dir / "outbox").string().c_str());
    quelt::integrations::event_bridge bridge(svc);
    // Its threads start in the constructor and use svc.cluster and the store at once, so both must
    // be ready by now. Locals are destroyed in reverse order, so these threads are joined before
    // svc and the store go away.
    quelt::integrations::webhook_sender webhooks(svc);
    // One hook wakes both workers, so code that queues an event or a delivery need not know which
    // of them will handle it.
    svc.wake_bridge = [&bridge, &webhooks] {
        bridge.poke();
        webhooks.poke();
    };
    quelt::events::live_services live(svc);
    quelt::projects::link_watch project_links(svc);

    std::printf("quelt-server listening on %s\n", bound.c_str());
    // Output to a pipe or file is buffered, and run blocks, so without the flush the lines above
    // could stay unseen while the server runs.
    std::fflush(stdout);
    // Ordinary requests, connection upgrades and streamed bodies enter by separate handlers; the
    // first and last apply the same allowed origins.
    listener->run(
        quelt::http::make_pipeline(quelt::http::cors_policy(svc.cors_origins()),
                                   [&](quelt::http::request& req) { return routes.dispatch(req, svc); }),
        live.upgrade_handler(),
        quelt::http::make_stream_pipeline(quelt::http::cors_policy(svc.cors_origins()),
                                          streamed_bodies(svc, objects)));
    std::fprintf(stderr, "quelt-server stopped\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Writing to a connection the peer has closed now returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // Answers build many small JSON nodes and then one large body string; with fast bins, every such
    // large allocation consolidated the freed nodes first, which led the profile of list answers.
    mallopt(M_MXFAST, 0);
    // Must come before the commands and serving, since both draw random tokens and derive keys.
    if (!quelt::crypto_init()) return fail("libsodium failed to initialise");
    std::string error;
    // `quelt-server backfill-sizes [flags]`, `quelt-server routes`: a command name first, then the usual
    // flags.
    std::string command;
    // A first argument that does not start with a dash is taken as the command and removed:
    // "quelt-server backfill-sizes --x" becomes "quelt-server --x", with argc going from 3 to 2.
    // The program name is copied over the command's slot, so the parser sees a normal argument
    // list.
    if (argc > 1 && argv[1][0] != '-') {
        command = argv[1];
        --argc;
        ++argv;
        argv[0] = argv[-1];
    }
    auto config = quelt::parse_settings(argc, argv, read_env, error);
    if (!config) {
        // The parser returns its help text through error as well. Help goes to stdout with status
        // 0, a bad flag to stderr with status 2, and later failures end with 1.
        bool help = error.rfind("usage:", 0) == 0;
        std::fprintf(help ? stdout : stderr, "%s\n", error.c_str());
        return help ? 0 : 2;
    }
    // Exceptions from opening the store or from start-up end here as a message and status 1 rather
    // than as an abort.
    try {
        if (!command.empty()) return run_command(command, std::move(*config));
        return serve(std::move(*config));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
