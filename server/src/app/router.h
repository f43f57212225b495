/*
 * Declares the router that ties a method and path pattern to an access rule and a handler. Routes
 * are added first, through add or its per-method shorthands; dispatch is const and leaves the
 * tables unchanged.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/access.h"
#include "app/context.h"
#include "http/router.h"

namespace quelt {

using handler = std::function<http::response(context&)>;

// One row of the route → permission table.
struct route_entry {
    std::string method;
    std::string pattern;
    access need;
};

class router {
public:
    void add(std::string method, std::string_view pattern, access a, handler h);
    void get(std::string_view pattern, access a, handler h) { add("GET", pattern, a, std::move(h)); }
    void post(std::string_view pattern, access a, handler h) { add("POST", pattern, a, std::move(h)); }
    void put(std::string_view pattern, access a, handler h) { add("PUT", pattern, a, std::move(h)); }
    void del(std::string_view pattern, access a, handler h) { add("DELETE", pattern, a, std::move(h)); }

    http::response dispatch(const http::request& req, services& svc) const;
    const std::vector<route_entry>& entries() const { return m_entries; }

private:
    struct route {
        access need;
        handler h;
    };
    // Used to find the route for a request; holds the handler and its access rule.
    http::route_table<route> m_table;
    // The same routes in the order they were added, without handlers, for listing. Both are filled
    // only by add, which keeps them in step.
    std::vector<route_entry> m_entries;
};

// The table as JSON rows {method, path, guard, permission}: `quelt-server routes` prints it.
std::string describe_routes(const router& r);

}  // namespace quelt
