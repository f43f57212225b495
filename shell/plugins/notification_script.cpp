/*
 * Supplies a page script that replaces window.Notification with a class backed by the host's
 * notification commands. Constructing an object sends its title and plain options to the host, and
 * the reply is turned into a `show` or `error` event. The permission is cached in the page: one
 * query at load fills it, and requestPermission updates it.
 */
#include "shell/plugins/notification_script.h"

namespace shell {

// The script does nothing unless window.__QUELT__ already exists, and the `__quelt` marker stops a
// second run from wrapping the class again. Permission reads 'default' until the first query
// answers, and stays so if that query fails. Events are raised only after the host replies, so a
// page can still set onshow right after construction.
std::string notification_user_script() {
    // The `js` delimiter lets the script contain a parenthesis followed by a quote without ending
    // the literal.
    return R"js((() => {
  const host = window.__QUELT__;
  if (!host || window.Notification?.__quelt) return;
  let permission = 'default';
  const asPermission = (answer) =>
    answer === 'granted' || answer === 'denied' ? answer : 'default';
  // Only what crosses the bridge as JSON; callbacks and data stay in the page.
  const plainOptions = (options) => {
    const out = {};
    for (const key of ['body', 'icon', 'tag', 'lang', 'dir', 'badge', 'image']) {
      if (typeof options?.[key] === 'string') out[key] = options[key];
    }
    for (const key of ['silent', 'requireInteraction']) {
      if (typeof options?.[key] === 'boolean') out[key] = options[key];
    }
    return out;
  };
  class HostNotification extends EventTarget {
    constructor(title, options = {}) {
      super();
      this.title = String(title);
      Object.assign(this, { body: '', icon: '', tag: '' }, plainOptions(options));
      this.data = options?.data ?? null;
      this.onclick = this.onclose = this.onerror = this.onshow = null;
      host.invoke('plugin:notification|notify', { options: { ...plainOptions(options), title: this.title } }).then(
        () => this.dispatchEvent(new Event('show')),
        (error) => {
          console.error('[notification] could not show:', error);
          this.dispatchEvent(new Event('error'));
        });
    }
    dispatchEvent(event) {
      const handler = this['on' + event.type];
      if (typeof handler === 'function') handler.call(this, event);
      return super.dispatchEvent(event);
    }
    close() {}
    static get permission() { return permission; }
    static get maxActions() { return 0; }
    static async requestPermission(callback) {
      let answer = 'default';
      try {
        answer = asPermission(await host.invoke('plugin:notification|request_permission', {}));
      } catch (error) {
        console.error('[notification] permission request failed:', error);
      }
      permission = answer;
      if (typeof callback === 'function') callback(answer);
      return answer;
    }
  }
  Object.defineProperty(HostNotification, '__quelt', { value: true });
  host.invoke('plugin:notification|is_permission_granted', {}).then(
    (granted) => { permission = granted === true ? 'granted' : granted === false ? 'denied' : 'default'; },
    () => {});
  Object.defineProperty(window, 'Notification', { value: HostNotification, configurable: true, writable: true });
})();
)js";
}

}  // namespace shell
