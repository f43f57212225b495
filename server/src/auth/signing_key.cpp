/*
 * Loads a secret key from a file, making the file first when it is missing. A new key is written
 * and synced under a temporary name, then hard-linked to the final one. Whichever process made the
 * file, the key returned is always the one read back from it.
 */
#include "auth/signing_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "auth/crypto.h"

namespace quelt {
namespace {

bool write_new_key(const std::filesystem::path& temp) {
    // O_EXCL refuses a name that already exists, so no other file is overwritten.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string encoded = base64url_encode(random_bytes(32)) + "\n";
    bool written = ::write(fd, encoded.data(), encoded.size()) == static_cast<ssize_t>(encoded.size());
    // fsync stands first in the condition so it runs even after a short write. Syncing before the
    // link keeps a crash from leaving the final name on unwritten data.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    return written;
}

}  // namespace

std::optional<std::string> load_or_create_signing_key(const std::filesystem::path& data_dir,
                                                      std::string& error) {
    return load_or_create_key_file(data_dir / "signing.key", error);
}

std::optional<std::string> load_or_create_key_file(const std::filesystem::path& path, std::string& error) {
    if (::access(path.c_str(), F_OK) != 0) {
        auto temp = path;
        temp += ".new-" + std::to_string(::getpid()) + "-" + base64url_encode(random_bytes(6));
        if (!write_new_key(temp)) {
            error = "cannot write " + temp.string() + ": " + std::strerror(errno);
            ::unlink(temp.c_str());
            return std::nullopt;
        }
        int linked = ::link(temp.c_str(), path.c_str());
        // Saved at once, since the unlink below may change errno.
        int link_errno = errno;
        ::unlink(temp.c_str());
        // EEXIST means another process linked its key first; that key is read below.
        if (linked != 0 && link_errno != EEXIST) {
            error = "cannot create " + path.string() + ": " + std::strerror(link_errno);
            return std::nullopt;
        }
    }
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    auto key = base64url_decode(line);
    if (!key || key->size() < 32) {
        error = path.string() + " does not hold a valid key";
        return std::nullopt;
    }
    return key;
}

}  // namespace quelt
