#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <optional>

#include "updates/routes.h"

namespace quelt::updates {
namespace {

// Only plain file names: no separators, no leading dot, so nothing outside the directory is reachable.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

std::string media_type(const std::filesystem::path& file) {
    auto ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".sig" || ext == ".minisig" || ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

struct descriptor {
    int fd = -1;
    explicit descriptor(int value) : fd(value) {}
    ~descriptor() {
        if (fd >= 0) ::close(fd);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
};

// Opened relative to the directory and never through a link: a symlink placed in the directory
// (to /etc/passwd, say) is refused like a missing file, and so is anything but a regular file.
std::optional<std::string> read_plain_file(const std::filesystem::path& dir, const std::string& name) {
    descriptor parent(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0) return std::nullopt;
    open_how how{};
    how.flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, parent.fd, name.c_str(), &how, sizeof how));
    // Kernels before 5.6 lack openat2; the name is a single component, so O_NOFOLLOW alone suffices.
    if (fd < 0 && errno == ENOSYS) fd = ::openat(parent.fd, name.c_str(), how.flags);
    descriptor file(fd);
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string content(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < content.size()) {
        auto got = ::read(file.fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    content.resize(done);
    return content;
}

http::response download(context& ctx) {
    const auto& dir = ctx.svc.config.updates_dir;
    const auto& name = ctx.param("name");
    if (dir.empty() || !plain_file_name(name)) return http::error_response(404, "Not found");
    auto content = read_plain_file(dir, name);
    if (!content) return http::error_response(404, "Not found");
    http::response res;
    res.body = std::move(*content);
    res.set_header("Content-Type", media_type(name));
    res.set_header("Cache-Control", "no-cache");
    return res;
}

}  // namespace

void register_routes(router& r) { r.get("/downloads/desk/updater/{name}", allow::anyone, download); }

}  // namespace quelt::updates
