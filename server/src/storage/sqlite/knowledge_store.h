/*
 * Declares the article store used on both SQLite and PostgreSQL, despite its name: the
 * implementation asks the connection for its dialect where the SQL differs. Articles are saved
 * together with the document they are searched by. The database is held by reference and must
 * outlive the store, which keeps no other state between calls.
 */
#pragma once

#include "storage/knowledge_store.h"
#include "storage/sqlite/database.h"

namespace quelt::sqlite {

class sqlite_knowledge_store final : public knowledge_store {
public:
    explicit sqlite_knowledge_store(database& db) : m_db(db) {}
    void save_article(const kb_article& article, const kb_document& doc) override;
    std::optional<kb_article> find_article(const std::string& workspace_id, const std::string& id) override;
    bool delete_article(const std::string& workspace_id, const std::string& id) override;
    kb_page list_articles(const std::string& workspace_id, const kb_filter& filter, int page,
                          int limit) override;
    std::vector<kb_hit> search(const std::string& workspace_id, const std::string& terms, bool public_only,
                               const std::optional<std::string>& product, int limit) override;
    std::vector<kb_product> products(const std::string& workspace_id) override;
    void set_products(const std::string& workspace_id, const std::vector<kb_product>& products) override;

private:
    database& m_db;
};

}  // namespace quelt::sqlite
