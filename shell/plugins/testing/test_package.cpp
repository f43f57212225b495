/*
 * Makes throwaway folders and installable archives for tests. make_package lays out a file tree
 * under the given folder, then has the external tar program pack it. The tree stays beside the
 * archive until the folder is removed.
 */
#include "shell/plugins/testing/test_package.h"

#include <glib.h>
#include <sodium.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace shell::testing {
namespace fs = std::filesystem;

temp_dir::temp_dir() {
    g_autoptr(GError) failure = nullptr;
    // GLib replaces the six X's to make the name unique, and creates the folder.
    g_autofree char* made = g_dir_make_tmp("quelt-plugins-XXXXXX", &failure);
    if (!made) throw std::runtime_error(failure->message);
    m_path = made;
}

temp_dir::~temp_dir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    // An output stream creates no folders, so they are made first.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path make_package(const fs::path& dir, const std::string& version, bool with_program,
                      std::size_t payload_bytes) {
    fs::path tree = dir / ("tree-" + version);
    write_file(tree / "share/quelt-desk/VERSION", version + "\n");
    if (payload_bytes) {
        std::string payload(payload_bytes, '\0');
        if (sodium_init() < 0) throw std::runtime_error("libsodium is unusable");
        randombytes_buf(payload.data(), payload.size());
        write_file(tree / "share/quelt-desk/payload.bin", payload);
    }
    if (with_program) {
        write_file(tree / "bin/quelt-desk", "#!/bin/sh\necho " + version + "\n");
        // Sets mode 0744, since a newly written file is not executable.
        fs::permissions(tree / "bin/quelt-desk",
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    fs::path package = dir / ("quelt-desk-" + version + ".tar.gz");
    std::string package_text = package.string(), tree_text = tree.string();
    // -C with "." stores paths relative to the tree, so the archive holds ./share and not the
    // tree's own folder name.
    const char* argv[] = {"tar", "-czf", package_text.c_str(), "-C", tree_text.c_str(), ".", nullptr};
    int status = 0;
    // Starting tar is not enough: its wait status must also show a zero exit.
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      nullptr, nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr))
        throw std::runtime_error("tar failed");
    return package;
}

}  // namespace shell::testing
