/*
 * Runs request paths, file keys and whole requests through the asset lookup and the scheme
 * handler, and checks what comes back. The site built at the top compresses a few bodies in memory
 * and offers them through a source, which the lookup test queries directly and the handler tests
 * query by way of serve(). The path table fixes which rule wins for a path, the media type table
 * works on keys alone, and the handler tests add decompression and error responses. Each test
 * builds its own data, so their order does not matter.
 */
#include "shell/asset_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/brotli.h"
#include "shell/scheme_handler.h"

namespace {

// A small stored site: the entry document, a page with its own .html, a folder index, a hashed script.
class stored_site {
public:
    // Fills three parallel vectors first and builds the file records in a second pass, where index
    // i means the same file in all of them. By then the vectors have stopped growing, so a record
    // that refers to a key or a body cannot be left pointing at a string that a reallocation
    // moved.
    stored_site() {
        for (const auto& [key, body] : std::vector<std::pair<std::string, std::string>>{
                 {"/_app/immutable/entry-Ab12.js", "export const entry = 1;"},
                 {"/docs/index.html", "<p>docs</p>"},
                 {"/favicon.svg", "<svg/>"},
                 {"/index.html", "<!doctype html><title>entry</title>"},
                 {"/my file.txt", "spaced"},
                 {"/privacy.html", "<p>privacy</p>"},
             }) {
            m_keys.push_back(key);
            m_data.push_back(shell::brotli_encode(body).value());
            // The length before compression, unlike m_data, which holds the brotli bytes.
            m_sizes.push_back(body.size());
        }
        for (std::size_t i = 0; i < m_keys.size(); ++i) m_files.push_back({m_keys[i], m_data[i], m_sizes[i]});
    }
    // The tests keep the site in a local declared before the source, so the site is destroyed
    // after it.
    shell::embedded_asset_source source() const { return shell::embedded_asset_source(m_files); }

private:
    std::vector<std::string> m_keys, m_data;
    std::vector<std::size_t> m_sizes;
    std::vector<shell::embedded_file> m_files;
};

// A miss below the first path is a 404, while a miss elsewhere falls back to the second:
// "/demo/tickets/42" gets "/index.html", "/_app/immutable/gone-Zz99.js" gets nothing.
shell::asset_lookup_options options() { return {{"/_app/immutable/"}, "/index.html"}; }

struct lookup_case {
    const char* name;
    std::string path;
    int status;
    const char* served_key;  // nullptr when no file is served
};

TEST(asset_lookup, resolves_request_paths_in_the_documented_order) {
    const stored_site site;
    const auto source = site.source();
    // Decoding happens once: "/my%20file.txt" becomes the stored "/my file.txt", but
    // "/my%2520file.txt" becomes "/my%20file.txt", which is no key and so ends at the entry
    // document. The encoded dots below the hashed folder must give 404, although resolving them
    // would lead to the stored "/index.html".
    const std::vector<lookup_case> cases{
        {"root", "/", 200, "/index.html"},
        {"empty", "", 200, "/index.html"},
        {"exact file", "/favicon.svg", 200, "/favicon.svg"},
        {"trailing slash dropped once", "/favicon.svg/", 200, "/favicon.svg"},
        {"page by .html", "/privacy", 200, "/privacy.html"},
        {"folder index", "/docs", 200, "/docs/index.html"},
        {"folder index with slash", "/docs/", 200, "/docs/index.html"},
        {"percent-encoded name", "/my%20file.txt", 200, "/my file.txt"},
        {"route path gets the entry document", "/demo/tickets/42", 200, "/index.html"},
        {"existing hashed script is itself", "/_app/immutable/entry-Ab12.js", 200,
         "/_app/immutable/entry-Ab12.js"},
        {"missing hashed script is not the entry document", "/_app/immutable/gone-Zz99.js", 404, nullptr},
        {"dot segments stay inside the map", "/../../etc/passwd", 200, "/index.html"},
        {"encoded dot segments too", "/%2e%2e/%2e%2e/etc/passwd", 200, "/index.html"},
        {"encoded dots cannot escape the hashed folder", "/_app/immutable/%2e%2e/%2e%2e/index.html", 404,
         nullptr},
        {"decoded only once", "/my%2520file.txt", 200, "/index.html"},
        {"NUL is refused", "/favicon.svg%00.png", 400, nullptr},
        {"malformed escape kept literally", "/100%", 200, "/index.html"},
        {"very long path", "/" + std::string(100000, 'a'), 200, "/index.html"},
    };
    for (const auto& c : cases) {
        const auto found = shell::lookup_asset(source, c.path, options());
        // A status other than found and bad_request counts as 404 here.
        const int status = found.status == shell::lookup_status::found         ? 200
                           : found.status == shell::lookup_status::bad_request ? 400
                                                                               : 404;
        EXPECT_EQ(status, c.status) << c.name;
        if (c.served_key) {
            // Has to be an ASSERT because the next line dereferences the file; it ends the whole
            // test, so later rows go unchecked after such a failure.
            ASSERT_NE(found.file, nullptr) << c.name;
            EXPECT_EQ(found.file->key, c.served_key) << c.name;
        } else {
            EXPECT_EQ(found.file, nullptr) << c.name;
        }
    }
}

// "/photo.JPG" shows that the case of the extension is ignored, and "/dir.v2/file" that a dot in a
// folder name does not start one.
TEST(asset_lookup, media_types_follow_the_extension) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"/index.html", "text/html"},
        {"/_app/immutable/a.js", "text/javascript"},
        {"/a.css", "text/css"},
        {"/favicon.svg", "image/svg+xml"},
        {"/logo.png", "image/png"},
        {"/photo.JPG", "image/jpeg"},
        {"/_app/version.json", "application/json"},
        {"/robots.txt", "text/plain"},
        {"/no-extension", "application/octet-stream"},
        {"/dir.v2/file", "application/octet-stream"},
    };
    for (const auto& [key, type] : cases) EXPECT_EQ(shell::media_type_for(key), type) << key;
}

TEST(scheme_handler, answers_every_request_with_a_media_type) {
    const stored_site site;
    const auto source = site.source();
    const shell::scheme_handler handler(source, options(), "app");
    const auto script = handler.serve("app", "/_app/immutable/entry-Ab12.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.media_type, "text/javascript");
    EXPECT_EQ(script.body, "export const entry = 1;");

    const auto route = handler.serve("app", "/demo/tickets");
    EXPECT_EQ(route.media_type, "text/html");
    EXPECT_EQ(route.body, "<!doctype html><title>entry</title>");

    // Three different refusals: a missing hashed script, a NUL in the path and a foreign scheme.
    // Only "not 200" is required of the status, but the media type must still be set.
    for (const auto& refused : {handler.serve("app", "/_app/immutable/x.js"), handler.serve("app", "/%00"),
                                handler.serve("elsewhere", "/index.html")}) {
        EXPECT_NE(refused.status, 200);
        EXPECT_EQ(refused.media_type, "text/plain");
    }
}

TEST(scheme_handler, corrupt_stored_data_is_an_error_response_not_a_crash) {
    const std::string key = "/index.html";
    const std::string garbage = "definitely not brotli";
    // The lookup of "/" succeeds and picks this file, so the failure can come only from unpacking
    // the body.
    const shell::embedded_file files[] = {{key, garbage, 100}};
    const shell::embedded_asset_source source(files);
    const shell::scheme_handler handler(source, options(), "app");
    const auto served = handler.serve("app", "/");
    EXPECT_EQ(served.status, 500);
    EXPECT_EQ(served.media_type, "text/plain");
}

}  // namespace
