/*
 * Fills the demo workspace's knowledge base with three products and a small set of articles
 * covering public and internal visibility, several tags, a non-Latin script and an article without
 * a product. Articles get new ids on each call, and nothing here looks for ones already present.
 */
#include "auth/crypto.h"
#include "demo/seed.h"
#include "integrations/knowledge.h"

namespace quelt {

void seed_demo_knowledge(services& svc, const demo_ids& ids) {
    auto& kb = svc.store.knowledge();
    const auto& ws = ids.demo_workspace;
    // The first value of each product is the key that the product column of the rows below refers
    // to; keep the two in step.
    kb.set_products(
        ws,
        {{"desk", "Quelt Desk", false}, {"sites", "Quelt Sites", false}, {"general", "Everything", true}});
    struct row {
        const char* question;
        const char* answer;
        const char* tags;
        const char* visibility;
        // May be null, meaning that the article belongs to no product.
        const char* product;
    };
    const row rows[] = {
        {"How do I reset my password?",
         "Choose **Forgot password** on the sign-in page and follow the code we mail you.", "account,login",
         "public", "general"},
        {"How do I return a damaged order?",
         "Reply with a photo of the damage and we send you a prepaid return label.", "returns,shipping",
         "public", "desk"},
        {"Where do I change my site's domain?",
         "Open *Settings → Domains* in Quelt Sites and add the new name.", "domains", "public", "sites"},
        {"كيف أستعيد كلمة المرور؟", "اختر **نسيت كلمة المرور** في صفحة الدخول واتبع الرمز المرسل إليك.",
         "الحساب", "public", "general"},
        {"Escalating a refund above 500",
         "Ask a team lead before approving; note the order number in the ticket.", "refunds", "internal",
         "desk"},
        {"Old shipping carriers", "We no longer ship with the regional carrier since 2025.", "sites,shipping",
         "internal", nullptr},
    };
    // Read once, so all the articles carry the same creation and update time.
    int64_t now = svc.now();
    for (const auto& r : rows) {
        kb_article a;
        a.id = new_uuid();
        a.workspace_id = ws;
        a.question = r.question;
        a.answer = r.answer;
        std::string tags = r.tags;
        // Splits on commas without trimming, so the lists must be written without spaces.
        // "account,login" gives "account" from 0 to 7, then starts at 8, finds no further comma
        // and takes "login" as the last tag.
        for (size_t at = 0; at <= tags.size();) {
            auto comma = tags.find(',', at);
            a.tags.push_back(tags.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        a.visibility = r.visibility;
        // Assigning a null pointer to a string is undefined behaviour, hence the test.
        if (r.product) a.product = r.product;
        a.created_at = a.updated_at = now;
        // The search document is derived from the article, so this must come after its fields are
        // filled.
        kb.save_article(a, integrations::search_document(a));
    }
}

}  // namespace quelt
