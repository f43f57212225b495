#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelt {

struct contact_record {
    std::string id;
    std::string workspace_id;
    int type = 0;  // 0 individual, 1 customer organization, 2 supplier
    std::string code;
    std::string name;
    std::string display_name;
    std::string email;
    std::string phone;
    std::optional<std::string> parent_id;
};

// A listed contact as storage holds it; the views are valid only during the visit.
struct contact_view {
    std::string_view id;
    int type = 0;
    std::string_view code;
    std::string_view name;
    std::string_view display_name;
    std::string_view email;
    std::string_view phone;
    std::optional<std::string_view> parent_id;
};

struct contact_page {
    std::vector<contact_record> items;
    int64_t total = 0;
};

class contact_store {
public:
    virtual ~contact_store() = default;
    virtual void create_contact(const contact_record& contact, int64_t now) = 0;
    // The individual with this phone number, made with `name` when there is none; returns its id.
    virtual std::string find_or_create_by_mobile(const std::string& workspace_id, const std::string& phone,
                                                 const std::string& name, int64_t now) = 0;
    // Visits one page of contacts in list order (name, then id) without copying them, and returns
    // how many match in all. types empty: every type. page is 1-based.
    virtual int64_t visit_contacts(const std::string& workspace_id, const std::vector<int>& types, int page,
                                   int limit, const std::function<void(const contact_view&)>& visit) = 0;

    contact_page list_contacts(const std::string& workspace_id, const std::vector<int>& types, int page,
                               int limit);
};

inline contact_page contact_store::list_contacts(const std::string& workspace_id,
                                                 const std::vector<int>& types, int page, int limit) {
    contact_page out;
    auto owned = [](std::string_view text) { return std::string(text); };
    out.total = visit_contacts(workspace_id, types, page, limit, [&](const contact_view& c) {
        out.items.push_back({owned(c.id), workspace_id, c.type, owned(c.code), owned(c.name),
                             owned(c.display_name), owned(c.email), owned(c.phone),
                             c.parent_id ? std::optional<std::string>(*c.parent_id) : std::nullopt});
    });
    return out;
}

}  // namespace quelt
