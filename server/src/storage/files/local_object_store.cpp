/*
 * Keeps objects as files under one root directory and makes and checks signed addresses for them.
 * An upload goes into a private file in .partial and appears under its key only when commit
 * renames it into the data tree, so an unfinished upload is never readable by key. The content
 * type is kept as an attribute of the file, or in a parallel file under .meta when the attribute
 * can't be set, and stat looks in that same order. Keys become paths by plain joining, so
 * begin_put, stat, open and remove each check the key first. Addresses are signed over text that
 * the matching check method has to rebuild exactly.
 */
#include "storage/files/local_object_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

#include "auth/crypto.h"
#include "http/url.h"

namespace quelt {
namespace {

namespace fs = std::filesystem;

// A rename is durable only once the directory holding the new name is synced, so commit and
// write_meta end with this.
bool fsync_dir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// One write call may take only part of the bytes, so the view shrinks by what was taken: if 4 of
// 10 are accepted, the next call offers the remaining 6. A signal before anything was written just
// repeats the call.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The whole text must be one non-negative number that fits 64 bits: "120" passes, while "", "12x",
// "-1" and an overflowing value give none.
std::optional<int64_t> parse_number(const std::string& text) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

// The content type travels with the file as an extended attribute, so one fsync makes both durable;
// file systems without user attributes keep it in a file under .meta instead.
constexpr const char* type_attribute = "user.quelt.content_type";

// Dirty pages are handed to the disk every this many bytes while the upload is still arriving, so
// the fsync at the end waits for the last stretch only, not the whole file.
constexpr uint64_t writeback_stride = 8 * 1024 * 1024;

// Written to a private partial file, moved under its key only on commit.
class local_upload final : public object_upload {
public:
    // Takes ownership of the open descriptor and of the partial file, which the destructor unlinks
    // unless commit got as far as the rename.
    local_upload(int fd, fs::path partial, fs::path data, fs::path meta, std::string type)
        : m_fd(fd),
          m_partial(std::move(partial)),
          m_data(std::move(data)),
          m_meta(std::move(meta)),
          m_type(std::move(type)) {}
    ~local_upload() override {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_committed) ::unlink(m_partial.c_str());
    }
    bool write(std::string_view bytes) override {
        if (m_fd < 0 || !write_all(m_fd, bytes)) return false;
        m_written += bytes.size();
        // With 5 MiB writes, the first leaves 5 MiB pending and the second reaches 10 MiB, so
        // those 10 are handed over and counting restarts from there.
        if (m_written - m_flushed >= writeback_stride) {
            // Only a start of writeback, never a wait: durability still comes from commit's fsync.
            ::sync_file_range(m_fd, static_cast<off_t>(m_flushed), static_cast<off_t>(m_written - m_flushed),
                              SYNC_FILE_RANGE_WRITE);
            m_flushed = m_written;
        }
        return true;
    }
    uint64_t written() const override { return m_written; }
    // One fsync of the file (bytes and type together) and one of the directory it is renamed into.
    bool commit() override {
        if (m_fd < 0 || m_committed) return false;
        // Set before the fsync and through the same descriptor, so the type is already on the file
        // when it gets its final name.
        bool in_attribute = ::fsetxattr(m_fd, type_attribute, m_type.data(), m_type.size(), 0) == 0;
        bool ok = ::fsync(m_fd) == 0;
        // close comes first in the expression so that it runs even when fsync failed.
        ok = ::close(m_fd) == 0 && ok;
        // Keeps the destructor from closing a descriptor number that may already belong to another
        // file, and makes later write and commit calls return false.
        m_fd = -1;
        if (!ok) return false;
        std::error_code ec;
        fs::create_directories(m_data.parent_path(), ec);
        if (in_attribute) {
            fs::remove(m_meta, ec);  // a type kept by an older version of this object
        } else if (!write_meta()) {
            return false;
        }
        // Replaces an earlier object of this key in one step; a reader that already has the old
        // file open goes on reading the old bytes. Both paths lie under the same root, as rename
        // can't cross file systems.
        if (::rename(m_partial.c_str(), m_data.c_str()) != 0) return false;
        m_committed = true;
        return fsync_dir(m_data.parent_path());
    }

private:
    bool write_meta() {
        std::error_code ec;
        fs::create_directories(m_meta.parent_path(), ec);
        // The temporary name sits beside the partial file in .partial, so the sweep at
        // construction also clears one left by a crash.
        auto tmp = m_partial;
        tmp += ".type";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        bool ok = write_all(fd, m_type) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(tmp.c_str(), m_meta.c_str()) == 0;
        if (!ok) ::unlink(tmp.c_str());
        return ok && fsync_dir(m_meta.parent_path());
    }

    int m_fd;
    fs::path m_partial, m_data, m_meta;
    std::string m_type;
    uint64_t m_written = 0;
    uint64_t m_flushed = 0;
    bool m_committed = false;
};

// Owns a descriptor already positioned at the requested offset; size is what remains from there,
// not the size of the file.
class local_reader final : public object_reader {
public:
    local_reader(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    ~local_reader() override { ::close(m_fd); }
    uint64_t size() const override { return m_size; }
    size_t read(char* out, size_t max) override {
        for (;;) {
            ssize_t n = ::read(m_fd, out, max);
            if (n < 0 && errno == EINTR) continue;
            // An error looks the same as the end of the file, so a caller must compare what it
            // received with size, as get does.
            return n < 0 ? 0 : static_cast<size_t>(n);
        }
    }

private:
    int m_fd;
    uint64_t m_size;
};

}  // namespace

bool valid_object_key(std::string_view key) {
    if (key.empty() || key.size() > 512) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts
    // at 2, finds an empty segment and refuses the key.
    while (start <= key.size()) {
        size_t end = key.find('/', start);
        if (end == std::string_view::npos) end = key.size();
        auto segment = key.substr(start, end - start);
        // Refusing a leading dot also rules out "." and "..", so a joined path can't climb out of
        // its tree.
        if (segment.empty() || segment.front() == '.') return false;
        for (char c : segment) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
            if (!plain) return false;
        }
        start = end + 1;
    }
    return true;
}

bool object_store::put(const std::string& key, const std::string& content_type, std::string_view bytes) {
    auto upload = begin_put(key, content_type);
    return upload && upload->write(bytes) && upload->commit();
}

// The size is compared with the limit before the buffer is allocated, and a read that ends early
// gives none rather than a shortened object.
std::optional<std::string> object_store::get(const std::string& key, uint64_t max_bytes) {
    auto reader = open(key, 0);
    if (!reader || reader->size() > max_bytes) return std::nullopt;
    std::string out(reader->size(), '\0');
    size_t got = 0;
    while (got < out.size()) {
        size_t n = reader->read(out.data() + got, out.size() - got);
        if (n == 0) return std::nullopt;
        got += n;
    }
    return out;
}

// Must run before any upload begins on the same root, because it empties .partial. Trailing
// slashes are trimmed since the address builders add their own.
local_object_store::local_object_store(fs::path root, std::string public_url, std::string secret)
    : m_root(std::move(root)), m_public_url(std::move(public_url)), m_secret(std::move(secret)) {
    std::error_code ec;
    fs::create_directories(m_root / ".partial", ec);
    // Partial files left by a crash belong to uploads that never finished.
    for (auto& entry : fs::directory_iterator(m_root / ".partial", ec)) fs::remove(entry.path(), ec);
    while (!m_public_url.empty() && m_public_url.back() == '/') m_public_url.pop_back();
}

fs::path local_object_store::data_path(const std::string& key) const { return m_root / "data" / key; }
fs::path local_object_store::meta_path(const std::string& key) const { return m_root / ".meta" / key; }

std::unique_ptr<object_upload> local_object_store::begin_put(const std::string& key,
                                                             const std::string& content_type) {
    if (!valid_object_key(key)) return nullptr;
    auto partial = m_root / ".partial" / (random_token(12) + ".part");
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<local_upload>(fd, partial, data_path(key), meta_path(key), content_type);
}

std::optional<object_info> local_object_store::stat(const std::string& key) {
    if (!valid_object_key(key)) return std::nullopt;
    struct stat st {};
    // A key that is only the leading part of others, such as "a" beside "a/b", names a directory
    // and counts as absent.
    if (::stat(data_path(key).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    object_info info{static_cast<uint64_t>(st.st_size), "application/octet-stream"};
    char type[256];
    ssize_t held = ::getxattr(data_path(key).c_str(), type_attribute, type, sizeof type);
    if (held > 0) {
        info.content_type.assign(type, static_cast<size_t>(held));
        return info;
    }
    int fd = ::open(meta_path(key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) info.content_type.assign(buf, static_cast<size_t>(n));
        ::close(fd);
    }
    return info;
}

std::unique_ptr<object_reader> local_object_store::open(const std::string& key, uint64_t offset) {
    if (!valid_object_key(key)) return nullptr;
    int fd = ::open(data_path(key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // An offset equal to the size is allowed and gives an empty reader; offset 40 of a 100-byte
    // file gives a reader of size 60. Size and bytes come from the same descriptor, so a
    // replacement in between can't mix two versions.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || offset > static_cast<uint64_t>(st.st_size) ||
        ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<local_reader>(fd, static_cast<uint64_t>(st.st_size) - offset);
}

bool local_object_store::remove(const std::string& key) {
    if (!valid_object_key(key)) return false;
    std::error_code ec;
    fs::remove(meta_path(key), ec);
    // The result speaks for the data file alone; a missing type file doesn't matter.
    return fs::remove(data_path(key), ec);
}

std::string local_object_store::sign(std::string_view text) const {
    return base64url_encode(hmac_sha256(m_secret, text));
}

std::string local_object_store::upload_url(const std::string& key, const std::string& content_type,
                                           uint64_t max_bytes, int64_t expires_at) {
    auto e = std::to_string(expires_at), m = std::to_string(max_bytes);
    // The content type is signed as plain text and percent-encoded only in the query, so
    // check_upload needs the decoded value. The leading method word keeps a download signature
    // from passing for an upload.
    auto sig = sign("PUT\n" + key + "\n" + content_type + "\n" + m + "\n" + e);
    return m_public_url + "/storage/" + key + "?expires=" + e + "&max=" + m +
           "&type=" + http::percent_encode(content_type) + "&sig=" + sig;
}

std::string local_object_store::download_url(const std::string& key, int64_t expires_at) {
    auto e = std::to_string(expires_at);
    return m_public_url + "/storage/" + key + "?expires=" + e + "&sig=" + sign("GET\n" + key + "\n" + e);
}

address_check local_object_store::check_upload(const std::string& key, const std::string& expires,
                                               const std::string& type, const std::string& max,
                                               const std::string& signature, int64_t now,
                                               address_grant& out) const {
    auto e = parse_number(expires);
    auto m = parse_number(max);
    if (!e || !m || !valid_object_key(key)) return address_check::malformed;
    // Signs the texts as received, not the parsed numbers, so "0100" in place of a signed "100"
    // fails.
    if (!constant_time_equal(sign("PUT\n" + key + "\n" + type + "\n" + max + "\n" + expires), signature))
        return address_check::bad_signature;
    // Tested after the signature, so only a correctly signed address is reported as expired. One
    // expiring at 1000 still works at 1000 and fails at 1001.
    if (*e < now) return address_check::expired;
    // The grant is filled only on success; on other results the caller's value is untouched.
    out = {key, type, static_cast<uint64_t>(*m), *e};
    return address_check::ok;
}

address_check local_object_store::check_download(const std::string& key, const std::string& expires,
                                                 const std::string& signature, int64_t now) const {
    auto e = parse_number(expires);
    if (!e || !valid_object_key(key)) return address_check::malformed;
    if (!constant_time_equal(sign("GET\n" + key + "\n" + expires), signature))
        return address_check::bad_signature;
    if (*e < now) return address_check::expired;
    return address_check::ok;
}

}  // namespace quelt
