/*
 * Runs the updater plugin end to end against a local HTTP server, with packages signed by keys
 * made in the test. The usual path is publish(), then "check", which returns an offer with a
 * `rid`, then "download" and "install" or the combined command, each naming that `rid`. Results
 * are read from the install folder, the events recorded by fake_app and the process-wide restart
 * program. SetUp clears the folder and the restart program, so tests do not depend on each other's
 * order.
 */
#include "shell/plugins/updater.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "shell/plugins/installer.h"
#include "shell/plugins/minisign.h"
#include "shell/plugins/testing/fake_app.h"
#include "shell/plugins/testing/test_package.h"
#include "shell/plugins/testing/test_server.h"

namespace shell {
namespace {
namespace fs = std::filesystem;
using testing::call;
using testing::fake_app;
using testing::test_server;

// The updater installs under the user data folder; each test process gets its own.
class updater : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the folder outlives this function and stays until the process exits. GLib
        // remembers the user data folder after first use, so the variable has to be set before
        // anything asks for it.
        static testing::temp_dir data_home;
        g_setenv("XDG_DATA_HOME", data_home.path().c_str(), TRUE);
    }

    void SetUp() override {
        // Removing a folder that does not exist is not an error, and other failures are ignored
        // through the error code instead of throwing.
        std::error_code ignored;
        fs::remove_all(default_install_root(), ignored);
        set_restart_program("");
        // The package holds 0.2.0 whatever version publish() announces, so tests that install must
        // offer 0.2.0 to match.
        package_bytes = testing::read_file(testing::make_package(work.path(), "0.2.0"));
    }

    // The final `true` lets the plugin use plain http on the loopback server. It does not open
    // http to other hosts, as the settings and redirect tests show.
    plugin make(std::string current = "0.1.20") {
        auto made = make_updater_plugin({{server.url("/downloads/desk/updater/latest.json")},
                                         minisign::public_key_setting(minisign::public_half(key)),
                                         std::move(current),
                                         true});
        // A non-void function cannot use ASSERT_TRUE, so a failure is reported here and the
        // function still goes on to value().
        EXPECT_TRUE(made.ok()) << made.error_message();
        return std::move(made).value();
    }

    // Serves a manifest offering `version` and a package signed with `signer`.
    void publish(const std::string& version, const std::string& served_bytes, bool chunked = false,
                 const minisign::secret_key* signer = nullptr) {
        // The signature covers `package_bytes`, not `served_bytes`, so passing different bytes to
        // serve gives a package that fails its own signature. A null `signer` means the fixture's
        // key, the one make() configures.
        std::string sig = minisign::sign(signer ? *signer : key, minisign::as_bytes(package_bytes),
                                         "timestamp:1767150000 file:quelt-desk.tar.gz");
        json manifest{{"version", version},
                      {"notes", "Release notes"},
                      {"date", "2026-12-31"},
                      {"packages",
                       {{"linux-x86_64",
                         {{"url", server.url("/downloads/desk/updater/quelt-desk.tar.gz")},
                          {"signature", minisign::to_base64(minisign::as_bytes(sig))}}}}}};
        server.set("/downloads/desk/updater/latest.json", {200, manifest.dump()});
        server.set("/downloads/desk/updater/quelt-desk.tar.gz", {200, served_bytes, chunked});
    }

    test_server server;
    testing::temp_dir work;
    minisign::secret_key key = minisign::generate_key();
    std::string package_bytes;
    fake_app app;
};

TEST_F(updater, same_or_older_version_is_current) {
    plugin p = make();
    // A pre-release ranks below its release, so 0.1.20-rc.1 is older than the running 0.1.20. No
    // update is a successful null answer, not an error.
    for (std::string offered : {"0.1.20", "0.1.19", "0.1.20-rc.1"}) {
        publish(offered, package_bytes);
        auto answer = call(p, "check", {{"timeout", 15000}}, app);
        ASSERT_TRUE(answer.ok()) << answer.error_message();
        EXPECT_TRUE(answer->is_null()) << offered;
    }
}

TEST_F(updater, newer_version_is_described) {
    plugin p = make();
    publish("0.2.0", package_bytes);
    auto answer = call(p, "check", {{"timeout", 15000}}, app);
    ASSERT_TRUE(answer.ok()) << answer.error_message();
    EXPECT_EQ((*answer)["version"], "0.2.0");
    EXPECT_EQ((*answer)["currentVersion"], "0.1.20");
    EXPECT_EQ((*answer)["body"], "Release notes");
    EXPECT_EQ((*answer)["date"], "2026-12-31");
    // Later commands use this number to name the offer, so it has to be an integer they can send
    // back.
    EXPECT_TRUE((*answer)["rid"].is_number_integer());
}

TEST_F(updater, check_failures_are_errors_with_a_reason) {
    plugin p = make();
    struct failing {
        test_server::route manifest;
        json args;
        std::string error;
    };
    // The last route holds its answer back beyond the 200 ms limit. Its body would otherwise give
    // the missing `version` error, so the message shows that the timeout struck first.
    for (const auto& c : {failing{{404, "gone"}, {{"timeout", 15000}}, "404"},
                          failing{{200, "{not json"}, {{"timeout", 15000}}, "not valid JSON"},
                          failing{{200, "{}"}, {{"timeout", 15000}}, "`version` is missing"},
                          failing{{200, "{}", false, 3000}, {{"timeout", 200}}, "timed out after 200 ms"}}) {
        server.set("/downloads/desk/updater/latest.json", c.manifest);
        auto answer = call(p, "check", c.args, app);
        ASSERT_FALSE(answer.ok());
        EXPECT_NE(answer.error_message().find(c.error), std::string::npos) << answer.error_message();
    }
}

TEST_F(updater, download_and_install_can_run_as_two_steps) {
    plugin p = make();
    publish("0.2.0", package_bytes);
    auto offer = call(p, "check", {{"timeout", 15000}}, app);
    ASSERT_TRUE(offer.ok()) << offer.error_message();
    json rid{{"rid", (*offer)["rid"]}};
    // Knowing the offer is not enough: install before download must fail with a message that names
    // the `rid`.
    auto early = call(p, "install", rid, app);
    ASSERT_FALSE(early.ok());
    EXPECT_EQ(early.error_message(), "update " + (*offer)["rid"].dump() + " has not been downloaded");
    ASSERT_TRUE(call(p, "download", rid, app).ok());
    // symlink_status looks at the link itself, so even a dangling "current" would be noticed.
    // Downloading alone must not switch versions.
    EXPECT_FALSE(fs::exists(fs::symlink_status(default_install_root() / "current")));
    ASSERT_TRUE(call(p, "install", rid, app).ok());
    // The link target is relative to the install root, so it is compared as stored and not
    // resolved.
    EXPECT_EQ(fs::read_symlink(default_install_root() / "current"), fs::path("versions/0.2.0"));
}

TEST_F(updater, redirects_are_followed_only_to_allowed_addresses) {
    plugin p = make();
    publish("0.2.0", package_bytes);
    // The manifest moves within the loopback server: followed.
    test_server::route manifest = {302, ""};
    // The second plugin starts at /moved.json, so getting version 0.2.0 proves that the redirect
    // was followed to the real manifest.
    manifest.location = server.url("/downloads/desk/updater/latest.json");
    server.set("/moved.json", manifest);
    auto moved = make_updater_plugin({{server.url("/moved.json")},
                                      minisign::public_key_setting(minisign::public_half(key)),
                                      "0.1.20",
                                      true});
    ASSERT_TRUE(moved.ok());
    auto followed = call(*moved, "check", {{"timeout", 15000}}, app);
    ASSERT_TRUE(followed.ok()) << followed.error_message();
    EXPECT_EQ((*followed)["version"], "0.2.0");

    // To plain http elsewhere: refused before any connection is tried (the address does not answer).
    manifest.location = "http://10.255.255.1/latest.json";
    // Replaces the route for the same plugin, so the redirect target is the one thing that differs
    // from the accepted check.
    server.set("/moved.json", manifest);
    auto refused = call(*moved, "check", {{"timeout", 15000}}, app);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error_message().find("redirected to a refused address"), std::string::npos)
        << refused.error_message();
}

TEST_F(updater, download_and_install_reports_progress_then_installs) {
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with length");
        std::error_code ignored;
        // Clears what the first pass installed; otherwise the second pass could succeed on old
        // files.
        fs::remove_all(default_install_root(), ignored);
        plugin p = make();
        publish("0.2.0", package_bytes, chunked);
        auto offer = call(p, "check", {{"timeout", 15000}}, app);
        ASSERT_TRUE(offer.ok()) << offer.error_message();
        // A recorder used for this one command, so its event list holds nothing from the check.
        fake_app progress;
        auto done = call(p, "download_and_install",
                         {{"rid", (*offer)["rid"]}, {"onEvent", "updater-progress-1"}}, progress);
        ASSERT_TRUE(done.ok()) << done.error_message();

        auto events = progress.events();
        // Started, at least one Progress and Finished. The check also keeps front() and back()
        // from running on an empty list.
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front().second["event"], "Started");
        // A chunked response does not announce its size, so Started must leave out contentLength
        // instead of giving a made-up value.
        EXPECT_EQ(events.front().second["data"].contains("contentLength"), !chunked);
        if (!chunked) {
            EXPECT_EQ(events.front().second["data"]["contentLength"], package_bytes.size());
        }
        EXPECT_EQ(events.back().second["event"], "Finished");
        std::size_t received = 0;
        // Skips the first and last events. The chunk lengths in between must add up to the package
        // size, which catches lost or doubly counted data.
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].first, "updater-progress-1");
            EXPECT_EQ(events[i].second["event"], "Progress");
            received += events[i].second["data"]["chunkLength"].get<std::size_t>();
        }
        EXPECT_EQ(received, package_bytes.size());

        fs::path program = default_install_root() / "versions/0.2.0/bin/quelt-desk";
        EXPECT_EQ(testing::read_file(default_install_root() / "current/bin/quelt-desk"),
                  "#!/bin/sh\necho 0.2.0\n");
        // The restart program is the path inside the version folder, not the one through the
        // "current" link.
        EXPECT_EQ(restart_program(), program.string());
        // is_empty throws on a missing path, so this requires that the downloads folder remains
        // and that the package file has been removed from it.
        EXPECT_TRUE(fs::is_empty(default_install_root() / "downloads"));
    }
}

TEST_F(updater, a_package_that_fails_verification_is_never_installed) {
    minisign::secret_key stranger = minisign::generate_key();
    std::string flipped = package_bytes;
    // Flips one bit in the middle and keeps the length, so a size check alone would not notice.
    flipped[flipped.size() / 2] ^= 0x20;
    struct tampered {
        std::string served;
        const minisign::secret_key* signer;
        std::string error;
    };
    // The first case has the right key but changed bytes, the second has intact bytes signed by
    // another key. Each must give its own reason.
    for (const auto& c : {tampered{flipped, nullptr, "does not match its signature"},
                          tampered{package_bytes, &stranger, "signed with a different key"}}) {
        plugin p = make();
        publish("0.2.0", c.served, false, c.signer);
        auto offer = call(p, "check", {{"timeout", 15000}}, app);
        ASSERT_TRUE(offer.ok()) << offer.error_message();
        auto done = call(p, "download_and_install", {{"rid", (*offer)["rid"]}, {"onEvent", "p"}}, app);
        ASSERT_FALSE(done.ok());
        EXPECT_NE(done.error_message().find("update package refused: "), std::string::npos)
            << done.error_message();
        EXPECT_NE(done.error_message().find(c.error), std::string::npos) << done.error_message();
        // A refusal must leave no link, no version folder and no leftover download, and must not
        // change the restart program.
        EXPECT_FALSE(fs::exists(fs::symlink_status(default_install_root() / "current")));
        EXPECT_FALSE(fs::exists(default_install_root() / "versions"));
        EXPECT_TRUE(fs::is_empty(default_install_root() / "downloads"));
        EXPECT_EQ(restart_program(), "");
    }
}

TEST_F(updater, bad_arguments_and_unknown_offers_are_refused) {
    plugin p = make();
    struct bad {
        std::string command;
        json args;
        std::string error;
    };
    // No check has succeeded on this plugin, so no offer exists. The case with rid 1 still expects
    // an `onEvent` error, which means the argument is validated before the offer is looked up.
    for (const auto& c : {bad{"check", {{"timeout", "soon"}}, "`timeout`"},
                          bad{"check", {{"headers", {{"X-A", 1}}}}, "header `X-A`"},
                          bad{"download_and_install", json::object(), "`rid`"},
                          bad{"download_and_install", {{"rid", 99}}, "no update with rid 99"},
                          bad{"download_and_install", {{"rid", 1}, {"onEvent", 5}}, "`onEvent`"},
                          bad{"install", {{"rid", 99}}, "no update with rid 99"}}) {
        auto answer = call(p, c.command, c.args, app);
        ASSERT_FALSE(answer.ok()) << c.command << " " << c.args.dump();
        EXPECT_NE(answer.error_message().find(c.error), std::string::npos) << answer.error_message();
    }
}

TEST(updater_settings_check, malformed_settings_stop_start_up) {
    std::string key = minisign::public_key_setting(minisign::public_half(minisign::generate_key()));
    struct bad {
        updater_settings settings;
        std::string error;
    };
    // The flag does not allow http to an outside host, and without the flag even loopback http is
    // refused. The other two cases have a malformed key and a version with two parts.
    for (const auto& c :
         {bad{{{"http://dl.quelt.example/latest.json"}, key, "0.1.20", true}, "must use https"},
          bad{{{"http://127.0.0.1:1/latest.json"}, key, "0.1.20", false}, "must use https"},
          bad{{{"https://dl.quelt.example/latest.json"}, "bm90IGEga2V5", "0.1.20"}, "public key"},
          bad{{{"https://dl.quelt.example/latest.json"}, key, "0.1"}, "current version"}}) {
        auto made = make_updater_plugin(c.settings);
        ASSERT_FALSE(made.ok());
        EXPECT_NE(made.error_message().find(c.error), std::string::npos) << made.error_message();
    }
    // A control case: the same kind of settings with valid values is accepted, so the refusals
    // above come from the changed fields.
    EXPECT_TRUE(make_updater_plugin({{"https://dl.quelt.example/latest.json"}, key, "0.1.20"}).ok());
}

TEST(updater_settings_check, a_build_without_update_settings_starts_and_says_why_it_cannot_check) {
    // Absent settings differ from malformed ones: the plugin is still created, and the problem is
    // reported when "check" is called.
    auto made = make_updater_plugin({{""}, "", "0.1.20", false});
    ASSERT_TRUE(made.ok()) << made.error_message();
    fake_app app;
    auto answer = call(*made, "check", {{"timeout", 100}}, app);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error_message(), "no update public key is configured");
    std::string key = minisign::public_key_setting(minisign::public_half(minisign::generate_key()));
    // With a key in place but an empty endpoint list, the message moves on to the endpoint.
    auto keyed = make_updater_plugin({{}, key, "0.1.20", false});
    ASSERT_TRUE(keyed.ok());
    auto unkeyed_answer = call(*keyed, "check", {{"timeout", 100}}, app);
    ASSERT_FALSE(unkeyed_answer.ok());
    EXPECT_EQ(unkeyed_answer.error_message(), "no update endpoint is configured");
}

}  // namespace
}  // namespace shell
