#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

struct kb_article {
    std::string id;
    std::string workspace_id;
    std::string question;
    std::string answer;
    std::string link;
    std::vector<std::string> tags;
    std::string visibility = "internal";  // "internal" or "public"
    std::optional<std::string> product;   // none: needs a product
    int64_t created_at = 0;
    int64_t updated_at = 0;
};

struct kb_product {
    std::string value;
    std::string label;
    bool general = false;
};

struct kb_filter {
    std::string search_terms;  // an FTS5 expression built by the caller; empty: no text filter
    std::optional<std::string> visibility;
    std::optional<std::string> product;
    bool needs_product = false;
};

struct kb_page {
    std::vector<kb_article> items;
    int64_t total = 0;
};

struct kb_hit {
    kb_article article;
    double score = 0;  // higher is better
};

// The documents the search index holds for an article, as the caller folded them.
struct kb_document {
    std::string question, answer, tags;
};

// Every implementation keeps an article's search document (kb_document, folded by the caller) in the
// transaction that saves or deletes the article, so a search never finds a deleted article or misses a
// saved one, and ranks as SQLite's FTS5 bm25 with the question weighing 4, the tags 2, the answer 1.
class knowledge_store {
public:
    virtual ~knowledge_store() = default;
    virtual void save_article(const kb_article& article,
                              const kb_document& doc) = 0;  // creates or replaces by id
    virtual std::optional<kb_article> find_article(const std::string& workspace_id,
                                                   const std::string& id) = 0;
    virtual bool delete_article(const std::string& workspace_id, const std::string& id) = 0;
    virtual kb_page list_articles(const std::string& workspace_id, const kb_filter& filter, int page,
                                  int limit) = 0;
    // Ranked matches of `terms`; public_only keeps customer-facing articles, and with `product` only
    // that product's and general products' articles.
    virtual std::vector<kb_hit> search(const std::string& workspace_id, const std::string& terms,
                                       bool public_only, const std::optional<std::string>& product,
                                       int limit) = 0;
    virtual std::vector<kb_product> products(const std::string& workspace_id) = 0;
    virtual void set_products(const std::string& workspace_id, const std::vector<kb_product>& products) = 0;
};

}  // namespace quelt
