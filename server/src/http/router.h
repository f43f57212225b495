/*
 * Keeps routes in the order they were added, with each pattern cut into segments once, at
 * registration. A lookup takes a path already split the same way, walks the whole table and keeps
 * the best candidate by method and specificity. The result points into the table instead of
 * copying the value.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::http {

using route_params = std::map<std::string, std::string, std::less<>>;

// A table of (method, path pattern, value). Patterns are "/api/roles/{wid}/{role_id}": a "{name}"
// segment matches any one non-empty segment. Where several patterns match, the one with a literal
// segment earliest wins, so "/api/tickets/search" beats "/api/tickets/{ticket_id}".
template <class Value>
class route_table {
public:
    struct match {
        // Points into the table's vector, so a later add can leave it dangling. Null means no
        // route fits both path and method.
        const Value* value = nullptr;
        route_params params;
        std::vector<std::string> allowed_methods;  // filled when the path matched but the method did not
    };

    void add(std::string method, std::string_view pattern, Value value) {
        m_routes.push_back({std::move(method), split_pattern(pattern), std::move(value)});
    }

    match find(std::string_view method, const std::vector<std::string>& segments) const {
        match result;
        const entry* best = nullptr;
        for (const auto& e : m_routes) {
            if (!segments_match(e.segments, segments)) continue;
            // The method is checked before specificity, so a literal route under another method
            // does not hide a parameter route that has the right one.
            if (e.method != method) {
                result.allowed_methods.push_back(e.method);
                continue;
            }
            if (!best || more_specific(e.segments, best->segments)) best = &e;
        }
        if (!best) return result;
        result.value = &best->value;
        result.allowed_methods.clear();
        for (size_t i = 0; i < best->segments.size(); ++i) {
            // The name comes from the pattern and the value from the path at the same index;
            // segments_match has ensured equal lengths.
            if (best->segments[i].is_param) result.params.emplace(best->segments[i].text, segments[i]);
        }
        return result;
    }

private:
    struct segment {
        std::string text;
        bool is_param;
    };
    struct entry {
        std::string method;
        std::vector<segment> segments;
        Value value;
    };

    static std::vector<segment> split_pattern(std::string_view pattern) {
        std::vector<segment> out;
        if (!pattern.empty() && pattern.front() == '/') pattern.remove_prefix(1);
        while (true) {
            auto slash = pattern.find('/');
            auto part = pattern.substr(0, slash);
            // The length test keeps "{}" a literal, since it would give a parameter without a
            // name.
            bool param = part.size() > 2 && part.front() == '{' && part.back() == '}';
            out.push_back({std::string(param ? part.substr(1, part.size() - 2) : part), param});
            if (slash == std::string_view::npos) break;
            pattern.remove_prefix(slash + 1);
        }
        return out;
    }

    static bool segments_match(const std::vector<segment>& pattern, const std::vector<std::string>& path) {
        if (pattern.size() != path.size()) return false;
        for (size_t i = 0; i < path.size(); ++i) {
            if (pattern[i].is_param ? path[i].empty() : pattern[i].text != path[i]) return false;
        }
        return true;
    }

    // Both patterns matched the same path, so their lengths are equal. The first position where
    // the kinds differ decides: for "/a/b", "/a/{x}" beats "/{y}/b" at index 0. A tie returns
    // false, so the route added first stays.
    static bool more_specific(const std::vector<segment>& a, const std::vector<segment>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].is_param != b[i].is_param) return !a[i].is_param;
        }
        return false;
    }

    std::vector<entry> m_routes;
};

}  // namespace quelt::http
