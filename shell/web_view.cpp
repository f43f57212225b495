/*
 * Builds a WebKit view for one window and answers its signals: script messages, navigation, new
 * windows, permission requests, load progress and the end of the web process. create_web_view puts
 * the user script and message handler into a content manager, then attaches a view_state that the
 * handlers receive as their data pointer. A page's message travels as text to on_message together
 * with an answer function that settles the page's promise and may be called later. Navigation and
 * microphone decisions both rest on comparing a URI with app_origin.
 */
#include "shell/web_view.h"

#include <jsc/jsc.h>

#include <memory>

#include "shell/gobject_ptr.h"
#include "shell/open_external.h"

namespace shell {
namespace {

// Owned by the view and deleted with it; the signal handlers only borrow the pointer.
// last_recovery_us stays 0 until the first reload.
struct view_state {
    std::string label;
    std::string app_origin;
    web_view_callbacks callbacks;
    gint64 last_recovery_us = 0;
};

// A crashed page would leave a blank window until the user quits from the tray; load it again,
// but not in a loop when it crashes right away each time.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* state = static_cast<view_state*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const gint64 now = g_get_monotonic_time();
    // After a reload at 100 s, a crash at 104 s is left alone, while one at 111 s is reloaded. The
    // stored time moves only when a reload is made, and the monotonic clock keeps changes of the
    // system time out of the comparison.
    const bool looping = state->last_recovery_us && now - state->last_recovery_us < 10 * G_USEC_PER_SEC;
    g_warning("the page of window %s ended (%s)%s", state->label.c_str(),
              reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash",
              looping ? "; not reloading again so soon" : "; reloading");
    if (looping) return;
    state->last_recovery_us = now;
    webkit_web_view_reload(view);
}

// Timers and sockets of a hidden window must keep running (live ticket events, notifications).
void keep_running_when_hidden(WebKitSettings* settings) {
    // The list owns its features, so it is released only after the loop. Matching by identifier
    // means that a feature this WebKit lacks is just passed over.
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const std::string_view id = webkit_feature_get_identifier(feature);
        if (id == "HiddenPageDOMTimerThrottling" || id == "HiddenPageDOMTimerThrottlingAutoIncreases" ||
            id == "PageVisibilityBasedProcessSuppression")
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}

WebKitSettings* make_settings(const web_view_options& options) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, options.developer_extras);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Voice messages record from the microphone; the permission handler below decides who may.
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mock_capture_devices(settings, options.mock_capture_devices);
    keep_running_when_hidden(settings);
    return settings;
}

void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const json& answer) {
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    const std::string text = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    g_autoptr(JSCValue) value = jsc_value_new_from_json(context, text.c_str());
    if (value)
        webkit_script_message_reply_return_value(reply, value);
    else
        webkit_script_message_reply_return_error_message(reply, "the host produced an unreadable reply");
}

// Returns TRUE to tell WebKit that the reply is taken care of, even if the answer comes after the
// return.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* state = static_cast<view_state*>(data);
    auto context = gobject_ptr<JSCContext>::share(jsc_value_get_context(value));
    // WebKit lends the reply only for the length of the signal, so a reference is taken for a
    // later answer. Copies of the answer function share it, and the last one to go releases it.
    webkit_script_message_reply_ref(reply);
    std::shared_ptr<WebKitScriptMessageReply> held(reply, webkit_script_message_reply_unref);
    // A string is taken as it is, since turning it into JSON would add quotes. Other values are
    // serialised, which gives null for undefined.
    g_autofree char* text =
        jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    bridge::reply_fn answer = [held, context](const json& r) { reply_with(held.get(), context.get(), r); };
    if (!text) {
        answer(bridge::error_reply("malformed bridge message: not JSON"));
        return TRUE;
    }
    // An exception must not pass through WebKit's C code, so it becomes an error reply.
    try {
        state->callbacks.on_message(state->label, text, answer);
    } catch (const std::exception& e) {
        answer(bridge::error_reply(std::string("bridge failure: ") + e.what()));
    }
    return TRUE;
}

// New windows never open in the host: external links go to the desktop's application, as the
// interface's link clicks do, and everything else is dropped.
void open_new_window_outside(const char* uri) {
    if (auto opened = open_external_url(uri ? uri : ""); !opened)
        g_message("new window for %s ignored: %s", uri ? uri : "(none)", opened.error_message().c_str());
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* state = static_cast<view_state*>(data);
    // Must come before the cast below, as a response decision is not a navigation decision. FALSE
    // leaves the choice to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        open_new_window_outside(uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (uri && is_allowed_navigation(state->app_origin, uri)) return FALSE;
    g_message("navigation to %s refused", uri ? uri : "(none)");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Denies by default: other kinds of request, and media requests that grants_microphone turns down,
// fall through to the end. What is judged is the URI of the view, not that of a frame inside it.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    auto* state = static_cast<view_state*>(data);
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const char* uri = webkit_web_view_get_uri(view);
        if (grants_microphone(state->app_origin, uri ? uri : "",
                              webkit_user_media_permission_is_for_audio_device(media),
                              webkit_user_media_permission_is_for_video_device(media))) {
            webkit_permission_request_allow(request);
            return TRUE;
        }
    }
    webkit_permission_request_deny(request);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    open_new_window_outside(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    // A null view tells WebKit that none was made, so no window opens.
    return nullptr;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<view_state*>(data);
    if (event == WEBKIT_LOAD_COMMITTED && state->callbacks.on_load_committed)
        state->callbacks.on_load_committed(state->label);
}

}  // namespace

bool is_allowed_navigation(const std::string& app_origin, std::string_view uri) {
    if (uri == "about:blank" || uri == "about:srcdoc") return true;
    // Stripped after the about: test, so that blob:about:blank does not pass by it.
    if (uri.starts_with("blob:")) uri.remove_prefix(5);
    if (!uri.starts_with(app_origin)) return false;
    const auto rest = uri.substr(app_origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool grants_microphone(const std::string& app_origin, std::string_view page_uri, bool audio, bool video) {
    if (!audio || video || page_uri.starts_with("blob:")) return false;
    // The prefix test is not redundant: it shuts out about:blank and about:srcdoc, which
    // is_allowed_navigation accepts whatever the origin.
    return page_uri.starts_with(app_origin) && is_allowed_navigation(app_origin, page_uri);
}

WebKitWebView* create_web_view(const web_view_options& options, web_view_callbacks callbacks) {
    auto settings = gobject_ptr<WebKitSettings>::adopt(make_settings(options));
    auto content = gobject_ptr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    // Runs before the page's own scripts and only in the top frame, so it does not set up the
    // bridge in subframes.
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(options.user_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    // The name has to equal the one built into the user script, which looks it up under
    // messageHandlers.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content.get(), options.handler_name.c_str(), nullptr);

    // The context, content manager and automation flag can be set only at construction, so they
    // are passed as properties here.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", options.context,
                                              "settings", settings.get(), "user-content-manager",
                                              content.get(), "is-controlled-by-automation",
                                              options.controlled_by_automation, nullptr));
    auto* state = new view_state{options.label, options.app_origin, std::move(callbacks)};
    g_object_set_data_full(G_OBJECT(view), "shell-view-state", state,
                           [](gpointer data) { delete static_cast<view_state*>(data); });
    // The part after the colons limits the handler to messages sent under this name.
    const std::string signal = "script-message-with-reply-received::" + options.handler_name;
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_script_message), state);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
    g_signal_connect(view, "create", G_CALLBACK(on_create), state);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), state);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), state);
    // The view still carries GTK's floating reference, which the container it is added to takes
    // over.
    return view;
}

}  // namespace shell
