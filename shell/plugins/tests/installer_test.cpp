/*
 * Exercises install_package on archives made in a fresh folder per test. Results are judged from
 * disk: the target of the `current` link and the sorted names under `versions`. An upgrade must
 * switch the link and keep the earlier version; refused installs, run from a table, must leave
 * both as they were. Leftover staging and a stray file are planted by hand to see that they go.
 */
#include "shell/plugins/installer.h"

#include <gtest/gtest.h>

#include "shell/plugins/testing/test_package.h"

namespace shell {
namespace {
namespace fs = std::filesystem;
using testing::make_package;
using testing::temp_dir;

// Gives the link's target as stored, not resolved, so it compares with a relative path. An
// unreadable link gives an empty path, which fails the comparison instead of throwing.
fs::path active(const fs::path& root) {
    std::error_code ec;
    return fs::read_symlink(root / "current", ec);
}

std::vector<std::string> versions_folder(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "versions"))
        names.push_back(entry.path().filename());
    // Directory iteration has no fixed order. Names starting with a dot are listed too, so
    // leftover staging shows up.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(installer, activates_the_new_version_and_keeps_the_previous_one) {
    temp_dir dir;
    fs::path root = dir.path() / "root";
    auto first = install_package(root, make_package(dir.path(), "0.1.20"), "0.1.20");
    ASSERT_TRUE(first.ok()) << first.error_message();
    auto second = install_package(root, make_package(dir.path(), "0.2.0"), "0.2.0");
    ASSERT_TRUE(second.ok()) << second.error_message();

    EXPECT_EQ(active(root), fs::path("versions/0.2.0"));
    // The result is the program's path in its own version folder, not through `current`.
    EXPECT_EQ(*second, root / "versions/0.2.0/bin/quelt-desk");
    EXPECT_EQ(testing::read_file(root / "current/bin/quelt-desk"), "#!/bin/sh\necho 0.2.0\n");
    EXPECT_EQ(versions_folder(root), (std::vector<std::string>{"0.1.20", "0.2.0"}));
}

// `package` is a function because the archive has to be made inside the test's own temporary
// folder; `error` need only be part of the message.
struct refused {
    std::string name;
    std::function<fs::path(const fs::path& dir)> package;
    std::string version;
    std::string error;
};

class installer_refuses : public ::testing::TestWithParam<refused> {};

TEST_P(installer_refuses, leaving_the_running_version_active) {
    temp_dir dir;
    fs::path root = dir.path() / "root";
    // A working install comes first, so there is an active version that a refusal could damage.
    ASSERT_TRUE(install_package(root, make_package(dir.path(), "0.1.20"), "0.1.20").ok());

    auto outcome = install_package(root, GetParam().package(dir.path()), GetParam().version);
    ASSERT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error_message().find(GetParam().error), std::string::npos) << outcome.error_message();
    EXPECT_EQ(active(root), fs::path("versions/0.1.20"));
    EXPECT_EQ(versions_folder(root), std::vector<std::string>{"0.1.20"});  // no staging left behind
}

// In the last case the archive is good and only the version is bad: joined to root/versions,
// "../../escape" would land beside root. The case names become test names, which allow only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, installer_refuses,
    ::testing::Values(refused{"no_program", [](const fs::path& d) { return make_package(d, "0.2.0", false); },
                              "0.2.0", "no executable bin/quelt-desk"},
                      refused{"not_an_archive",
                              [](const fs::path& d) {
                                  testing::write_file(d / "junk.tar.gz", std::string(4096, 'x'));
                                  return d / "junk.tar.gz";
                              },
                              "0.2.0", "could not be unpacked"},
                      refused{"truncated_archive",
                              [](const fs::path& d) {
                                  // Half of a real archive still begins as valid gzip, so it gets
                                  // further than the junk file does.
                                  std::string whole = testing::read_file(make_package(d, "0.2.0"));
                                  testing::write_file(d / "cut.tar.gz", whole.substr(0, whole.size() / 2));
                                  return d / "cut.tar.gz";
                              },
                              "0.2.0", "could not be unpacked"},
                      refused{"version_climbs_out",
                              [](const fs::path& d) { return make_package(d, "0.2.0"); }, "../../escape",
                              "not a semantic version"}),
    [](const auto& info) { return info.param.name; });

TEST(installer, clears_staging_left_by_an_interrupted_install) {
    temp_dir dir;
    fs::path root = dir.path() / "root";
    testing::write_file(root / "versions/.staging-999-1/bin/quelt-desk", "half");
    ASSERT_TRUE(install_package(root, make_package(dir.path(), "0.2.0"), "0.2.0").ok());
    EXPECT_EQ(versions_folder(root), std::vector<std::string>{"0.2.0"});
}

TEST(installer, reinstalling_the_active_version_replaces_its_files) {
    temp_dir dir;
    fs::path root = dir.path() / "root";
    ASSERT_TRUE(install_package(root, make_package(dir.path(), "0.2.0"), "0.2.0").ok());
    // A reinstall that unpacked over the old folder would leave this file behind.
    testing::write_file(root / "versions/0.2.0/stray", "x");
    ASSERT_TRUE(install_package(root, make_package(dir.path(), "0.2.0"), "0.2.0").ok());
    EXPECT_FALSE(fs::exists(root / "versions/0.2.0/stray"));
    EXPECT_EQ(versions_folder(root), std::vector<std::string>{"0.2.0"});
}

}  // namespace
}  // namespace shell
