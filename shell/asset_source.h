#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace shell {

// One file stored in the binary: its absolute key ("/index.html"), brotli bytes and decoded size.
struct embedded_file {
    std::string_view key;
    std::string_view compressed;
    std::size_t raw_size;
};

class asset_source {
public:
    virtual ~asset_source() = default;
    // `key` is absolute ("/index.html"); nullptr when no such file is stored.
    virtual const embedded_file* find(std::string_view key) const = 0;
};

// Serves a generated table of files; the generator writes them sorted by key.
class embedded_asset_source final : public asset_source {
public:
    explicit embedded_asset_source(std::span<const embedded_file> files) : m_files(files) {}
    const embedded_file* find(std::string_view key) const override;
    std::span<const embedded_file> files() const { return m_files; }

private:
    std::span<const embedded_file> m_files;
};

}  // namespace shell
