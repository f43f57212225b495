/*
 * Fetches contacts from an ERP over HTTP, page by page, and turns them into contact records
 * without storing them. fetch_erp_contacts follows next_page, get_page makes one request, and
 * read_erp_page converts a page by building the body a form would send and passing it to
 * read_contact. The first error ends the import, and records read before it stay in the batch, so
 * a caller must look at the error before using them.
 */
#include "directory/erp_import.h"

#include <curl/curl.h>

#include "directory/contact_body.h"

namespace quelt::directory {
namespace {

constexpr size_t max_page_bytes = 4 << 20;
constexpr int max_pages = 100;
constexpr size_t max_records = 20000;

struct sink {
    std::string data;
    bool too_big = false;
};

// libcurl may deliver a page in many pieces, so the limit is checked against the sum before each
// append. Returning fewer bytes than were offered makes libcurl abort the transfer; 4 << 20 is
// 4,194,304 bytes, and a page of exactly that size passes.
size_t collect(char* ptr, size_t size, size_t count, void* user) {
    auto* s = static_cast<sink*>(user);
    if (s->data.size() + size * count > max_page_bytes) {
        s->too_big = true;
        return 0;
    }
    s->data.append(ptr, size * count);
    return size * count;
}

struct page_answer {
    nlohmann::json body;
    std::string error;
};

page_answer get_page(const settings& config, const std::string& url, const std::string& workspace_id) {
    CURL* curl = curl_easy_init();
    if (!curl) return {nullptr, "Could not start a request to the ERP"};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    if (!config.erp_token.empty()) {
        headers = curl_slist_append(headers, ("Authorization: Bearer " + config.erp_token).c_str());
    }
    headers = curl_slist_append(headers, ("X-Desk-Workspace: " + workspace_id).c_str());
    sink answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 302 comes back as the status and is reported as an error
    // below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(config.erp_timeout_ms));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl does not copy the header list, so it can be freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OPERATION_TIMEDOUT) return {nullptr, "The ERP did not answer in time"};
    // Tested before the general failure, because an aborted write also sets rc and would otherwise
    // read as an unreachable ERP.
    if (answer.too_big) return {nullptr, "The ERP sent a page larger than 4 MiB"};
    if (rc != CURLE_OK) return {nullptr, "The ERP could not be reached"};
    if (status < 200 || status > 299) return {nullptr, "The ERP answered " + std::to_string(status)};
    // With exceptions turned off, bad JSON, an empty body included, comes back as a discarded
    // value.
    auto parsed = nlohmann::json::parse(answer.data, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return {nullptr, "The ERP sent an answer that does not read"};
    return {std::move(parsed), ""};
}

std::string text_of(const nlohmann::json& r, const char* key) {
    if (!r.contains(key) || !r[key].is_string()) return {};
    return r[key].get<std::string>();
}

}  // namespace

std::optional<std::string> read_erp_page(const nlohmann::json& page, std::vector<contact_record>& out) {
    if (!page.contains("data") || !page["data"].is_array()) return "an ERP page has no data list";
    for (const auto& r : page["data"]) {
        if (!r.is_object()) return "an ERP record is not an object";
        // An integer 42 and a string "42" both become the id 42. Anything else gives an empty id,
        // which is refused below.
        auto id = r.contains("id") && r["id"].is_number_integer() ? r["id"].dump() : text_of(r, "id");
        auto kind = text_of(r, "kind");
        if (id.empty() || id.size() > 100) return "an ERP record has no id";
        if (kind != "customer" && kind != "supplier" && kind != "person") {
            return "ERP record " + id + " is of an unknown kind";
        }
        // The record as the forms would send it, so it passes the same checks.
        nlohmann::json body{{"type", kind == "customer" ? 1 : kind == "supplier" ? 2 : 0}};
        // Copied without a type check; read_contact judges the values.
        for (const char* key : {"code", "first_name", "last_name", "tax_number", "credit_limit"}) {
            if (r.contains(key)) body[key] = r[key];
        }
        body[kind == "person" ? "display_name" : "company_name"] = r.value("name", nlohmann::json());
        if (!text_of(r, "currency").empty()) body["currency_id"] = r["currency"];
        if (!text_of(r, "email").empty()) body["emails"] = {{{"email", r["email"]}, {"is_primary", true}}};
        if (!text_of(r, "phone").empty())
            body["phone_numbers"] = {{{"number", r["phone"]}, {"is_primary", true}}};
        auto record = read_contact(body, nullptr);
        if (!record) return "ERP record " + id + ": " + record.error().message;
        record->external_id = id;
        record->created_by = "ERP import";
        out.push_back(std::move(*record));
        // `out` grows across pages, so this limits the whole import: record 20000 passes and
        // record 20001 ends it.
        if (out.size() > max_records) return std::string("the ERP offered more than 20000 records");
    }
    return std::nullopt;
}

erp_batch fetch_erp_contacts(const settings& config, const std::string& path,
                             const std::string& workspace_id) {
    erp_batch batch;
    if (config.erp_url.empty()) {
        batch.error = "No ERP is connected to this server";
        return batch;
    }
    int64_t page = 1;
    for (int n = 0; n < max_pages; ++n) {
        auto answer = get_page(config, config.erp_url + path + "?page=" + std::to_string(page), workspace_id);
        if (!answer.error.empty()) {
            batch.error = answer.error;
            return batch;
        }
        if (auto bad = read_erp_page(answer.body, batch.records)) {
            batch.error = "The ERP sent records that do not read: " + *bad;
            return batch;
        }
        const auto& next = answer.body.value("next_page", nlohmann::json());
        if (next.is_null()) return batch;
        // Page numbers must rise, or the loop could fetch the same pages again: after page 3, a
        // next_page of 5 is accepted, but 3 or 2 is refused.
        if (!next.is_number_integer() || next.get<int64_t>() <= page) {
            batch.error = "The ERP's next_page does not move forward";
            return batch;
        }
        page = next.get<int64_t>();
    }
    // Reached when the hundredth page still names a next one; a null there would have returned the
    // batch as complete.
    batch.error = "The ERP offered more than 100 pages";
    return batch;
}

}  // namespace quelt::directory
