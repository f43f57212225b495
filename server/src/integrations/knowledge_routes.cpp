/*
 * Serves the knowledge base over HTTP: staff list, read, write and search articles and maintain
 * the product list, while API clients with a token can search public articles. Writes go through
 * save, which lays the request body over an article, validates the result against the workspace's
 * products and stores it together with its folded search text. Both searches share read_search and
 * search_answer, so they accept the same input and answer in the same shape, and differ in which
 * articles they may reach. Store calls here are given the id of the workspace in the context.
 */
#include <algorithm>

#include "app/paging.h"
#include "app/text.h"
#include "auth/crypto.h"
#include "http/url.h"
#include "integrations/knowledge.h"
#include "integrations/public_api.h"
#include "integrations/routes.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

constexpr size_t max_question = 500;
constexpr size_t max_answer = 20000;
constexpr size_t max_link = 2000;
constexpr size_t max_tags = 20;
constexpr size_t max_tag = 50;
constexpr size_t max_query = 500;

knowledge_store& store(context& ctx) { return ctx.svc.store.knowledge(); }
const std::string& ws(const context& ctx) { return ctx.workspace->id; }

// The same text goes out under both "message" and "errors", so a client may read either key.
http::response invalid(const std::string& message) {
    return http::json_response(422, {{"success", false}, {"message", message}, {"errors", message}});
}

// The comparison is exact, case included. The product is returned as a copy, so it does not depend
// on the list staying alive.
std::optional<kb_product> product_of(const std::vector<kb_product>& products, const std::string& value) {
    for (const auto& p : products)
        if (p.value == value) return p;
    return std::nullopt;
}

// The product a tag names (by value or label, in any case), for articles that have none yet.
std::optional<std::string> suggested(const kb_article& a, const std::vector<kb_product>& products) {
    // Tags are tried in their stored order and the first that names a product wins. The product's
    // value is returned even when the tag matched its label, since the value is what an article
    // stores.
    for (const auto& tag : a.tags) {
        auto t = http::ascii_lower(tag);
        for (const auto& p : products)
            if (t == http::ascii_lower(p.value) || t == http::ascii_lower(p.label)) return p.value;
    }
    return std::nullopt;
}

json article_json(const kb_article& a, const std::vector<kb_product>& products) {
    // A workspace without products never asks for one. Once it has some, every article without a
    // product is flagged, and the suggestion is worked out for those alone.
    bool needs = !products.empty() && !a.product;
    json out{{"id", a.id},
             {"question", a.question},
             {"answer", a.answer},
             {"link", a.link},
             {"tags", a.tags},
             {"visibility", a.visibility},
             {"product", a.product.value_or("")},
             {"needs_product", needs},
             {"created_at", tickets::iso_time(a.created_at)},
             {"updated_at", tickets::iso_time(a.updated_at)}};
    if (needs)
        if (auto s = suggested(a, products)) out["suggested_product"] = *s;
    return out;
}

// The returned text is an error; nullopt means either that the field was read or that it was
// absent or null, in which case `out` keeps its value. That is what lets an update send just the
// fields it changes. The contains test must come first, because operator[] on a const json needs
// an existing key.
std::optional<std::string> text_field(const json& body, const char* key, std::string& out) {
    if (!body.contains(key) || body[key].is_null()) return std::nullopt;
    if (!body[key].is_string()) return std::string(key) + " must be text";
    out = trimmed(body[key].get<std::string>());
    return std::nullopt;
}

// The body over `a` (a fresh article or the stored one); an error text when it is refused.
std::optional<std::string> read_article(const json& body, kb_article& a,
                                        const std::vector<kb_product>& products, bool fresh) {
    // Fields are written into `a` as they are read, so a refusal can leave it half changed. The
    // caller must then discard it, as save does with its own copy.
    for (auto [key, field] : {std::pair{"question", &a.question}, {"answer", &a.answer}, {"link", &a.link}})
        if (auto e = text_field(body, key, *field)) return e;
    // These checks look at the merged article, not at the body: an update may omit the question,
    // but sending it blank is refused.
    if (a.question.empty()) return "Question is required";
    if (a.answer.empty()) return "Answer is required";
    if (a.question.size() > max_question) return "The question must be at most 500 characters";
    if (a.answer.size() > max_answer) return "The answer must be at most 20000 characters";
    // An empty link is allowed and clears a stored one. The scheme is compared in lower case,
    // while the link is stored as typed. Whitespace, quotes and angle brackets are refused
    // anywhere in it.
    if (!a.link.empty()) {
        auto lower = http::ascii_lower(a.link);
        bool web = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
        if (!web || a.link.size() > max_link || a.link.find_first_of(" \t\r\n<>\"") != std::string::npos)
            return "The link must be an http or https address";
    }
    if (body.contains("tags") && !body["tags"].is_null()) {
        std::vector<std::string> pieces;
        const auto& t = body["tags"];
        if (t.is_string()) {
            auto text = t.get<std::string>();
            size_t at = 0;
            // Splitting "a, b,,a" gives the pieces "a", " b", "" and "a", which the loop further
            // down reduces to the tags a and b. The last piece has no comma after it and ends the
            // loop; an empty text gives one empty piece.
            while (at <= text.size()) {
                auto comma = text.find(',', at);
                pieces.push_back(
                    text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else if (t.is_array()) {
            for (const auto& v : t) {
                if (!v.is_string()) return "tags must be text";
                pieces.push_back(v.get<std::string>());
            }
        } else {
            return "tags must be a list or a comma-separated text";
        }
        // Tags are replaced as a whole, so an empty list or text removes them all, while a missing
        // or null "tags" never gets here. Blanks and repeats are dropped before the count is
        // checked, so they do not use up the limit.
        a.tags.clear();
        for (auto& p : pieces) {
            p = trimmed(p);
            if (p.empty() || std::find(a.tags.begin(), a.tags.end(), p) != a.tags.end()) continue;
            if (p.size() > max_tag) return "A tag must be at most 50 characters";
            a.tags.push_back(p);
        }
        if (a.tags.size() > max_tags) return "At most 20 tags";
    }
    if (body.contains("visibility") && !body["visibility"].is_null()) {
        if (!body["visibility"].is_string()) return "visibility must be internal or public";
        auto v = http::ascii_lower(trimmed(body["visibility"].get<std::string>()));
        if (v != "internal" && v != "public") return "visibility must be internal or public";
        a.visibility = v;
    } else if (fresh) {
        a.visibility = "internal";
    }
    if (body.contains("product") && !body["product"].is_null()) {
        if (!body["product"].is_string()) return "product must be text";
        auto p = trimmed(body["product"].get<std::string>());
        // An empty text takes the product away, whereas null or a missing key keeps it. A kept
        // product is not checked again, so an article can still be edited after its product has
        // left the list.
        if (p.empty())
            a.product.reset();
        else if (!product_of(products, p))
            return "Unknown product";
        else
            a.product = p;
    }
    return std::nullopt;
}

http::response list_articles(context& ctx) {
    auto p = read_paging(ctx.req, 10);
    if (!p) return p.to_response();
    kb_filter f;
    auto q = ctx.req.query_value("q").value_or("");
    if (q.size() > max_query) return http::error_response(400, "q must be at most 500 bytes");
    // A missing q, or one with no words in it, gives an empty expression.
    f.search_terms = match_expression(q);
    if (auto v = ctx.req.query_value("visibility"); v && !v->empty()) {
        if (*v != "internal" && *v != "public")
            return http::error_response(400, "visibility must be internal or public");
        f.visibility = *v;
    }
    // Just the exact text "true" turns this filter on; any other value leaves it off without an
    // error.
    f.needs_product = ctx.req.query_value("needs_product").value_or("") == "true";
    if (auto pr = ctx.req.query_value("product"); pr && !pr->empty()) f.product = *pr;
    auto products = store(ctx).products(ws(ctx));
    auto page = store(ctx).list_articles(ws(ctx), f, p->page, p->limit);
    json items = json::array();
    for (const auto& a : page.items) items.push_back(article_json(a, products));
    return http::json_response(200, list_envelope(std::move(items), *p, page.total));
}

http::response list_products(context& ctx) {
    json out = json::array();
    for (const auto& p : store(ctx).products(ws(ctx)))
        out.push_back({{"value", p.value}, {"label", p.label}, {"general", p.general}});
    return http::json_response(200, {{"success", true}, {"data", std::move(out)}});
}

http::response set_products(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    // An empty list is accepted. The contains test comes before operator[], which would otherwise
    // add a null "products" to the body.
    if (!body->contains("products") || !(*body)["products"].is_array() || (*body)["products"].size() > 50)
        return invalid("products must be a list of at most 50");
    std::vector<kb_product> products;
    for (const auto& p : (*body)["products"]) {
        // A missing key reads as null here and fails the string test, so the get_ref calls below
        // cannot throw for a wrong type.
        if (!p.is_object() || !p.value("value", json()).is_string() || !p.value("label", json()).is_string())
            return invalid("Each product needs a value and a label");
        kb_product k{trimmed(p["value"].get_ref<const std::string&>()),
                     trimmed(p["label"].get_ref<const std::string&>()), p.value("general", false) == true};
        if (k.value.empty() || k.label.empty() || k.value.size() > 100 || k.label.size() > 100)
            return invalid("Each product needs a value and a label");
        // Values are compared after trimming and with case, so " a" clashes with "a" but "A" does
        // not. Nothing is stored until every entry has passed.
        if (product_of(products, k.value)) return invalid("Product values must differ");
        products.push_back(std::move(k));
    }
    store(ctx).set_products(ws(ctx), products);
    return list_products(ctx);
}

http::response get_article(context& ctx) {
    auto a = store(ctx).find_article(ws(ctx), ctx.param("entry_id"));
    if (!a) return http::error_response(404, "Article not found");
    return http::json_response(200,
                               {{"success", true}, {"data", article_json(*a, store(ctx).products(ws(ctx)))}});
}

// Takes the article by value, so a refused body changes nothing outside this call. `fresh` decides
// the default visibility, the status code and the message.
http::response save(context& ctx, kb_article a, bool fresh) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto products = store(ctx).products(ws(ctx));
    if (auto e = read_article(*body, a, products, fresh)) return invalid(*e);
    a.updated_at = ctx.now();
    // The search text is built from the article after validation and handed over in the same call,
    // so that the index follows what is stored. Saving an article without it would leave searches
    // working on old words.
    store(ctx).save_article(a, search_document(a));
    return http::json_response(fresh ? 201 : 200, {{"success", true},
                                                   {"message", fresh ? "Entry created" : "Entry updated"},
                                                   {"data", article_json(a, products)}});
}

http::response create_article(context& ctx) {
    // Identity, workspace and creation time are set here and are not read from the body, so a
    // client cannot choose them. An update carries them over from the stored article.
    kb_article a;
    a.id = new_uuid();
    a.workspace_id = ws(ctx);
    a.created_at = ctx.now();
    return save(ctx, std::move(a), true);
}

http::response update_article(context& ctx) {
    auto a = store(ctx).find_article(ws(ctx), ctx.param("entry_id"));
    if (!a) return http::error_response(404, "Article not found");
    return save(ctx, std::move(*a), false);
}

http::response delete_article(context& ctx) {
    if (!store(ctx).delete_article(ws(ctx), ctx.param("entry_id")))
        return http::error_response(404, "Article not found");
    return http::json_response(200, {{"success", true}, {"message", "Entry deleted"}});
}

// query, threshold (0..1) and limit (1..20) of a search body.
struct search_request {
    std::string query;
    double threshold = 0;
    int limit = 5;
    std::optional<std::string> product;
};

// Absent or null threshold and limit keep the defaults of the struct. The query is measured after
// trimming.
http::outcome<search_request> read_search(const json& body) {
    search_request r;
    if (!body.contains("query") || !body["query"].is_string() ||
        trimmed(body["query"].get_ref<const std::string&>()).empty())
        return http::http_error{422, "query is required"};
    r.query = trimmed(body["query"].get_ref<const std::string&>());
    if (r.query.size() > max_query) return http::http_error{422, "query must be at most 500 bytes"};
    if (body.contains("threshold") && !body["threshold"].is_null()) {
        // The type is tested before the range, because json values of different types compare by
        // type order, which would say nothing about the number.
        if (!body["threshold"].is_number() || body["threshold"] < 0 || body["threshold"] > 1)
            return http::http_error{422, "threshold must be a number from 0 to 1"};
        r.threshold = body["threshold"].get<double>();
    }
    if (body.contains("limit") && !body["limit"].is_null()) {
        // The value must be a JSON integer, so 5.0 is refused. The range check comes before the
        // conversion to int, so a huge number is refused rather than cut down.
        if (!body["limit"].is_number_integer() || body["limit"] < 1 || body["limit"] > 20)
            return http::http_error{422, "limit must be from 1 to 20"};
        r.limit = body["limit"].get<int>();
    }
    // Unlike the other fields, a product that is not text or is blank is ignored, and the search
    // then runs without one.
    if (body.contains("product") && body["product"].is_string() &&
        !trimmed(body["product"].get_ref<const std::string&>()).empty())
        r.product = trimmed(body["product"].get_ref<const std::string&>());
    return r;
}

http::response search_answer(const search_request& r,
                             const std::vector<std::pair<kb_article, double>>& hits) {
    json results = json::array();
    for (const auto& [a, s] : hits)
        results.push_back({{"id", a.id},
                           {"question", a.question},
                           {"answer", a.answer},
                           {"link", a.link},
                           {"tags", a.tags},
                           {"similarity", s}});
    // The count is read before the results are moved into the answer.
    json data{{"query", r.query}, {"threshold", r.threshold}, {"count", results.size()}};
    data["results"] = std::move(results);
    return http::json_response(
        200, {{"success", true}, {"message", "Knowledge base search completed"}, {"data", std::move(data)}});
}

http::response staff_search(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto r = read_search(*body);
    if (!r) return r.to_response();
    std::vector<std::pair<kb_article, double>> hits;
    auto terms = match_expression(r->query);
    // Passing false opens the search to internal articles as well, where knowledge_answers passes
    // true for public ones. The rest mirrors that function: no terms means no store call, and the
    // threshold is applied after the limit.
    if (!terms.empty())
        for (auto& h : store(ctx).search(ws(ctx), terms, false, r->product, r->limit))
            if (similarity(h.score) >= r->threshold)
                hits.emplace_back(std::move(h.article), similarity(h.score));
    return search_answer(*r, hits);
}

http::response public_search(context& ctx) {
    auto body = ctx.json_body();
    if (!body) return body.to_response();
    auto r = read_search(*body);
    if (!r) return r.to_response();
    std::vector<std::pair<kb_article, double>> hits;
    // Going through knowledge_answers is what keeps internal articles out of this answer. The
    // limit and threshold are passed explicitly, so the defaults of read_search apply and not
    // those of knowledge_answers.
    for (auto& a : knowledge_answers(ctx.svc, ws(ctx), r->product, r->query, r->limit, r->threshold))
        hits.emplace_back(std::move(a.article), a.similarity);
    return search_answer(*r, hits);
}

}  // namespace

// The literal "products" paths have the same shape as {entry_id} for GET and PUT, and are
// registered ahead of it. The v1 route is open to anyone at the router because scoped checks the
// token itself; without that wrapper it would have no check at all.
void register_knowledge_routes(router& r) {
    r.get("/api/knowledge-base", need("knowledge_base", "read"), list_articles);
    r.get("/api/knowledge-base/products", need("knowledge_base", "read"), list_products);
    r.put("/api/knowledge-base/products", need("knowledge_base", "update"), set_products);
    r.post("/api/knowledge-base/create", need("knowledge_base", "create"), create_article);
    r.post("/api/knowledge-base/search", need("knowledge_base", "read"), staff_search);
    r.get("/api/knowledge-base/{entry_id}", need("knowledge_base", "read"), get_article);
    r.put("/api/knowledge-base/{entry_id}", need("knowledge_base", "update"), update_article);
    r.del("/api/knowledge-base/{entry_id}", need("knowledge_base", "delete"), delete_article);
    r.post("/api/v1/knowledge-base/search", allow::anyone, scoped("desk.knowledge.read", public_search));
}

}  // namespace quelt::integrations
