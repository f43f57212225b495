/*
 * Drives the bridge from message text to reply, with real worker threads and the default GLib main
 * context. The fixture registers a demo plugin and sends messages through call(), which turns the
 * main loop until the reply is in; its tests cover parsing, permission, lookup, the argument
 * check, the body and the thread it runs on. The later tests build a bridge of their own, because
 * they destroy it midway to see where replies are released and whether destruction waits for a
 * running body. Replies arrive only while the test thread iterates the main context, so every test
 * that dispatches has to keep turning it.
 */
#include "shell/bridge.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "shell/tests/quiet_app.h"

namespace {

using shell::json;

using shell::testing::quiet_app;

class bridge_test : public ::testing::Test {
protected:
    // Permissions and registrations differ on purpose. "missing" and "absent|thing" are allowed
    // but never registered, and "unlisted" is registered but not allowed, so each error can be
    // provoked alone. The bridge gets two workers.
    bridge_test() : m_bridge(m_table, m_app, 2) {
        for (const char* name :
             {"plugin:demo|echo", "plugin:demo|where", "plugin:demo|checked", "plugin:demo|throws",
              "plugin:demo|on_main", "plugin:demo|missing", "plugin:absent|thing"})
            m_table.allow("main", name);
        shell::plugin demo{"demo", {}};
        demo.commands.emplace(
            "echo", shell::command{[](const shell::command_call& call) -> shell::result<json> {
                                       return json{{"args", call.args}, {"window", call.window_label}};
                                   },
                                   {}});
        demo.commands.emplace("where",
                              shell::command{[](const shell::command_call&) -> shell::result<json> {
                                                 // Same body as "on_main" below; only the declared
                                                 // affinity differs, so differing answers show that
                                                 // the affinity decides the thread.
                                                 return json(std::this_thread::get_id() == main_thread());
                                             },
                                             {}});
        demo.commands.emplace("on_main",
                              shell::command{[](const shell::command_call&) -> shell::result<json> {
                                                 return json(std::this_thread::get_id() == main_thread());
                                             },
                                             {},
                                             shell::thread_affinity::main});
        demo.commands.emplace("checked",
                              shell::command{[this](const shell::command_call&) -> shell::result<json> {
                                                 // Runs on a worker while the test reads the counter
                                                 // on the main thread, hence the atomic.
                                                 ++m_body_runs;
                                                 return json("ran");
                                             },
                                             [](const json& args) -> shell::result<void> {
                                                 // The check sees only the arguments; the error it
                                                 // returns reaches the caller with the command name
                                                 // in front.
                                                 if (!args.contains("n"))
                                                     return shell::make_error("n is required");
                                                 return {};
                                             }});
        demo.commands.emplace("throws", shell::command{[](const shell::command_call&) -> shell::result<json> {
                                                           throw std::runtime_error("boom");
                                                       },
                                                       {}});
        demo.commands.emplace("unlisted",
                              shell::command{[this](const shell::command_call&) -> shell::result<json> {
                                                 ++m_body_runs;
                                                 return json(nullptr);
                                             },
                                             {}});
        EXPECT_TRUE(m_bridge.add_plugin(std::move(demo)).ok());
    }

    // The id is fixed by whichever thread calls first, so that first call must come from the
    // test's thread. Command bodies on the pool call it too and would otherwise record a worker as
    // the main thread.
    static std::thread::id main_thread() {
        static const std::thread::id id = std::this_thread::get_id();
        return id;
    }

    // Dispatches and runs the main loop until the reply arrives; checks it arrived on this thread.
    json call(std::string_view message, const std::string& window = "main") {
        // Called for its side effect: it records this thread before a body on the pool can ask.
        main_thread();
        std::optional<json> reply;
        bool on_main = false;
        // Capturing locals by reference holds because this function does not return before the
        // reply has run. The blocking iteration below sleeps until a source is ready, so a reply
        // that never came would hang the test rather than fail it.
        m_bridge.dispatch(window, message, [&](const json& r) {
            reply = r;
            on_main = std::this_thread::get_id() == main_thread();
        });
        while (!reply) g_main_context_iteration(nullptr, TRUE);
        EXPECT_TRUE(on_main) << message;
        return *reply;
    }

    // Expected errors are built by the bridge's own helper, so the tests pin the error text and
    // not the shape around it.
    static json failure(std::string_view text) { return shell::bridge::error_reply(text); }

    // The app and the table come before the bridge that is built from them; members are destroyed
    // in reverse, so the bridge goes first.
    quiet_app m_app;
    shell::permission_table m_table;
    shell::bridge m_bridge;
    std::atomic<int> m_body_runs{0};
};

// Empty text counts as invalid JSON, and a "cmd" of the wrong type is treated like an absent one.
// The last row names a permitted command, so it gets past the permission check and fails on its
// array of arguments.
TEST_F(bridge_test, malformed_messages_get_an_error_reply) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"{not json", "malformed bridge message: not JSON"},
        {"", "malformed bridge message: not JSON"},
        {"[1,2]", "malformed bridge message: not an object"},
        {"{}", "malformed bridge message: no command name"},
        {R"({"cmd": 7})", "malformed bridge message: no command name"},
        {R"({"cmd": "plugin:demo|echo", "args": [1]})", "plugin:demo|echo: arguments must be an object"},
    };
    for (const auto& [message, error] : cases) EXPECT_EQ(call(message), failure(error)) << message;
}

// "checked" is allowed for "main" only, so the window "other" is refused; it also lacks "n", yet
// the permission error is the one reported. The last command is in neither the table nor the demo
// plugin, and is answered as not allowed rather than unknown.
TEST_F(bridge_test, permission_is_checked_before_anything_else) {
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|unlisted"})"), failure("plugin:demo|unlisted not allowed"));
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|checked"})", "other"), failure("plugin:demo|checked not allowed"));
    EXPECT_EQ(call(R"({"cmd": "plugin:window|set_title", "args": {"title": "x"}})"),
              failure("plugin:window|set_title not allowed"));
    EXPECT_EQ(m_body_runs, 0);
}

// An absent plugin and an absent command of a present plugin give the same kind of error.
TEST_F(bridge_test, permitted_but_unregistered_commands_are_unknown_by_name) {
    EXPECT_EQ(call(R"({"cmd": "plugin:absent|thing"})"), failure("unknown command plugin:absent|thing"));
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|missing"})"), failure("unknown command plugin:demo|missing"));
}

// The counter tells a refused call from one that ran: it stays 0 after the missing "n" and becomes
// 1 after the valid call.
TEST_F(bridge_test, argument_check_runs_before_the_body) {
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|checked", "args": {}})"),
              failure("plugin:demo|checked: n is required"));
    EXPECT_EQ(m_body_runs, 0);
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|checked", "args": {"n": 1}})"), shell::bridge::ok_reply("ran"));
    EXPECT_EQ(m_body_runs, 1);
}

TEST_F(bridge_test, bodies_get_arguments_and_window_and_run_where_declared) {
    // In these brace lists a list becomes an object only if every element is a pair that starts
    // with a string, so {1, "b"} stays an array while {{"a", ...}} is an object.
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|echo", "args": {"a": [1, "b"]}})"),
              shell::bridge::ok_reply({{"args", {{"a", {1, "b"}}}}, {"window", "main"}}));
    // Absent or null arguments are an empty object; a JSON string carrying the message also works.
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|echo", "args": null})"),
              shell::bridge::ok_reply({{"args", json::object()}, {"window", "main"}}));
    // The whole message is itself a JSON string here, so its content has to be parsed a second
    // time.
    EXPECT_EQ(call(R"("{\"cmd\": \"plugin:demo|echo\"}")"),
              shell::bridge::ok_reply({{"args", json::object()}, {"window", "main"}}));
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|where"})"), shell::bridge::ok_reply(false));
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|on_main"})"), shell::bridge::ok_reply(true));
}

TEST_F(bridge_test, a_throwing_body_becomes_an_error_reply) {
    EXPECT_EQ(call(R"({"cmd": "plugin:demo|throws"})"), failure("plugin:demo|throws failed: boom"));
}

// Replies may come in any order from the two workers, so each callback copies its own i and writes
// only its own slot. The callbacks run on this thread inside the loop below, which is why the
// plain counter needs no lock.
TEST_F(bridge_test, concurrent_calls_each_get_their_own_reply) {
    constexpr int calls = 64;
    std::vector<std::optional<json>> replies(calls);
    int pending = calls;
    for (int i = 0; i < calls; ++i) {
        const json message{{"cmd", "plugin:demo|echo"}, {"args", {{"i", i}}}};
        m_bridge.dispatch("main", message.dump(), [&, i](const json& r) {
            replies[i] = r;
            --pending;
        });
    }
    while (pending > 0) g_main_context_iteration(nullptr, TRUE);
    for (int i = 0; i < calls; ++i) EXPECT_EQ((*replies[i])["value"]["args"]["i"], i);
}

// The second plugin has no commands at all, so it is the name alone that is refused.
TEST_F(bridge_test, a_plugin_name_registers_once) {
    EXPECT_FALSE(m_bridge.add_plugin(shell::plugin{"demo", {}}).ok());
}

// A bridge of its own with one pool command, for the tests that tear it down.
std::unique_ptr<shell::bridge> single_command_bridge(shell::permission_table& table, shell::app_handle& app,
                                                     shell::command body) {
    table.allow("main", "plugin:solo|run");
    // The callers declare the table and the app before the bridge, so both outlive it.
    auto made = std::make_unique<shell::bridge>(table, app, 2);
    shell::plugin solo{"solo", {}};
    solo.commands.emplace("run", std::move(body));
    EXPECT_TRUE(made->add_plugin(std::move(solo)).ok());
    return made;
}

// Runs whatever is ready and stops at the first iteration that dispatches nothing, without
// blocking.
void drain_main_context() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Stands for what a reply owns (a WebKit reply and its script context): counts releases off the main thread.
struct release_witness {
    std::thread::id main;
    std::atomic<int>& off_main;
    // The witness is held by a shared_ptr, so copies of a reply callback share it and this runs
    // once, on the thread that drops the last copy.
    ~release_witness() {
        if (std::this_thread::get_id() != main) ++off_main;
    }
};

TEST(bridge_threads, replies_of_pool_commands_are_called_and_released_on_the_main_thread) {
    quiet_app app;
    shell::permission_table table;
    auto bridge = single_command_bridge(
        table, app, {[](const shell::command_call&) -> shell::result<json> { return json(1); }, {}});
    std::atomic<int> off_main{0};
    int pending = 0;
    // 40 rounds of 25 calls give 1000 chances for a worker to be the last holder of a reply.
    for (int round = 0; round < 40; ++round) {
        // The count goes up after the dispatch, which is early enough because callbacks run only
        // in the loop below.
        for (int i = 0; i < 25; ++i, ++pending) {
            auto witness = std::make_shared<release_witness>(std::this_thread::get_id(), off_main);
            bridge->dispatch("main", R"({"cmd": "plugin:solo|run"})",
                             [&pending, witness](const json&) { --pending; });
        }
        while (pending > 0) g_main_context_iteration(nullptr, TRUE);
    }
    bridge.reset();  // joins the pool: whatever its threads still held is gone now
    // Jobs still queued on the main context may own callbacks; running them out makes their
    // release count before the check.
    drain_main_context();
    EXPECT_EQ(off_main, 0);
}

// Holds a command body in the middle of its work, destroys the bridge from a second thread and
// checks that destruction does not finish until the body is let go. The order is: body started,
// teardown started, still not destroyed, body released, teardown joined.
TEST(bridge_threads, a_bridge_is_not_gone_while_one_of_its_command_bodies_runs) {
    quiet_app app;
    shell::permission_table table;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, released = false;
    std::string seen;
    const std::string owned(64, 'p');  // copied into the plugin: freed with it
    auto bridge = single_command_bridge(table, app,
                                        {[&, owned](const shell::command_call&) -> shell::result<json> {
                                             // The wait gives up the mutex while it sleeps, so the
                                             // test thread can take it to set the flag.
                                             std::unique_lock lock(mutex);
                                             started = true;
                                             changed.notify_all();
                                             changed.wait(lock, [&] { return released; });
                                             // Read after the long wait on purpose: had the plugin
                                             // been destroyed meanwhile, this copy would be gone.
                                             // At 64 characters it is too long for the usual
                                             // in-place string storage, so it lives on the heap,
                                             // where a memory checker can notice a late read.
                                             seen = owned;
                                             return json(nullptr);
                                         },
                                         {}});
    // The reply writes to this local, so the test must not return before it has run. The last loop
    // waits for it, after the bridge itself is gone.
    bool replied = false;
    bridge->dispatch("main", R"({"cmd": "plugin:solo|run"})", [&](const json&) { replied = true; });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    std::atomic<bool> destroyed{false};
    // The reset blocks as long as the body runs, and it is this thread that releases the body, so
    // doing it here would deadlock.
    std::thread teardown([&] {
        bridge.reset();
        destroyed = true;
    });
    // Destruction has to wait for the body; give it every chance to wrongly finish first.
    for (int i = 0; i < 20 && !destroyed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(destroyed);
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // After this join the reset has returned, so the string the body wrote can be read without the
    // lock.
    teardown.join();
    EXPECT_EQ(seen, owned);
    while (!replied) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace
