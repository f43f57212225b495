/*
 * Checks how an update manifest is parsed for one platform. Each test starts from a fresh
 * good_manifest(), changes it where needed, serialises it and parses the text, so the parser sees
 * the same kind of input as from a server. Failures must come back as error results whose text
 * names the faulty field.
 */
#include "shell/plugins/update_manifest.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Returned by value, so a test can edit its document without affecting the others.
json good_manifest() {
    return json{
        {"version", "0.2.0"},
        {"notes", "Faster inbox"},
        {"date", "2026-12-31T00:00:00Z"},
        {"packages", {{"linux-x86_64", {{"url", "https://dl.example/p.tar.gz"}, {"signature", "c2ln"}}}}}};
}

TEST(update_manifest, reads_a_complete_manifest) {
    auto parsed = parse_update_manifest(good_manifest().dump(), "linux-x86_64");
    ASSERT_TRUE(parsed.ok()) << parsed.error_message();
    EXPECT_EQ(parsed->version, "0.2.0");
    EXPECT_EQ(parsed->notes, "Faster inbox");
    EXPECT_EQ(parsed->date, "2026-12-31T00:00:00Z");
    EXPECT_EQ(parsed->url, "https://dl.example/p.tar.gz");
    EXPECT_EQ(parsed->signature, "c2ln");
}

// Both ways of leaving out a field give an empty optional. Null is accepted for optional fields
// but not for required ones: the url_null case below expects an error.
TEST(update_manifest, optional_fields_may_be_absent_or_null) {
    json doc = good_manifest();
    doc.erase("notes");
    doc["date"] = nullptr;
    auto parsed = parse_update_manifest(doc.dump(), "linux-x86_64");
    ASSERT_TRUE(parsed.ok()) << parsed.error_message();
    EXPECT_FALSE(parsed->notes.has_value());
    EXPECT_FALSE(parsed->date.has_value());
}

// `name` becomes the suffix of the generated test name, so it must be unique and use only letters,
// digits and underscores. `error` is matched as a part of the message, not the whole.
struct broken {
    std::string name;
    std::function<void(json&)> edit;
    std::string error;
};

class update_manifest_broken : public ::testing::TestWithParam<broken> {};

TEST_P(update_manifest_broken, names_the_faulty_field) {
    json doc = good_manifest();
    GetParam().edit(doc);
    auto parsed = parse_update_manifest(doc.dump(), "linux-x86_64");
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error_message().find(GetParam().error), std::string::npos) << parsed.error_message();
}

// Returns a reference into the document, so edits through it change `doc` itself. The non-const
// operator[] inserts missing keys, so after a case erases "packages" this would create it again.
auto& pkg(json& doc) { return doc["packages"]["linux-x86_64"]; }

INSTANTIATE_TEST_SUITE_P(
    cases, update_manifest_broken,
    ::testing::Values(
        broken{"no_version", [](json& d) { d.erase("version"); }, "`version` is missing"},
        broken{"numeric_version", [](json& d) { d["version"] = 2; }, "`version` must be text"},
        broken{"bad_version", [](json& d) { d["version"] = "2.0"; }, "not a semantic version"},
        broken{"numeric_notes", [](json& d) { d["notes"] = 5; }, "`notes` must be text"},
        broken{"object_date", [](json& d) { d["date"] = json::object(); }, "`date` must be text"},
        broken{"no_packages", [](json& d) { d.erase("packages"); }, "`packages` is missing"},
        broken{"packages_list", [](json& d) { d["packages"] = json::array(); },
               "`packages` must be an object"},
        broken{"other_platform_only",
               [](json& d) {
                   // The right-hand side copies the package before the old "packages" object is
                   // replaced, leaving a valid package under the wrong platform key.
                   d["packages"] = {{"linux-riscv64", pkg(d)}};
               },
               "no package for linux-x86_64"},
        broken{"package_text", [](json& d) { pkg(d) = "https://x"; }, "must be an object"},
        broken{"no_url", [](json& d) { pkg(d).erase("url"); }, "`url` is missing"},
        broken{"url_null", [](json& d) { pkg(d)["url"] = nullptr; }, "`url` must be text"},
        broken{"no_signature", [](json& d) { pkg(d).erase("signature"); }, "`signature` is missing"},
        broken{"signature_list", [](json& d) { pkg(d)["signature"] = json::array(); },
               "`signature` must be text"},
        broken{"top_level_list", [](json& d) { d = json::array(); }, "expected an object"}),
    [](const auto& info) { return info.param.name; });

TEST(update_manifest, malformed_json_is_an_error_not_an_exception) {
    // An exception escaping the parser would fail the test before the checks below. The inputs
    // include a truncated object, a trailing comma and bytes that are not UTF-8.
    for (std::string body : {"", "{", "{\"version\": \"0.2.0\",}", "\xff\xfe"}) {
        auto parsed = parse_update_manifest(body, "linux-x86_64");
        ASSERT_FALSE(parsed.ok()) << body;
        EXPECT_NE(parsed.error_message().find("not valid JSON"), std::string::npos);
    }
}

}  // namespace
}  // namespace shell
