// Figures are ratios against baselines taken in the same run on the same bytes:
//   check        plugin check round trip  vs  a bare GET of the same manifest
//   download     package download to disk with hashing on the way  vs  a bare GET discarding bytes
//   verification verification of the whole package  vs  libsodium's BLAKE2b-512 of the same bytes
//   swap         unpack + activate  vs  a bare `tar -xzf` of the same package
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "shell/plugins/http_get.h"
#include "shell/plugins/installer.h"
#include "shell/plugins/minisign.h"
#include "shell/plugins/testing/fake_app.h"
#include "shell/plugins/testing/test_package.h"
#include "shell/plugins/testing/test_server.h"
#include "shell/plugins/updater.h"

namespace {
namespace fs = std::filesystem;
using namespace shell;
using clock_type = std::chrono::steady_clock;

constexpr std::size_t package_payload = 20 * 1024 * 1024;
constexpr int rounds = 5;

// The number of runs defaults to five, where the third smallest time is returned. `n` must be at
// least 1.
double median_ms(const std::function<void()>& body, int n = rounds) {
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        auto start = clock_type::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The flag turns the division round, so that a slower measurement gives a smaller figure. With 20
// ms against a baseline of 16 ms, the time ratio is 1.250 and the throughput ratio 0.800.
void report(const char* what, double measured_ms, const char* baseline, double baseline_ms,
            bool throughput = false) {
    double ratio = throughput ? baseline_ms / measured_ms : measured_ms / baseline_ms;
    std::printf("%-13s %9.2f ms   baseline (%s) %9.2f ms   %s %.3f\n", what, measured_ms, baseline,
                baseline_ms, throughput ? "throughput ratio" : "time ratio", ratio);
}

// Ends the whole run with status 1, so a failed step cannot pass for a fast one in the figures.
void must(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "bench_updater: %s\n", what.c_str());
        std::exit(1);
    }
}

}  // namespace

int main() {
    testing::temp_dir work;
    // Points the user data directory into the temporary one before the plugin is made, so that
    // installs made through it do not land in the real one.
    g_setenv("XDG_DATA_HOME", (work.path() / "data").c_str(), TRUE);
    fs::path package = testing::make_package(work.path(), "0.2.0", true, package_payload);
    std::string bytes = testing::read_file(package);
    auto key = minisign::generate_key();
    // The same bytes are signed in both minisign forms: prehashed here, and legacy below through
    // the last argument. The manifest carries the prehashed one.
    std::string sig_prehashed = minisign::sign(key, minisign::as_bytes(bytes), "bench");
    std::string sig_legacy = minisign::sign(key, minisign::as_bytes(bytes), "bench", false);
    auto pub = minisign::public_half(key);

    testing::test_server server;
    // The signature field holds the complete signature text once more encoded in base64, not the
    // bare signature bytes.
    json manifest{{"version", "0.2.0"},
                  {"packages",
                   {{"linux-x86_64",
                     {{"url", server.url("/p.tar.gz")},
                      {"signature", minisign::to_base64(minisign::as_bytes(sig_prehashed))}}}}}};
    server.set("/latest.json", {200, manifest.dump()});
    server.set("/p.tar.gz", {200, bytes});
    std::printf("package %.1f MB, %d rounds each, medians\n", bytes.size() / 1048576.0, rounds);

    // Check round trip.
    auto made = make_updater_plugin(
        {{server.url("/latest.json")}, minisign::public_key_setting(pub), "0.1.20", true});
    // The message argument is evaluated even on success, so the condition keeps error_message()
    // from being called on a result that holds no error.
    must(made.ok(), made.ok() ? "" : made.error_message());
    testing::fake_app app;
    // A round trip for a small manifest is short, so the check and its baseline take 21 runs each
    // instead of the default five.
    double check_ms = median_ms(
        [&] {
            must(testing::call(*made, "check", {{"timeout", 15000}}, app).ok(), "check");
        },
        21);
    double get_ms = median_ms(
        [&] {
            must(http_get_text({server.url("/latest.json"), {}, 0, true}).ok(), "get");
        },
        21);
    report("check", check_ms, "bare GET", get_ms);

    // Download: what the updater does per chunk (file write + hash) against receiving only.
    fs::path downloaded = work.path() / "download.tar.gz";
    // Rebuilds the download path from its parts, without the unpacking. Each run needs a new
    // verifier, since it gathers the hash chunk by chunk, and opening with "wb" empties the file
    // left by the run before.
    double download_ms = median_ms([&] {
        std::FILE* out = std::fopen(downloaded.c_str(), "wb");
        minisign::stream_verifier verifier(pub, minisign::parse_signature(sig_prehashed).value());
        auto ok = http_get(
            {server.url("/p.tar.gz"), {}, 0, true}, [](auto) {},
            [&](minisign::bytes chunk) -> result<void> {
                std::fwrite(chunk.data(), 1, chunk.size(), out);
                verifier.update(chunk);
                return {};
            });
        // Closing flushes the buffered data, so that write is inside the timed body, as is the
        // final signature check on the next line.
        std::fclose(out);
        must(ok.ok() && verifier.finish().ok(), "download");
    });
    // The same request with a sink that drops each chunk. What the download takes beyond this is
    // the file writing, the hashing and the signature check.
    double receive_ms = median_ms([&] {
        must(http_get(
                 {server.url("/p.tar.gz"), {}, 0, true}, [](auto) {},
                 [](minisign::bytes) -> result<void> { return {}; })
                 .ok(),
             "receive");
    });
    report("download", download_ms, "bare GET", receive_ms);

    // Verification of the whole package, both forms, against hashing alone.
    auto prehashed = minisign::parse_signature(sig_prehashed).value();
    // Both signatures are parsed before timing starts, so the verification figures leave parsing
    // out.
    auto legacy = minisign::parse_signature(sig_legacy).value();
    // A 64-byte digest with no key is plain BLAKE2b-512, the hash that the prehashed form signs,
    // so it is the natural floor for that form.
    double hash_ms = median_ms([&] {
        unsigned char digest[64];
        crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size(), nullptr, 0);
    });
    double verify_ms =
        median_ms([&] { must(minisign::verify(pub, prehashed, minisign::as_bytes(bytes)).ok(), "verify"); });
    // A legacy signature covers the bytes themselves and not their BLAKE2b digest, so its ratio
    // also reflects the different hash inside Ed25519.
    double legacy_ms =
        median_ms([&] { must(minisign::verify(pub, legacy, minisign::as_bytes(bytes)).ok(), "legacy"); });
    report("verify (ED)", verify_ms, "BLAKE2b-512", hash_ms, true);
    report("verify (Ed)", legacy_ms, "BLAKE2b-512", hash_ms, true);

    // Swap: unpack beside the others and activate, against a bare unpack.
    int round = 0;
    // The counter gives each run a version of its own: five runs install 0.2.0 to 0.2.4, so every
    // round unpacks a version that the earlier rounds did not install.
    double swap_ms = median_ms([&] {
        must(install_package(work.path() / "root", package, "0.2." + std::to_string(round++)).ok(),
             "install");
    });
    // Goes on with the same counter, so the targets are tar-5 to tar-9 and each unpack starts in a
    // new directory. Creating it is part of the timed work.
    double tar_ms = median_ms([&] {
        fs::path into = work.path() / ("tar-" + std::to_string(round++));
        fs::create_directories(into);
        // Named strings keep the text alive for as long as the argument array points into it.
        std::string cmd_package = package.string(), cmd_into = into.string();
        const char* argv[] = {"tar", "-xzf", cmd_package.c_str(), "-C", cmd_into.c_str(), nullptr};
        int status = 0;
        // Two things must hold: the process could be started, and it ended with status 0. The
        // status is read after the spawn because && evaluates its left side first.
        must(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                          nullptr, nullptr, &status, nullptr) &&
                 status == 0,
             "tar");
    });
    report("swap", swap_ms, "bare tar -xzf", tar_ms);

    // The whole command as the interface runs it.
    double total_ms = median_ms([&] {
        // Each run needs its own check, because the install takes the `rid` from that answer. The
        // offer is tested first, so a failed check is not dereferenced.
        auto offer = testing::call(*made, "check", {{"timeout", 15000}}, app);
        must(offer.ok() && testing::call(*made, "download_and_install", {{"rid", (*offer)["rid"]}}, app).ok(),
             "install");
    });
    // download_ms already includes hashing and the signature check, so adding swap_ms covers all
    // three parts. The check round trip is in the total but not in the divisor, which raises the
    // factor a little.
    std::printf("%-13s %9.2f ms   = %.2f x (download + verify + swap parts above)\n", "download_and_install",
                total_ms, total_ms / (download_ms + swap_ms));
    return 0;
}
