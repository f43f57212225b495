#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/context.h"
#include "http/router.h"

namespace quelt {

enum class guard {
    none,
    // A valid access or workspace token.
    user,
    // Also a workspace the user belongs to: the {wid} path parameter, else the organization_id
    // query, else the workspace token's org_id. A token of another workspace is refused (403).
    workspace,
};

using handler = std::function<http::response(context&)>;

class router {
public:
    void add(std::string method, std::string_view pattern, guard g, handler h);
    void get(std::string_view pattern, guard g, handler h) { add("GET", pattern, g, std::move(h)); }
    void post(std::string_view pattern, guard g, handler h) { add("POST", pattern, g, std::move(h)); }
    void put(std::string_view pattern, guard g, handler h) { add("PUT", pattern, g, std::move(h)); }
    void del(std::string_view pattern, guard g, handler h) { add("DELETE", pattern, g, std::move(h)); }

    http::response dispatch(const http::request& req, services& svc) const;

private:
    struct route {
        guard g;
        handler h;
    };
    http::route_table<route> m_table;
};

}  // namespace quelt
