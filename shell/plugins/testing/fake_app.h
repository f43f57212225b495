/*
 * Replaces the application in plugin tests: it records events, exits and restarts instead of
 * acting on them, and a helper runs a plugin's command against it.
 */
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/plugin.h"

namespace shell::testing {

class fake_app : public app_handle {
public:
    void emit(std::string_view event, const json& payload) override {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(std::string(event), payload);
    }
    void show_main_window() override {}
    void exit(int status) override { exits.push_back(status); }
    void restart(const std::string& program) override { restarts.push_back(program); }

    // Returns a copy made under the lock, so a test can inspect it while another thread emits.
    std::vector<std::pair<std::string, json>> events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    std::vector<int> exits;
    std::vector<std::string> restarts;

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, json>> m_events;
};

// Runs a command the way the bridge does: the argument check first, then the body.
inline result<json> call(const plugin& p, const std::string& name, const json& args, app_handle& app) {
    // at() throws for a name the plugin does not have.
    const command& c = p.commands.at(name);
    if (c.check)
        if (auto ok = c.check(args); !ok) return ok.failure();
    // Kept in a local so that it lives until the handler returns.
    std::string window = "main";
    return c.handler(command_call{args, window, app});
}

}  // namespace shell::testing
