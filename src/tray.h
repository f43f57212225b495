#pragma once
#include <functional>
#include <memory>
#include <gio/gio.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include "shell/result.h"
namespace quelt {
struct tray_actions { std::function<void()> show_main_window; std::function<void()> quit; };
class tray;  // owns the StatusNotifierItem registration
// With no tray host on the bus it logs once and still succeeds.
shell::result<std::unique_ptr<tray>> create_tray(GDBusConnection* bus, GdkPixbuf* icon /*nullable*/,
                                                  tray_actions actions);
}
// The item stays opaque; its deleter lives in tray.cpp so holders need not see the class.
template <>
struct std::default_delete<quelt::tray> {
    void operator()(quelt::tray* item) const;
};
