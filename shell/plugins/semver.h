#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace shell {

// MAJOR.MINOR.PATCH[-prerelease][+build]; build metadata takes no part in ordering.
struct semver {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> prerelease;
};

result<semver> parse_semver(std::string_view text);
// Negative, zero or positive as `a` orders before, with or after `b`.
int compare_semver(const semver& a, const semver& b);

}  // namespace shell
