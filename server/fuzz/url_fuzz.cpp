// URL, form and cookie parsing, with a property: encoding what was decoded decodes to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "http/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelt::http;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)percent_decode(input, true);
    (void)split_path(input);
    auto semi = input.find('\n');
    (void)find_cookie(input, semi == std::string_view::npos ? input : input.substr(0, semi));
    auto fields = parse_form(input);
    if (!fields) return 0;
    std::vector<std::pair<std::string, std::string>> list(fields->begin(), fields->end());
    auto again = parse_form(encode_form(list));
    if (!again || *again != *fields) std::abort();  // an encoded form must read back unchanged
    return 0;
}
