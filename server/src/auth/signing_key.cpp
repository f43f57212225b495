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

std::optional<std::string> load_or_create_signing_key(const std::filesystem::path& data_dir,
                                                      std::string& error) {
    auto path = data_dir / "signing.key";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::string encoded = base64url_encode(random_bytes(32)) + "\n";
        bool written = ::write(fd, encoded.data(), encoded.size()) == static_cast<ssize_t>(encoded.size());
        written = ::fsync(fd) == 0 && written;
        ::close(fd);
        if (!written) {
            error = "cannot write " + path.string();
            ::unlink(path.c_str());
            return std::nullopt;
        }
    } else if (errno != EEXIST) {
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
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
