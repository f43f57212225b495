#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_source.h"

namespace shell {

struct asset_lookup_options {
    // Paths under these prefixes (hashed build output) never fall back to the entry document:
    // a missing module answered with HTML would fail later with a misleading type error.
    std::vector<std::string> no_fallback_prefixes;
    std::string entry_key = "/index.html";
};

enum class lookup_status { found, not_found, bad_request };

struct lookup_result {
    lookup_status status = lookup_status::not_found;
    const embedded_file* file = nullptr;
};

// Decodes %XX escapes once; a '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Resolves a request path: P, P.html, P/index.html, then the entry document.
lookup_result lookup_asset(const asset_source& source, std::string_view request_path,
                           const asset_lookup_options& options);

// Media type by the key's extension; unknown extensions are application/octet-stream.
std::string_view media_type_for(std::string_view key);

}  // namespace shell
