/*
 * Installs a package in a fixed sequence: check the version string, clear old staging folders,
 * unpack into a fresh one, check that the program is there, rename the folder to its version, then
 * switch the `current` link. The first step that fails ends the sequence, and its message goes
 * back to the caller. A mutex-guarded string beside this holds the program to restart into;
 * install_package does not write it, so recording the path it returns is a separate call.
 */
#include "shell/plugins/installer.h"

#include <gio/gio.h>
#include <unistd.h>

#include <mutex>

#include "shell/plugins/semver.h"

namespace shell {
namespace fs = std::filesystem;
namespace {

std::mutex restart_mutex;
std::string restart_target;

// The pid separates processes and the microsecond clock separates calls within one: pid 4211 at
// 90000000 gives "4211-90000000".
std::string unique_suffix() {
    return std::to_string(::getpid()) + "-" + std::to_string(g_get_monotonic_time());
}

// Cleanup is best effort, so its errors never replace the result of the install. For a symlink
// this removes the link itself and leaves its target alone, which activate relies on.
void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Staging folders of installs that were interrupted (the process died mid-way).
void remove_leftovers(const fs::path& versions) {
    // Matching goes by prefix, whichever process made the folder, so installs into one root must
    // not overlap.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(versions, ec)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".staging-") || name.starts_with(".replaced-")) remove_quietly(entry.path());
    }
}

result<void> unpack(const fs::path& package, const fs::path& into) {
    // tar gets the paths as separate arguments (no shell); it refuses members that climb out of `into`.
    std::string package_text = package.string(), into_text = into.string();
    // --no-same-owner gives the files to the installing user even when that is root, instead of
    // the owner recorded in the archive.
    const char* argv[] = {"tar",  "-xzf", package_text.c_str(), "-C", into_text.c_str(), "--no-same-owner",
                          nullptr};
    g_autofree char* errors = nullptr;
    int status = 0;
    g_autoptr(GError) failure = nullptr;
    // False here means tar could not be started; how tar itself ended arrives in `status`.
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                      nullptr, nullptr, &errors, &status, &failure))
        return make_error(std::string("could not run tar: ") + failure->message);
    if (!g_spawn_check_wait_status(status, nullptr))
        return make_error("the update package could not be unpacked: " +
                          std::string(errors ? g_strstrip(errors) : ""));
    return {};
}

result<void> check_unpacked(const fs::path& staging) {
    fs::path program = staging / installed_program;
    std::error_code ec;
    // symlink_status does not follow the last path component, so a package whose program is itself
    // a link is refused.
    auto status = fs::symlink_status(program, ec);
    if (ec || !fs::is_regular_file(status) || ::access(program.c_str(), X_OK) != 0)
        return make_error("the update package has no executable " + std::string(installed_program));
    return {};
}

result<void> move_into_place(const fs::path& staging, const fs::path& target) {
    std::error_code ec;
    // A plain rename cannot replace a folder that has content, so an existing version is moved
    // aside first. symlink_status also notices a dangling link at the target.
    if (fs::exists(fs::symlink_status(target, ec))) {
        // Re-installing a version: the running program keeps its open files after the rename.
        fs::path replaced = target.parent_path() / (".replaced-" + unique_suffix());
        fs::rename(target, replaced, ec);
        if (ec) return make_error("could not move the old " + target.string() + " aside: " + ec.message());
        remove_quietly(replaced);
    }
    fs::rename(staging, target, ec);
    if (ec) return make_error("could not move the new version into place: " + ec.message());
    return {};
}

result<void> activate(const fs::path& root, std::string_view version) {
    // The link is made inside root so that the rename stays on one filesystem. Its text is
    // relative, such as "versions/1.4.0", and resolves from root.
    fs::path link = root / (".current-" + unique_suffix());
    std::error_code ec;
    fs::create_symlink(fs::path("versions") / std::string(version), link, ec);
    if (ec) return make_error("could not link the new version: " + ec.message());
    fs::rename(link, root / "current", ec);  // rename(2) replaces the old link atomically
    if (ec) {
        remove_quietly(link);
        return make_error("could not activate the new version: " + ec.message());
    }
    return {};
}

}  // namespace

fs::path default_install_root() { return fs::path(g_get_user_data_dir()) / "quelt-desk"; }

result<fs::path> install_package(const fs::path& root, const fs::path& package, std::string_view version) {
    // The version names a folder: only a well-formed version can, which rules out "/" and "..".
    if (auto parsed = parse_semver(version); !parsed) return parsed.failure();
    fs::path versions = root / "versions";
    std::error_code ec;
    fs::create_directories(versions, ec);
    if (ec) return make_error("could not create " + versions.string() + ": " + ec.message());
    // This must come before the new staging folder is created, because that folder's name matches
    // the same prefix.
    remove_leftovers(versions);

    fs::path staging = versions / (".staging-" + unique_suffix());
    fs::create_directory(staging, ec);
    if (ec) return make_error("could not create " + staging.string() + ": " + ec.message());
    fs::path target = versions / std::string(version);
    auto done = [&]() -> result<void> {
        if (auto ok = unpack(package, staging); !ok) return ok;
        if (auto ok = check_unpacked(staging); !ok) return ok;
        if (auto ok = move_into_place(staging, target); !ok) return ok;
        return activate(root, version);
    }();
    // Once move_into_place has succeeded, staging no longer exists and this removes nothing. If
    // only the activation failed, the new version stays in its folder and `current` keeps its old
    // value.
    if (!done) {
        remove_quietly(staging);
        return done.failure();
    }
    // The path goes through the version's own folder, not `current`, so a later switch does not
    // change which program it names.
    return target / installed_program;
}

void set_restart_program(std::string program) {
    std::lock_guard lock(restart_mutex);
    restart_target = std::move(program);
}

std::string restart_program() {
    std::lock_guard lock(restart_mutex);
    return restart_target;
}

}  // namespace shell
