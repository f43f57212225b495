/*
 * Holds the hand-written JSON output to the exact bytes that nlohmann::json produces. Strings are
 * compared first, on chosen edge cases and on random bytes, then whole documents from the
 * streaming writer, and last the list answer built on top of it. Misuse of the writer, such as
 * closing what is not open, must throw.
 */
#include "app/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "app/paging.h"
#include "http/message.h"

namespace quelt {
namespace {

// Compact output with non-ASCII text left as it is. The replace handler turns invalid UTF-8 into
// U+FFFD, where the default handler would throw.
std::string dumped(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string written(std::string_view text) {
    std::string out;
    json::append_string(out, text);
    return out;
}

TEST(json_string, escapes_and_repairs_like_the_document_answers) {
    using namespace std::string_literals;
    struct row {
        std::string input;
        std::string expected;
    };
    // Invalid rows follow from the range allowed for the second byte. After F4 only 80 to 8F may
    // come, so F4 90 80 80 breaks at once and gives four replacements. E2 82 is a sound start of a
    // three-byte character, so E2 82 41 gives one replacement and then "A". The row with a zero
    // byte needs the s suffix, since a plain literal would end at the zero.
    const row rows[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\dir\)", R"("C:\\dir\\")"},
        {"/slash stays", R"("/slash stays")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"a\0b"s, R"("a\u0000b")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"Zoë € 😀", "\"Zoë € 😀\""},
        // Each maximal invalid subpart becomes one U+FFFD; the byte that ended it is read again.
        {"\x80", "\"\xEF\xBF\xBD\""},
        {"a\xFFz", "\"a\xEF\xBF\xBDz\""},
        {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // overlong lead
        {"\xE0\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong second byte
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
        {"\xE2\x82\x41", "\"\xEF\xBF\xBD\x41\""},                                      // cut short, then "A"
        {"\xF0\x9F\x98\"", "\"\xEF\xBF\xBD\\\"\""},                                    // cut short by a quote
        {"end\xE2\x82", "\"end\xEF\xBF\xBD\""},                                        // cut short by the end
        {"\xC3\xA9\xC3", "\"\xC3\xA9\xEF\xBF\xBD\""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.input));
        EXPECT_EQ(written(r.input), r.expected);
        // Checks the expected column as well: a mistake there would make it disagree with the
        // library.
        EXPECT_EQ(written(r.input), dumped(r.input));
    }
}

TEST(json_string, matches_the_document_dump_on_random_bytes) {
    // Bytes around every boundary the escaping and the UTF-8 checks care about.
    const unsigned char alphabet[] = {0x00, 0x08, 0x0A, 0x1F, 0x20, '"',  '\\', 'a',  0x7F, 0x80, 0x8F,
                                      0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC,
                                      0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    // A fixed seed repeats the same inputs on each run with a given standard library, so a failure
    // can be reproduced.
    std::mt19937 random(20261231);
    // Both bounds are inclusive, hence the - 1; lengths run from 0 to 10. Drawing from this short
    // alphabet hits broken multi-byte sequences far more often than drawing from all 256 values.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1), length(0, 10);
    for (int n = 0; n < 50000; ++n) {
        std::string input(length(random), '\0');
        for (auto& c : input) c = static_cast<char>(alphabet[pick(random)]);
        ASSERT_EQ(written(input), dumped(input)) << ::testing::PrintToString(input);
    }
}

TEST(json_writer, writes_the_bytes_a_document_dumps) {
    std::string out;
    json::writer w(out);
    w.begin_object();
    // The smallest int64_t is the edge case here: its absolute value does not fit the type, so
    // negating it before printing would overflow.
    w.key("a").begin_array().value(int64_t{0}).value(-1).value(std::numeric_limits<int64_t>::min());
    w.value(std::numeric_limits<int64_t>::max()).begin_object().end_object().begin_array().end_array();
    w.end_array();
    w.key("b").value(true).key("c").value(false).key("d").value(nullptr);
    // An optional without a value is written as null, the same as nullptr.
    w.key("e").value(std::optional<std::string_view>{}).key("f").value(std::optional<std::string_view>{"x"});
    w.key("g").begin_object().key("h\n").value("\"v\"").end_object();
    w.end_object();
    // nlohmann::json sorts object keys, while the writer keeps the order of the calls. The bytes
    // can match only because the keys above are written alphabetically.
    nlohmann::json doc = {
        {"a",
         {0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
          nlohmann::json::object(), nlohmann::json::array()}},
        {"b", true},
        {"c", false},
        {"d", nullptr},
        {"e", nullptr},
        {"f", "x"},
        {"g", {{"h\n", "\"v\""}}},
    };
    EXPECT_EQ(out, dumped(doc));
}

TEST(json_writer, refuses_to_close_what_is_not_open_and_to_nest_without_bound) {
    std::string out;
    json::writer closed(out);
    EXPECT_THROW(closed.end_object(), std::logic_error);
    json::writer dangling(out);
    // The key still waits for its value, so closing the object here would leave broken JSON.
    dangling.begin_object().key("k");
    EXPECT_THROW(dangling.end_object(), std::logic_error);
    json::writer deep(out);
    auto nest = [&] {
        // 65 open arrays must be too many. The test does not pin down at which depth the exception
        // comes.
        for (int i = 0; i < 65; ++i) deep.begin_array();
    };
    EXPECT_THROW(nest(), std::length_error);
}

TEST(list_writer, answers_the_bytes_of_the_list_envelope) {
    struct row {
        paging p;
        int64_t total;
        std::vector<std::string> names;
    };
    const row rows[] = {
        {{1, 20}, 0, {}},                  // empty list still has one page
        {{1, 2}, 5, {"Ann", "Bo \"B\""}},  // partial last page
        {{3, 2}, 6, {"\xFF", "tab\there"}},
        {{7, 100}, 3, {}},  // past the end
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("page " + std::to_string(r.p.page) + " total " + std::to_string(r.total));
        list_writer list(r.p);
        auto items = nlohmann::json::array();
        for (const auto& name : r.names) {
            // "id" before "name" is also the sorted order of the reference document; swapping the
            // two calls would change the bytes.
            list.items().begin_object().key("id").value(7).key("name").value(name).end_object();
            items.push_back({{"id", 7}, {"name", name}});
        }
        auto streamed = list.finish(r.total);
        // The reference takes the slower way, building the whole envelope as a document first.
        // Status, body and headers must all agree with the streamed answer.
        auto reference = http::json_response(200, list_envelope(std::move(items), r.p, r.total));
        EXPECT_EQ(streamed.status, 200);
        EXPECT_EQ(streamed.body, reference.body);
        EXPECT_EQ(streamed.headers, reference.headers);
    }
}

}  // namespace
}  // namespace quelt
