/*
 * Checks the rules for custom field definitions and their values, and the reading of phone numbers
 * in a country's plan. Most cases are table rows that pair an input with the text to be stored,
 * where std::nullopt means it must be refused. Values are cleaned up before they are stored, so
 * the expected text often differs from the input.
 */
#include <gtest/gtest.h>

#include "directory/field_rules.h"
#include "directory/phone_rules.h"

namespace quelt::directory {
namespace {

// The fixed id f1 is what the values bodies below refer to, and the label and name appear in the
// error text as F (f).
field_definition defined(const std::string& type, std::vector<field_option> options = {}) {
    field_definition d;
    d.id = "f1";
    d.name = "f";
    d.label = "F";
    d.field_type = type;
    d.options = std::move(options);
    return d;
}

TEST(field_rules, values_are_checked_and_stored_by_field_type) {
    // The last member says whether the option is active. Old is not, so the select row that picks
    // it is refused although the value exists.
    std::vector<field_option> opts{
        {"Very High", "very_high", "#f00", true}, {"Low", "low", "", true}, {"Old", "old", "", false}};
    struct row {
        std::string type;
        std::string given;
        std::optional<std::string> stored;
    };
    // Choices are matched by value, not by label. Spaces around the items of a multi_select are
    // dropped, and a repeated item is refused. Blank input is trimmed first and stored as empty
    // text, so even a number field accepts it. 2024 is a leap year and 2023 is not, which decides
    // the two 29 February rows.
    const row rows[] = {
        {"number", "12", "12"},
        {"number", "-3.25", "-3.25"},
        {"number", "1e5", std::nullopt},
        {"number", "twelve", std::nullopt},
        {"decimal", ".5", ".5"},
        {"date", "2024-02-29", "2024-02-29"},
        {"date", "2023-02-29", std::nullopt},
        {"date", "2026-13-01", std::nullopt},
        {"date", "31/12/2026", std::nullopt},
        {"datetime", "2026-12-31T23:59", "2026-12-31T23:59"},
        {"datetime", "2026-12-31T24:00", std::nullopt},
        {"select", "very_high", "very_high"},
        {"select", "Very High", std::nullopt},
        {"select", "old", std::nullopt},
        {"radio", "low", "low"},
        {"multi_select", "low, very_high", "low,very_high"},
        {"multi_select", "low,low", std::nullopt},
        {"checkbox", "false", "false"},
        {"checkbox", "1", std::nullopt},
        {"email", "a@b.test", "a@b.test"},
        {"email", "a@b", std::nullopt},
        {"url", "http://x.test", "http://x.test"},
        {"url", "ftp://x.test", std::nullopt},
        {"phone", "+1 (555) 010-0", "+1 (555) 010-0"},
        {"phone", "555-CALL", std::nullopt},
        {"text", "  padded  ", "padded"},
        {"number", "   ", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type + " " + r.given);
        auto d = defined(r.type, opts);
        std::string why;
        auto stored = check_value(d, r.given, why);
        EXPECT_EQ(stored, r.stored);
        // A refusal must come with a reason.
        if (!r.stored) EXPECT_FALSE(why.empty());
    }
}

TEST(field_rules, option_values_come_from_labels) {
    EXPECT_EQ(option_value("Very High"), "very_high");
    // The ends are trimmed, and each run of spaces or tabs becomes a single underscore.
    EXPECT_EQ(option_value("  Two   words\there "), "two_words_here");
    auto d =
        read_definition(nlohmann::json{{"name", "tier"},
                                       {"label", "Tier"},
                                       {"field_type", "select"},
                                       {"options", {"Gold", {{"label", "Very High"}, {"color", "#f00"}}}}});
    ASSERT_TRUE(d);
    ASSERT_EQ(d->options.size(), 2u);
    // An option given as a bare string is its own label, and its value is derived from it.
    EXPECT_EQ(d->options[0].value, "gold");
    EXPECT_EQ(d->options[1].color, "#f00");
    // A select needs options to choose from. The definition after it fails because its default,
    // abc, is not a number.
    EXPECT_FALSE(read_definition(nlohmann::json{{"name", "t"}, {"label", "T"}, {"field_type", "select"}}));
    EXPECT_FALSE(read_definition(
        nlohmann::json{{"name", "t"}, {"label", "T"}, {"field_type", "number"}, {"default_value", "abc"}}));
}

TEST(field_rules, a_values_body_names_the_refused_field) {
    std::vector<field_definition> defs{defined("number")};
    auto ok = read_values(nlohmann::json::array({{{"field_definition_id", "f1"}, {"value", 7}}}), defs);
    ASSERT_TRUE(ok);
    // The JSON number 7 is accepted and kept as text.
    EXPECT_EQ((*ok)[0].value, "7");
    auto bad = read_values(nlohmann::json::array({{{"field_definition_id", "f1"}, {"value", "x"}}}), defs);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message.find("F (f)"), std::string::npos);
    // An id that matches no definition is refused, not skipped.
    EXPECT_FALSE(
        read_values(nlohmann::json::array({{{"field_definition_id", "nope"}, {"value", "1"}}}), defs));
}

TEST(phone_rules, numbers_are_read_in_the_country_plan) {
    country_record india{"IN", "India", "+91", 10, "State", "PIN code"};
    struct row {
        std::string given;
        std::optional<std::string> formatted;
    };
    // Separators are dropped, then the +91, 0091, 0 or bare 91 in front, which has to leave ten
    // digits. 919876543210 has twelve, so its 91 is read as the country code. The last three fail
    // on another country's code, too few digits and a letter.
    const row rows[] = {{"+91 98765 43210", "+91 9876543210"},
                        {"0091 98765-43210", "+91 9876543210"},
                        {"098765 43210", "+91 9876543210"},
                        {"9876543210", "+91 9876543210"},
                        {"919876543210", "+91 9876543210"},
                        {"+44 20 7946 0000", std::nullopt},
                        {"12345", std::nullopt},
                        {"98765x43210", std::nullopt}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.given);
        std::string why;
        auto checked = check_phone(india, r.given, why);
        EXPECT_EQ(checked ? std::optional<std::string>(checked->formatted) : std::nullopt, r.formatted);
    }
}

}  // namespace
}  // namespace quelt::directory
