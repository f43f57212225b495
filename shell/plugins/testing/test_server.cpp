/*
 * Serves canned responses over loopback HTTP. The constructor starts a thread that owns the soup
 * server and runs its main loop, and returns once m_base holds the address. Tests add routes from
 * their own thread with set(), while handle() looks them up on the server thread; m_mutex guards
 * the map between the two.
 */
#include "shell/plugins/testing/test_server.h"

#include <condition_variable>

namespace shell::testing {

test_server::test_server() {
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    std::mutex ready_mutex;
    std::condition_variable ready;
    m_thread = std::thread([&] {
        // The server attaches its sources to the thread's default context, so this must come
        // before it listens.
        g_main_context_push_thread_default(m_context);
        SoupServer* server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server, nullptr, &test_server::handle, this, nullptr);
        // Port 0 lets the system choose a free one, which is then read back from the server's URI.
        soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
        GSList* uris = soup_server_get_uris(server);
        {
            std::lock_guard lock(ready_mutex);
            m_base = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
        }
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        ready.notify_all();
        g_main_loop_run(m_loop);
        soup_server_disconnect(server);
        g_object_unref(server);
        g_main_context_pop_thread_default(m_context);
    });
    std::unique_lock lock(ready_mutex);
    ready.wait(lock, [&] { return !m_base.empty(); });
}

test_server::~test_server() {
    g_main_loop_quit(m_loop);
    m_thread.join();
    // The thread uses the loop and the context until it ends, so both are released after the join.
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void test_server::set(const std::string& path, route r) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(r);
}

void test_server::handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                         gpointer self_ptr) {
    auto* self = static_cast<test_server*>(self_ptr);
    route r{404, "not found"};
    {
        std::lock_guard lock(self->m_mutex);
        // Copied under the lock, so the response can be built after releasing it; an unknown path
        // keeps the 404.
        if (auto it = self->m_routes.find(path); it != self->m_routes.end()) r = it->second;
    }
    soup_server_message_set_status(msg, r.status, nullptr);
    if (!r.location.empty())
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location",
                                     r.location.c_str());
    if (r.chunked) {
        soup_message_headers_set_encoding(soup_server_message_get_response_headers(msg),
                                          SOUP_ENCODING_CHUNKED);
        SoupMessageBody* body = soup_server_message_get_response_body(msg);
        // A body of 25000 bytes is appended as pieces of 10000, 10000 and 5000.
        for (std::size_t at = 0; at < r.body.size(); at += 10000)
            soup_message_body_append(body, SOUP_MEMORY_COPY, r.body.data() + at,
                                     std::min<std::size_t>(10000, r.body.size() - at));
        soup_message_body_complete(body);
    } else {
        soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY, r.body.data(),
                                         r.body.size());
    }
    if (r.delay_ms) {
        // Pausing holds the response back without blocking the server thread; the extra reference
        // keeps the message until the timer fires.
        soup_server_message_pause(msg);
        g_object_ref(msg);
        GSource* timer = g_timeout_source_new(r.delay_ms);
        g_source_set_callback(
            timer,
            [](gpointer m) -> gboolean {
                soup_server_message_unpause(static_cast<SoupServerMessage*>(m));
                g_object_unref(m);
                return G_SOURCE_REMOVE;
            },
            msg, nullptr);
        // Attached to the context this thread runs; g_timeout_add would use the global default
        // one.
        g_source_attach(timer, self->m_context);
        g_source_unref(timer);
    }
}

}  // namespace shell::testing
