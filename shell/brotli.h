#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

// `raw_size` is known for every embedded file, so decoding writes straight into an exact buffer.
result<std::string> brotli_decode(std::string_view compressed, std::size_t raw_size);
result<std::string> brotli_encode(std::string_view raw, int quality = 11);

}  // namespace shell
