#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "shell/permission_table.h"
#include "shell/plugin.h"
#include "shell/task_pool.h"

namespace shell {

// Turns one bridge message into one reply: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
// Order: parse, permission, plugin and command lookup, argument check, body (pool or main).
// Every path ends in exactly one reply, delivered on the main context.
class bridge {
public:
    using reply_fn = std::function<void(const json& reply)>;
    static constexpr std::size_t max_message_bytes = 16 * 1024 * 1024;

    // `workers` threads run the command bodies that do not belong on the main thread.
    bridge(const permission_table& permissions, app_handle& app, unsigned workers);

    // Plugins keep their registration order; a second plugin of the same name is refused.
    result<void> add_plugin(plugin added);
    const std::deque<plugin>& plugins() const { return m_plugins; }

    // `message` is the JSON text the page posted: {"cmd": "plugin:app|version", "args": {...}}.
    void dispatch(const std::string& window_label, std::string_view message, reply_fn reply);

    static json ok_reply(json value);
    static json error_reply(std::string_view text);

private:
    const command* find_command(std::string_view name) const;
    void run(const command& target, std::string name, json args, std::string window_label, reply_fn reply);

    const permission_table& m_permissions;
    app_handle& m_app;
    std::deque<plugin> m_plugins;  // deque: queued jobs hold references into it
    task_pool m_pool;              // last: joined before the plugins its jobs run are destroyed
};

}  // namespace shell
