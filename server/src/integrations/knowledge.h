#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.h"
#include "storage/knowledge_store.h"

namespace quelt::integrations {

// Words as the search index keeps them: Arabic letters normalised (alef forms, ta marbuta, alef
// maqsura, hamza seats), diacritics and tatweel dropped, common prefixes and suffixes taken off (a
// light stemmer); other words are left to the index's Porter stemmer, which handles English.
std::string fold_text(std::string_view text);
// An FTS5 expression matching any word of the query (each quoted, so no query syntax gets through);
// empty when the query has no words.
std::string match_expression(std::string_view query);
// The rank turned into 0..1, higher meaning a better match.
double similarity(double score);

struct kb_answer {
    kb_article article;
    double similarity = 0;
};

// Customer-facing answers for `text`: public articles of `product` or a general product (any public
// article when no product is given), best first, at least `threshold` similar.
std::vector<kb_answer> knowledge_answers(services& svc, const std::string& workspace_id,
                                         const std::optional<std::string>& product, std::string_view text,
                                         int limit = 3, double threshold = 0);

kb_document search_document(const kb_article& a);

}  // namespace quelt::integrations
