#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

using json = nlohmann::json;

// What a command body may reach of the running application. Every member is safe to call from
// any thread: the implementation marshals to the main loop where GTK needs it.
class app_handle {
public:
    virtual ~app_handle() = default;
    // Delivers a host-to-interface event to every listener of `event` in every window.
    virtual void emit(std::string_view event, const json& payload) = 0;
    virtual void show_main_window() = 0;
    virtual void exit(int status) = 0;
    // Replaces the process with `program` (empty: the current executable), same arguments.
    virtual void restart(const std::string& program) = 0;
};

enum class thread_affinity {
    pool,  // default: runs on the task pool, must not touch GTK
    main,  // window queries and anything else that needs the main loop
};

struct command_call {
    const json& args;
    const std::string& window_label;
    app_handle& app;
};

using command_handler = std::function<result<json>(const command_call&)>;
// Checks the arguments before the body runs; returns the shell's argument error text, or nothing.
using argument_check = std::function<result<void>(const json& args)>;

struct command {
    command_handler handler;
    argument_check check;  // optional
    thread_affinity affinity = thread_affinity::pool;
};

struct plugin {
    std::string name;
    std::map<std::string, command, std::less<>> commands;
};

}  // namespace shell
