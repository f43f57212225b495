/*
 * Verifies the files built into the program against their own records. Each is decompressed and
 * measured, the key order of the interface files is checked, and those files are then requested
 * through the scheme handler, as a page would load them.
 */
#include <gtest/gtest.h>

#include "assets.h"
#include "shell/brotli.h"
#include "shell/scheme_handler.h"

namespace {

TEST(embedded_interface, every_stored_file_decodes_to_its_recorded_size) {
    for (const auto files : {quelt::generated::ui_files(), quelt::generated::icon_files()}) {
        ASSERT_FALSE(files.empty());
        for (const auto& file : files) {
            EXPECT_TRUE(file.key.starts_with("/")) << file.key;
            const auto raw = shell::brotli_decode(file.compressed, file.raw_size);
            ASSERT_TRUE(raw.ok()) << file.key << ": " << raw.error_message();
            EXPECT_EQ(raw->size(), file.raw_size) << file.key;
            // Re-encoding the decoded bytes must give them back: a true round trip.
            EXPECT_EQ(shell::brotli_decode(shell::brotli_encode(*raw, 5).value(), raw->size()).value(), *raw);
        }
    }
}

TEST(embedded_interface, keys_are_sorted_and_unique_for_the_lookup) {
    const auto files = quelt::generated::ui_files();
    // Strictly less covers both demands: equal neighbours would be a duplicate key, a greater one
    // would break the order.
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_LT(files[i - 1].key, files[i].key);
}

TEST(embedded_interface, every_stored_file_is_served_as_itself_and_routes_get_the_entry) {
    const shell::embedded_asset_source source(quelt::generated::ui_files());
    const shell::scheme_handler handler(source, {{"/_app/immutable/"}, "/index.html"}, "app");
    const auto entry = handler.serve("app", "/");
    ASSERT_EQ(entry.status, 200);
    EXPECT_EQ(entry.media_type, "text/html");
    for (const auto& file : source.files()) {
        const auto served = handler.serve("app", file.key);
        EXPECT_EQ(served.status, 200) << file.key;
        EXPECT_EQ(served.body.size(), file.raw_size) << file.key;
        // An unknown route is answered with the entry page, so a status of 200 alone could hide a
        // failed lookup; comparing bodies exposes it. The entry file itself is naturally equal.
        if (file.key != "/index.html") {
            EXPECT_NE(served.body, entry.body) << file.key;
        }
    }
    EXPECT_EQ(handler.serve("app", "/demo/tickets/42").body, entry.body);
}

}  // namespace
