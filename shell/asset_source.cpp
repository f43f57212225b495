/*
 * Finds a file by binary search, so a table not sorted bytewise by key can hide files it holds.
 */
#include "shell/asset_source.h"

#include <algorithm>

namespace shell {

const embedded_file* embedded_asset_source::find(std::string_view key) const {
    auto it = std::lower_bound(m_files.begin(), m_files.end(), key,
                               [](const embedded_file& file, std::string_view k) { return file.key < k; });
    return it != m_files.end() && it->key == key ? &*it : nullptr;
}

}  // namespace shell
