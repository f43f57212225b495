#pragma once

#include <filesystem>
#include <string>

#include "storage/object_store.h"

namespace quelt {

// What a signed address grants, once its signature checked out.
struct address_grant {
    std::string key;
    std::string content_type;  // uploads only
    uint64_t max_bytes = 0;    // uploads only
    int64_t expires_at = 0;
};

enum class address_check { ok, bad_signature, expired, malformed };

// Files under `root` (the data directory's "objects"); addresses point at `<public_url>/storage/<key>`
// and carry an HMAC over method, key, limits and expiry, made with `secret`.
class local_object_store final : public object_store {
public:
    local_object_store(std::filesystem::path root, std::string public_url, std::string secret);

    std::unique_ptr<object_upload> begin_put(const std::string& key,
                                             const std::string& content_type) override;
    std::optional<object_info> stat(const std::string& key) override;
    std::unique_ptr<object_reader> open(const std::string& key, uint64_t offset) override;
    bool remove(const std::string& key) override;
    std::string upload_url(const std::string& key, const std::string& content_type, uint64_t max_bytes,
                           int64_t expires_at) override;
    std::string download_url(const std::string& key, int64_t expires_at) override;

    // Checks the query of an address this store made, for the method it was made for.
    address_check check_upload(const std::string& key, const std::string& expires, const std::string& type,
                               const std::string& max, const std::string& signature, int64_t now,
                               address_grant& out) const;
    address_check check_download(const std::string& key, const std::string& expires,
                                 const std::string& signature, int64_t now) const;

private:
    std::string sign(std::string_view text) const;
    std::filesystem::path data_path(const std::string& key) const;
    std::filesystem::path meta_path(const std::string& key) const;

    std::filesystem::path m_root;
    std::string m_public_url;
    std::string m_secret;
};

}  // namespace quelt
