/*
 * Carries a page's message from JSON text to the reply callback. dispatch parses, authorises and
 * checks on the calling thread; run then executes the handler there or on the pool, and a pool
 * answer travels back through invoke_on_main. Failures, including exceptions thrown by a handler,
 * become error replies. Command pointers stay valid because plugins are only appended to a deque,
 * which does not move its elements.
 */
#include "shell/bridge.h"

#include <exception>
#include <memory>
#include <utility>

namespace shell {
namespace {

struct parsed_message {
    std::string cmd;
    json args;
};

result<parsed_message> parse_message(std::string_view text) {
    // The size is tested before any parsing, so an oversized message costs no JSON work; exactly
    // 16 MiB still passes.
    if (text.size() > bridge::max_message_bytes) return make_error("bridge message too large");
    // The false turns parse exceptions off: bad text gives a discarded value, tested below.
    json message = json::parse(text, nullptr, false);
    // A page may post the message as a JSON string instead of an object.
    if (message.is_string()) message = json::parse(message.get_ref<const std::string&>(), nullptr, false);
    // Either parse can have produced the discarded value. Only one layer of quoting is removed, so
    // a doubly encoded message is still a string here and fails the object test.
    if (message.is_discarded()) return make_error("malformed bridge message: not JSON");
    if (!message.is_object()) return make_error("malformed bridge message: not an object");
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
        return make_error("malformed bridge message: no command name");
    // Absent or null args stay an empty object, so the permission check and the handlers can look
    // up keys without testing for an object first.
    parsed_message parsed{cmd->get<std::string>(), json::object()};
    if (const auto args = message.find("args"); args != message.end() && !args->is_null()) {
        if (!args->is_object()) return make_error(parsed.cmd + ": arguments must be an object");
        parsed.args = std::move(*args);
    }
    return parsed;
}

// Shared by the main-thread and pool paths. A handler's exception ends here as an error reply, so
// the caller still has an answer to deliver.
json invoke_body(const command& target, const std::string& name, const command_call& call) {
    try {
        auto outcome = target.handler(call);
        return outcome ? bridge::ok_reply(std::move(outcome.value()))
                       : bridge::error_reply(outcome.error_message());
    } catch (const std::exception& e) {
        return bridge::error_reply(name + " failed: " + e.what());
    } catch (...) {
        return bridge::error_reply(name + " failed");
    }
}

}  // namespace

// The permissions and the application are kept by reference and must outlive the bridge.
bridge::bridge(const permission_table& permissions, app_handle& app, unsigned workers)
    : m_permissions(permissions), m_app(app), m_pool(workers) {}

result<void> bridge::add_plugin(plugin added) {
    for (const auto& existing : m_plugins)
        if (existing.name == added.name) return make_error("plugin " + added.name + " is already registered");
    m_plugins.push_back(std::move(added));
    return {};
}

json bridge::ok_reply(json value) { return json{{"ok", true}, {"value", std::move(value)}}; }
json bridge::error_reply(std::string_view text) { return json{{"ok", false}, {"error", std::string(text)}}; }

// For "plugin:app|version" the prefix is removed, then the first bar splits the rest into "app"
// and "version". A name without the prefix or the bar gives nullptr, just like an unknown plugin
// or command.
const command* bridge::find_command(std::string_view name) const {
    constexpr std::string_view prefix = "plugin:";
    if (!name.starts_with(prefix)) return nullptr;
    name.remove_prefix(prefix.size());
    const auto bar = name.find('|');
    if (bar == std::string_view::npos) return nullptr;
    const auto plugin_name = name.substr(0, bar);
    const auto command_name = name.substr(bar + 1);
    for (const auto& candidate : m_plugins) {
        if (candidate.name != plugin_name) continue;
        const auto found = candidate.commands.find(command_name);
        return found == candidate.commands.end() ? nullptr : &found->second;
    }
    return nullptr;
}

void bridge::dispatch(const std::string& window_label, std::string_view message, reply_fn reply) {
    auto parsed = parse_message(message);
    if (!parsed) return reply(error_reply(parsed.error_message()));
    auto& [name, args] = parsed.value();
    // Permission comes before lookup, so a refused window gets the same kind of answer whether or
    // not the command exists.
    if (auto allowed = m_permissions.check(window_label, name, args); !allowed)
        return reply(error_reply(allowed.error_message()));
    const command* target = find_command(name);
    if (!target || !target->handler) return reply(error_reply("unknown command " + name));
    if (target->check) {
        result<void> checked = make_error("argument check failed");
        try {
            checked = target->check(args);
        } catch (const std::exception& e) {
            checked = make_error(std::string("argument check failed: ") + e.what());
        }
        if (!checked) return reply(error_reply(name + ": " + checked.error_message()));
    }
    // target points into m_plugins, not into the parsed message, so moving name and args leaves it
    // valid.
    run(*target, std::move(name), std::move(args), window_label, std::move(reply));
}

void bridge::run(const command& target, std::string name, json args, std::string window_label,
                 reply_fn reply) {
    // The body runs inline, with no switch of thread, so dispatch itself has to be called on the
    // main thread.
    if (target.affinity == thread_affinity::main) {
        reply(invoke_body(target, name, command_call{args, window_label, m_app}));
        return;
    }
    // Plugins are never removed, so `target` outlives the job. The reply (a WebKit reply and its
    // script context) only passes through the pool: it is moved into the main-loop job, which calls
    // and releases it there.
    m_pool.submit([this, &target, name = std::move(name), args = std::move(args),
                   label = std::move(window_label), reply = std::move(reply)]() mutable {
        json answer = invoke_body(target, name, command_call{args, label, m_app});
        // exchange leaves the job's own reply empty for certain, which a plain move of a
        // std::function does not promise; the callback is then not released on the pool thread.
        invoke_on_main(
            [reply = std::exchange(reply, nullptr), answer = std::move(answer)] { reply(answer); });
    });
}

}  // namespace shell
