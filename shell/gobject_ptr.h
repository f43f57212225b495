#pragma once

#include <glib-object.h>

#include <utility>

namespace shell {

// Owns one reference to a GObject; copies add a reference, moves transfer it.
template <class T>
class gobject_ptr {
public:
    gobject_ptr() = default;
    // Takes over a reference the caller already owns (a "transfer full" return value).
    static gobject_ptr adopt(T* raw) { return gobject_ptr(raw); }
    // Adds a reference to an object owned elsewhere.
    static gobject_ptr share(T* raw) {
        if (raw) g_object_ref(raw);
        return gobject_ptr(raw);
    }
    gobject_ptr(const gobject_ptr& other) : m_raw(other.m_raw) {
        if (m_raw) g_object_ref(m_raw);
    }
    gobject_ptr(gobject_ptr&& other) noexcept : m_raw(std::exchange(other.m_raw, nullptr)) {}
    gobject_ptr& operator=(gobject_ptr other) noexcept {
        std::swap(m_raw, other.m_raw);
        return *this;
    }
    ~gobject_ptr() {
        if (m_raw) g_object_unref(m_raw);
    }

    T* get() const { return m_raw; }
    T* operator->() const { return m_raw; }
    explicit operator bool() const { return m_raw != nullptr; }

private:
    explicit gobject_ptr(T* raw) : m_raw(raw) {}
    T* m_raw = nullptr;
};

}  // namespace shell
