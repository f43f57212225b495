#pragma once

#include <libsoup/soup.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace shell::testing {

// A loopback HTTP server on its own thread and main context, so blocking clients under test can
// call it from the test thread.
class test_server {
public:
    struct route {
        unsigned status = 200;
        std::string body;
        bool chunked = false;  // no Content-Length
        unsigned delay_ms = 0;
        std::string location = {};  // with a 3xx status: where to
    };

    test_server();
    ~test_server();
    void set(const std::string& path, route r);
    std::string url(const std::string& path) const { return m_base + path; }

private:
    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self);
    void run();

    std::mutex m_mutex;
    std::map<std::string, route> m_routes;
    std::string m_base;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
};

}  // namespace shell::testing
