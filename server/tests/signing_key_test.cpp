/*
 * Checks that a signing key file is created once and then shared, and that a damaged file is left
 * alone. Threads stand in for processes that start at the same moment on one path.
 */
#include "auth/signing_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "auth/crypto.h"
#include "temp_dir.h"

namespace quelt {
namespace {

TEST(SigningKeyFile, ProcessesStartingTogetherAgreeOnOneKey) {
    ASSERT_TRUE(crypto_init());
    testing::temp_dir dir;
    auto file = dir.path() / "shared.key";
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    std::vector<std::string> keys(8);
    std::vector<std::thread> starts;
    for (size_t i = 0; i < keys.size(); ++i)
        starts.emplace_back([&, i] {
            std::string error;
            // A failure is stored as its message, which makes the set below differ from a single
            // key; the length check of 32 guards against all of them failing alike.
            keys[i] = load_or_create_key_file(file, error).value_or("failed: " + error);
        });
    for (auto& t : starts) t.join();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u) << keys[0];
    EXPECT_EQ(keys[0].size(), 32u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the key is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(SigningKeyFile, AFileWithoutAValidKeyIsRefusedNotReplaced) {
    testing::temp_dir dir;
    auto file = dir.path() / "broken.key";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(file) << "short\n";
    std::string error;
    EXPECT_FALSE(load_or_create_key_file(file, error));
    EXPECT_NE(error.find("does not hold a valid key"), std::string::npos) << error;
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "short");
}

}  // namespace
}  // namespace quelt
