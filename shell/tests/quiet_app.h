#pragma once

#include "shell/plugin.h"

namespace shell::testing {

// An application handle for bridge tests that need none of its effects.
class quiet_app final : public app_handle {
public:
    void emit(std::string_view, const json&) override {}
    void show_main_window() override {}
    void exit(int) override {}
    void restart(const std::string&) override {}
};

}  // namespace shell::testing
