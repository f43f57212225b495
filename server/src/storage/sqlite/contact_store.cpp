#include "auth/crypto.h"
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

std::string sqlite_contact_store::find_or_create_by_mobile(const std::string& workspace_id,
                                                           const std::string& phone, const std::string& name,
                                                           int64_t now) {
    return m_db.write([&](connection& c) {
        auto found = c.prepare(
            "SELECT id FROM contacts WHERE workspace_id = ? AND type = 0 AND phone = ? ORDER BY created_at "
            "LIMIT 1");
        found.bind(1, workspace_id).bind(2, phone);
        if (found.step()) return found.text(0);
        std::string id = new_uuid();
        // The number makes a readable code; a code already taken by a hand-made record gets a suffix.
        std::string code = "WA" + phone.substr(phone.rfind('+') == 0 ? 1 : 0);
        auto taken = c.prepare("SELECT 1 FROM contacts WHERE workspace_id = ? AND code = ?");
        taken.bind(1, workspace_id).bind(2, code);
        if (taken.step()) code += "-" + id.substr(0, 8);
        auto s = c.prepare(
            "INSERT INTO contacts (id, workspace_id, type, code, name, display_name, email, phone, "
            "parent_id, created_at) "
            "VALUES (?, ?, 0, ?, ?, ?, '', ?, NULL, ?)");
        s.bind(1, id)
            .bind(2, workspace_id)
            .bind(3, code)
            .bind(4, name)
            .bind(5, name)
            .bind(6, phone)
            .bind(7, now)
            .run();
        return id;
    });
}

int64_t sqlite_contact_store::visit_contacts(const std::string& workspace_id, const std::vector<int>& types,
                                             int page, int limit,
                                             const std::function<void(const contact_view&)>& visit) {
    // Types as a bit mask keeps one prepared statement for any combination.
    int64_t mask = 0;
    for (int t : types) mask |= int64_t{1} << t;
    if (types.empty()) mask = 7;
    return m_db.read([&](connection& c) {
        int64_t total = 0;
        {
            auto n =
                c.prepare("SELECT COUNT(*) FROM contacts WHERE workspace_id = ? AND ((1 << type) & ?) != 0");
            n.bind(1, workspace_id).bind(2, mask);
            if (n.step()) total = n.integer(0);
        }
        auto s = c.prepare(
            "SELECT id, type, code, name, display_name, email, phone, parent_id FROM contacts "
            "WHERE workspace_id = ? AND ((1 << type) & ?) != 0 ORDER BY name, id LIMIT ? OFFSET ?");
        s.bind(1, workspace_id).bind(2, mask).bind(3, limit).bind(4, static_cast<int64_t>(page - 1) * limit);
        while (s.step()) {
            contact_view row{s.text_view(0), static_cast<int>(s.integer(1)),
                             s.text_view(2), s.text_view(3),
                             s.text_view(4), s.text_view(5),
                             s.text_view(6), std::nullopt};
            if (!s.is_null(7)) row.parent_id = s.text_view(7);
            visit(row);
        }
        return total;
    });
}

}  // namespace quelt::sqlite
