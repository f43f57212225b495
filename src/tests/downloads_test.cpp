/*
 * Checks how a download gets its place on disk. An offered name is first reduced to a single file
 * name, then create_unused claims a free path for it in the target directory, and the save command
 * accepts only a name with base64 data. The directory test works on real files below the system's
 * temporary directory.
 */
#include "downloads.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(downloads, offered_names_become_one_safe_component) {
    const std::pair<const char*, const char*> rows[] = {
        {"ticket-report-all-demo-2026-12-31.xlsx", "ticket-report-all-demo-2026-12-31.xlsx"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\temp\\agent.csv", "agent.csv"},
        {"..", "download"},
        {"   ", "download"},
        {"bad\nname\t.csv", "bad_name_.csv"},
        {"a:b*c?.csv", "a_b_c_.csv"},
        {"report.csv. . ", "report.csv"},
    };
    for (const auto& [offered, safe] : rows) EXPECT_EQ(quelt::safe_file_name(offered), safe) << offered;
    // 305 characters go in and 200 come out: the stem is cut to 195 so that the five of .xlsx
    // survive.
    auto longest = quelt::safe_file_name(std::string(300, 'x') + ".xlsx");
    EXPECT_EQ(longest.size(), 200u);
    EXPECT_TRUE(longest.ends_with(".xlsx"));
}

TEST(downloads, a_name_in_use_gets_the_next_number_and_nothing_is_overwritten) {
    auto dir = std::filesystem::temp_directory_path() / ("quelt-downloads-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "report.xlsx") << "first";
    std::ofstream(dir / "report (1).xlsx") << "second";
    // The call creates the file it returns, which is why the same request yields (2) and then (3)
    // with nothing written in between.
    EXPECT_EQ(quelt::create_unused(dir, "report.xlsx"), dir / "report (2).xlsx");
    EXPECT_EQ(quelt::create_unused(dir, "report.xlsx"), dir / "report (3).xlsx");
    EXPECT_EQ(quelt::create_unused(dir, "notes"), dir / "notes");
    EXPECT_EQ(quelt::create_unused(dir, "notes"), dir / "notes (1)");
    std::ifstream kept(dir / "report.xlsx");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "first");
    EXPECT_TRUE(quelt::create_unused(dir / "missing", "x.csv").empty());
    std::filesystem::remove_all(dir);
}

TEST(downloads, save_takes_a_name_and_base64_only) {
    // No command is run here, only its argument check, so no bus is needed.
    auto plugin = quelt::make_downloads_plugin(nullptr);
    const auto& save = plugin.commands.at("save");
    for (const auto* bad :
         {R"({})", R"({"name":"a.csv"})", R"({"name":"","data":""})", R"({"name":3,"data":""})",
          R"({"name":"a.csv","data":"not base64!"})", R"([1])"}) {
        EXPECT_FALSE(save.check(nlohmann::json::parse(bad)).ok()) << bad;
    }
    // aGk= is base64 for the two letters hi.
    EXPECT_TRUE(save.check(nlohmann::json{{"name", "a.csv"}, {"data", "aGk="}}).ok());
    EXPECT_EQ(save.affinity, shell::thread_affinity::pool);
}

}  // namespace
