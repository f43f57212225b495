#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/bridge.h"

namespace shell {

struct web_view_options {
    WebKitWebContext* context = nullptr;
    std::string label;
    std::string user_script;
    std::string handler_name = "quelt";
    std::string app_origin;  // "quelt://app": the only main-frame destination
    bool developer_extras = false;
    bool controlled_by_automation = false;
    bool mock_capture_devices = false;  // test builds: a generated microphone instead of the real one
};

struct web_view_callbacks {
    std::function<void(const std::string& label, std::string message, bridge::reply_fn reply)> on_message;
    std::function<void(const std::string& label)> on_load_committed;
};

// Frames may show the app origin plus the blank documents and blobs the app creates itself.
bool is_allowed_navigation(const std::string& app_origin, std::string_view uri);

// The microphone is granted to the app's own pages and to nothing else: no camera, no screen, no
// other permission, and never to a page of another origin.
bool grants_microphone(const std::string& app_origin, std::string_view page_uri, bool audio, bool video);

// A view with the bridge handler, the user script and the navigation policy attached.
// Returns a floating reference, ready for gtk_container_add.
WebKitWebView* create_web_view(const web_view_options& options, web_view_callbacks callbacks);

}  // namespace shell
