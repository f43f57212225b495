#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct window_entry {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

// Windows by label. Every operation on an absent label does nothing. Main thread only.
class window_registry {
public:
    void add(std::string label, window_entry entry);
    const window_entry* find(std::string_view label) const;
    std::vector<std::string> labels() const;
    void with(std::string_view label, const std::function<void(const window_entry&)>& action) const;
    void for_each(const std::function<void(const std::string&, const window_entry&)>& action) const;

private:
    std::map<std::string, window_entry, std::less<>> m_windows;
};

}  // namespace shell
