#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

struct contact_page {
    std::vector<contact_record> items;
    int64_t total = 0;
};

class contact_store {
public:
    virtual ~contact_store() = default;
    virtual void create_contact(const contact_record& contact, int64_t now) = 0;
    // types empty: every type. page is 1-based.
    virtual contact_page list_contacts(const std::string& workspace_id, const std::vector<int>& types,
                                       int page, int limit) = 0;
};

}  // namespace quelt
