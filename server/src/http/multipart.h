#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelt::http {

struct form_part {
    std::string file_name;
    std::string content_type;
    std::string_view bytes;  // a view into the body it was found in
};

// The part named `field` of a multipart/form-data body already held in memory (small uploads such as
// logos); nullopt when the body is not multipart or has no such part.
std::optional<form_part> find_form_part(std::string_view content_type, std::string_view body,
                                        std::string_view field);

}  // namespace quelt::http
