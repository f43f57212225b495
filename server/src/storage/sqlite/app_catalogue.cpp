/*
 * Reads and maintains the catalogue of apps, which is not split by workspace. Event types and
 * scopes are lists in memory and JSON arrays in text columns, with a pair of helpers converting
 * between the two. Saving inserts or updates by id after checking that the slug is free, and
 * removing an app also removes its connections.
 */
#include <nlohmann/json.hpp>

#include "storage/sqlite/bridge_store.h"

namespace quelt::sqlite {
namespace {

// Never fails on bad content: text that isn't a JSON array gives an empty list, and elements that
// aren't strings are skipped.
std::vector<std::string> text_list(std::string_view stored) {
    auto parsed = nlohmann::json::parse(stored, nullptr, false);
    std::vector<std::string> out;
    if (!parsed.is_array()) return out;
    for (const auto& v : parsed)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

std::string list_text(const std::vector<std::string>& list) { return nlohmann::json(list).dump(); }

}  // namespace

std::vector<catalogue_app> sqlite_bridge_store::app_catalogue() {
    return m_db.read([&](connection& c) {
        auto s = c.prepare(
            "SELECT id, slug, name, description, logo_url, region, event_types, scopes, connectable, "
            "position "
            "FROM app_catalogue ORDER BY position, name, id");
        std::vector<catalogue_app> out;
        while (s.step()) {
            catalogue_app a;
            a.id = s.text(0);
            a.slug = s.text(1);
            a.name = s.text(2);
            a.description = s.text(3);
            a.logo_url = s.optional_text(4);
            a.region = s.optional_text(5);
            a.event_types = text_list(s.text_view(6));
            a.scopes = text_list(s.text_view(7));
            a.connectable = s.integer(8) != 0;
            a.position = static_cast<int>(s.integer(9));
            out.push_back(std::move(a));
        }
        return out;
    });
}

bool sqlite_bridge_store::save_catalogue_app(const catalogue_app& a, int64_t now) {
    return m_db.write([&](connection& c) {
        // Only a different id counts as a clash, so an app can be saved again under its own slug.
        // The caller gets false and nothing is written.
        auto taken = c.prepare("SELECT 1 FROM app_catalogue WHERE slug = ? AND id != ?");
        taken.bind(1, a.slug).bind(2, a.id);
        bool clash = taken.step();
        taken.run();
        if (clash) return false;
        // created_at is missing from the update part on purpose of keeping the first value: an app
        // saved at 100 and again at 250 has created_at 100 and updated_at 250, although now is
        // bound to both columns.
        auto s = c.prepare(
            "INSERT INTO app_catalogue (id, slug, name, description, logo_url, region, event_types, scopes, "
            "connectable, position, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (id) DO UPDATE SET slug = excluded.slug, name = excluded.name, "
            "description = excluded.description, logo_url = excluded.logo_url, region = excluded.region, "
            "event_types = excluded.event_types, scopes = excluded.scopes, connectable = "
            "excluded.connectable, "
            "position = excluded.position, updated_at = excluded.updated_at");
        s.bind(1, a.id).bind(2, a.slug).bind(3, a.name).bind(4, a.description).bind(5, a.logo_url);
        s.bind(6, a.region).bind(7, list_text(a.event_types)).bind(8, list_text(a.scopes));
        s.bind(9, a.connectable ? 1 : 0).bind(10, a.position).bind(11, now).bind(12, now).run();
        return true;
    });
}

bool sqlite_bridge_store::remove_catalogue_app(const std::string& id) {
    return m_db.write([&](connection& c) {
        // Connections go first, so none is left pointing at a removed app.
        c.prepare("DELETE FROM connected_apps WHERE app_id = ?").bind(1, id).run();
        auto s = c.prepare("DELETE FROM app_catalogue WHERE id = ?");
        s.bind(1, id).run();
        // Counts only the catalogue row; connections deleted above don't affect the answer.
        return s.changes() > 0;
    });
}

}  // namespace quelt::sqlite
