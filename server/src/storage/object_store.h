#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelt {

struct object_info {
    uint64_t size = 0;
    std::string content_type;
};

// Bytes on their way under a key. Nothing is visible under the key until commit() returns true;
// dropping an upload that was not committed discards its bytes.
class object_upload {
public:
    virtual ~object_upload() = default;
    // False when the store cannot take more (disk full, I/O error): give the upload up.
    virtual bool write(std::string_view bytes) = 0;
    virtual uint64_t written() const = 0;
    // Durable and visible once true; an object already under the key is replaced whole.
    virtual bool commit() = 0;
};

class object_reader {
public:
    virtual ~object_reader() = default;
    // Bytes from the reader's start offset to the end of the object.
    virtual uint64_t size() const = 0;
    // Up to `max` bytes; 0 at the end or on a read failure.
    virtual size_t read(char* out, size_t max) = 0;
};

// Files by key: chat attachments, logos, avatars, media from customer channels. Keys are
// '/'-separated segments of letters, digits, '.', '_' and '-' (no segment starts with '.'); put
// the workspace first ("<workspace id>/<area>/..."), so one workspace's addresses never name another's.
// The built-in store keeps files under the data directory; another store (S3-compatible) implements
// the same interface.
class object_store {
public:
    virtual ~object_store() = default;

    // Null when the key is not valid or the store cannot open a file.
    virtual std::unique_ptr<object_upload> begin_put(const std::string& key,
                                                     const std::string& content_type) = 0;
    virtual std::optional<object_info> stat(const std::string& key) = 0;
    // Null when there is no such object or offset lies past its end.
    virtual std::unique_ptr<object_reader> open(const std::string& key, uint64_t offset = 0) = 0;
    // True when something was removed.
    virtual bool remove(const std::string& key) = 0;

    // Addresses a client uses without a bearer token, refused after `expires_at` (seconds since the
    // epoch). An upload address takes one PUT of at most `max_bytes` with exactly that Content-Type.
    virtual std::string upload_url(const std::string& key, const std::string& content_type,
                                   uint64_t max_bytes, int64_t expires_at) = 0;
    virtual std::string download_url(const std::string& key, int64_t expires_at) = 0;

    // Small objects in one call (logos, avatars): false when the key is invalid or the write failed.
    bool put(const std::string& key, const std::string& content_type, std::string_view bytes);
    // The whole object when it exists and is at most `max_bytes`.
    std::optional<std::string> get(const std::string& key, uint64_t max_bytes = 16 * 1024 * 1024);
};

bool valid_object_key(std::string_view key);

}  // namespace quelt
