#include "storage/sqlite/stores.h"

namespace quelt::sqlite {

void sqlite_contact_store::create_contact(const contact_record& r, int64_t now) {
    m_db.write([&](connection& c) {
        auto s = c.prepare(
            "INSERT INTO contacts (id, workspace_id, type, code, name, display_name, email, phone, "
            "parent_id, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, r.id).bind(2, r.workspace_id).bind(3, r.type).bind(4, r.code).bind(5, r.name);
        s.bind(6, r.display_name).bind(7, r.email).bind(8, r.phone).bind(9, r.parent_id).bind(10, now).run();
    });
}

contact_page sqlite_contact_store::list_contacts(const std::string& workspace_id,
                                                 const std::vector<int>& types, int page, int limit) {
    // Types as a bit mask keeps one prepared statement for any combination.
    int64_t mask = 0;
    for (int t : types) mask |= int64_t{1} << t;
    if (types.empty()) mask = 7;
    return m_db.read([&](connection& c) {
        contact_page out;
        {
            auto n =
                c.prepare("SELECT COUNT(*) FROM contacts WHERE workspace_id = ? AND ((1 << type) & ?) != 0");
            n.bind(1, workspace_id).bind(2, mask);
            if (n.step()) out.total = n.integer(0);
        }
        auto s = c.prepare(
            "SELECT id, workspace_id, type, code, name, display_name, email, phone, parent_id FROM contacts "
            "WHERE workspace_id = ? AND ((1 << type) & ?) != 0 ORDER BY name, id LIMIT ? OFFSET ?");
        s.bind(1, workspace_id).bind(2, mask).bind(3, limit).bind(4, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) {
            out.items.push_back({s.text(0), s.text(1), static_cast<int>(s.integer(2)), s.text(3), s.text(4),
                                 s.text(5), s.text(6), s.text(7), s.optional_text(8)});
        }
        return out;
    });
}

}  // namespace quelt::sqlite
