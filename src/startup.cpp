/*
 * Brings the program up in a fixed order and runs it to its exit status. run cleans the command
 * line, registers the plugins that need no running application, builds the context on a separate
 * thread, then hands the builder and the configuration to the shell. setup adds what needs a live
 * application: the tray, the badge and the remaining plugins. Both stages share one host_state,
 * held by shared_ptr in the builder's callbacks, so links and the tray item stay reachable after
 * the builder has been moved away.
 */
#include "startup.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "build_settings.h"
#include "context.h"
#include "deep_link.h"
#include "downloads.h"
#include "main_window.h"
#include "plugins/push/push.h"
#include "plugins/web-auth/web_auth.h"
#include "shell/plugins/notification.h"
#include "shell/plugins/opener.h"
#include "shell/plugins/presence.h"
#include "shell/plugins/process.h"
#include "shell/plugins/updater.h"
#include "tray.h"
#include "unread_badge.h"

namespace quelt {
namespace {

[[noreturn]] void panic(const char* what, const std::string& detail) {
    std::fprintf(stderr, "quelt-desk: %s: %s\n", what, detail.c_str());
    std::exit(101);
}

// Unwraps a plugin whose creation can fail; a failure here is fatal and ends the process with
// status 101 before the application is built.
shell::plugin valid_plugin(shell::result<shell::plugin> made) {
    if (!made) panic("valid plugin", made.error_message());
    return std::move(made.value());
}

// The context is large; build it on its own thread with a generous stack, as start-up always did.
app_context build_context_on_worker() {
    // Lives on the caller's stack and is written by the worker, so it must not be read or go out
    // of scope until pthread_join has returned. Either context is set or failure holds the reason.
    struct job {
        std::optional<app_context> context;
        std::string failure;
    } work;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto* w = static_cast<job*>(data);
            pthread_setname_np(pthread_self(), "quelt-context");
            // An exception that left the thread function would end the process through
            // std::terminate, so the reason is carried back as text.
            try {
                w->context.emplace(build_context());
            } catch (const std::exception& e) {
                w->failure = e.what();
            } catch (...) {
                w->failure = "unknown failure";
            }
            return nullptr;
        },
        &work);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    pthread_join(thread, nullptr);
    if (!work.context) {
        std::fprintf(stderr, "quelt-desk: the generated context panicked during creation: %s\n",
                     work.failure.c_str());
        std::exit(101);
    }
    return std::move(*work.context);
}

// "--automation" is how a WebDriver starts a test build; it is not one of the program's arguments.
std::vector<std::string> program_arguments(std::vector<std::string> args, bool& automation) {
    // Reset first, so the caller's flag is false on both early returns.
    automation = false;
    if (!build::test_build) return args;
    const auto flag = std::find(args.begin(), args.end(), "--automation");
    if (flag == args.end()) return args;
    automation = true;
    // A deep link counts only when the URL is the sole argument: {program, --automation, link}
    // must shrink to {program, link} or the link would be refused.
    args.erase(flag);
    return args;
}

struct host_state {
    std::unique_ptr<deep_links> links;
    std::unique_ptr<tray> tray_item;
};

// Stops at the first step that fails and returns its error, leaving the steps already done in
// place. Without a session bus create_tray fails, so nothing after it runs.
shell::result<void> setup(shell::application& app, const app_context& context, host_state& state) {
    tray_actions actions{[&app] { app.show_main_window(); }, [&app] { app.exit(0); }};
    auto item = create_tray(app.bus(), app.default_icon(), std::move(actions));
    if (!item) return item.failure();
    state.tray_item = std::move(item.value());
    // The callback runs later and writes the title in two places; it captures app and state by
    // reference, so both must outlive the plugin.
    auto badge = make_badge_plugin([&app, &state](const std::string& title) {
        app.windows().with("main", [&](const shell::window_entry& entry) {
            gtk_window_set_title(entry.window, title.c_str());
        });
        if (state.tray_item) state.tray_item->set_title(title);
    });
    if (auto added = app.add_plugin(std::move(badge)); !added) return added;
    app.windows().with("main", [](const shell::window_entry& entry) { hide_on_close(entry.window); });
    auto updater = shell::make_updater_plugin({context.updater_endpoints, context.updater_public_key,
                                               context.identity.version, context.test_build});
    if (!updater) return updater.failure();
    if (auto added = app.add_plugin(std::move(updater.value())); !added) return added;
    if (auto added = app.add_plugin(shell::make_process_plugin()); !added) return added;
    if (auto added = app.add_plugin(shell::make_presence_plugin(app, app.bus())); !added) return added;
    if (auto added = app.add_plugin(make_downloads_plugin(app.bus())); !added) return added;
    return {};
}

}  // namespace

int run(int argc, char** argv) {
    bool automation = false;
    std::vector<std::string> raw(argv, argv + argc);
    const auto own_args = program_arguments(raw, automation);
    auto state = std::make_shared<host_state>();

    shell::app_builder builder;
    // A second launch passes its link here. The window is restored even when apply refuses the
    // arguments, since its result is ignored.
    builder.on_second_instance = [state](shell::application& app, const std::vector<std::string>& args,
                                         const std::string&) {
        bool ignored = false;
        state->links->apply(app, program_arguments(args, ignored));
        restore_main_window(app.windows());
    };
    builder.plugins.push_back(shell::make_opener_plugin());
    builder.plugins.push_back(valid_plugin(web_auth::make_plugin()));
    // The schemes come with the context, built below; no link is applied before then.
    state->links = std::make_unique<deep_links>();
    builder.plugins.push_back(state->links->make_plugin());
    // Uses the arguments saved above, with the automation flag already removed, rather than the
    // list passed in.
    builder.on_launch = [state, own_args](shell::application& app, const std::vector<std::string>&) {
        state->links->apply(app, own_args);
    };
    builder.plugins.push_back(valid_plugin(push::make_plugin()));
    builder.plugins.push_back(shell::make_notification_plugin({"Quelt Desk", "io.quelt.queltdesk"}));

    const auto context = std::make_shared<app_context>(build_context_on_worker());
    state->links->set_schemes(context->deep_link_schemes);
    builder.setup = [context, state](shell::application& app) { return setup(app, *context, *state); };

    auto app = shell::application::build(std::move(builder), shell_config(*context, automation), argc, argv);
    if (!app) {
        std::fprintf(stderr, "quelt-desk: error while building the application: %s\n",
                     app.error_message().c_str());
        std::abort();
    }
    const int status = app.value()->run();
    // A command still running on the task pool (a long download) must not hold the exit up; web
    // storage lives in WebKit's own processes, which flush it themselves when this one ends.
    std::fflush(nullptr);
    // _Exit runs no destructors or exit handlers and need not flush stdio, hence the explicit
    // fflush before it.
    std::_Exit(status);
}

}  // namespace quelt
