/*
 * Builds the JavaScript that connects a page to the host. The globals go in first, then the bridge
 * template with the handler name filled in, all inside one function so that its helpers stay out
 * of the page's scope. In the page, invoke posts a command and waits for its reply, listen uses
 * invoke to register a numbered callback, and __dispatch passes a message to the callback of a
 * given number.
 */
#include "shell/user_script.h"

namespace shell {
namespace {

// listen stores the callback before posting, so an event that overtakes the reply still finds it,
// and removes it again if the call fails. Unlistening deletes first and stops if nothing was
// there, so a second call posts nothing.
constexpr const char* k_bridge_source = R"js(
  const handlerName = %HANDLER%;
  const post = (message) => window.webkit.messageHandlers[handlerName].postMessage(message);
  const callbacks = new Map();
  let nextHandler = 1;
  const invoke = async (cmd, args) => {
    const reply = await post({ cmd: String(cmd), args: args === undefined ? {} : args });
    if (reply && reply.ok === true) return reply.value;
    throw new Error(reply && typeof reply.error === 'string' ? reply.error : 'no reply to ' + cmd);
  };
  const listen = async (event, handler) => {
    const handlerId = nextHandler++;
    callbacks.set(handlerId, handler);
    let eventId;
    try {
      eventId = await invoke('plugin:event|listen', { event: String(event), handler: handlerId });
    } catch (error) {
      callbacks.delete(handlerId);
      throw error;
    }
    return async () => {
      if (!callbacks.delete(handlerId)) return;
      await invoke('plugin:event|unlisten', { event: String(event), eventId });
    };
  };
  const dispatch = (handlerId, message) => {
    const handler = callbacks.get(handlerId);
    if (!handler) return;
    try {
      handler(message);
    } catch (error) {
      console.error('[bridge] event handler failed:', error);
    }
  };
  Object.defineProperty(window, '__QUELT__', {
    value: Object.freeze({ invoke, listen, __dispatch: dispatch }),
    enumerable: false, configurable: false, writable: false,
  });
)js";

}  // namespace

std::string bridge_user_script(const std::string& handler_name, const nlohmann::json& globals) {
    // Returning early when the bridge exists leaves the globals of the first run untouched as
    // well.
    std::string script = "(() => {\n  if (window.__QUELT__) return;\n";
    for (const auto& [name, value] : globals.items())
        script += "  window[" + nlohmann::json(name).dump() + "] = Object.freeze(" + value.dump() + ");\n";
    std::string bridge = k_bridge_source;
    const std::string marker = "%HANDLER%";
    // Searching the template alone, before it joins the script, keeps a %HANDLER% inside a
    // global's value from being replaced. Dumping the name as JSON makes it a quoted JavaScript
    // string.
    bridge.replace(bridge.find(marker), marker.size(), nlohmann::json(handler_name).dump());
    script += bridge;
    script += "})();\n";
    return script;
}

}  // namespace shell
