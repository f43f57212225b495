#pragma once

#include <exception>
#include <string>

#include "shell/plugin.h"

namespace shell::plugins {

// Command bodies use JSON and the standard library, both of which may throw; the bridge and the
// task pool must only ever see an error value.
template <class Body>
command_handler guarded(std::string name, Body body) {
    return [name = std::move(name), body = std::move(body)](const command_call& call) -> result<json> {
        try {
            return body(call);
        } catch (const std::exception& e) {
            return make_error(name + " failed: " + e.what());
        } catch (...) {
            return make_error(name + " failed");
        }
    };
}

}  // namespace shell::plugins
