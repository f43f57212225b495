#pragma once

#include <optional>
#include <string>

#include "storage/contact_store.h"

namespace quelt::directory {

struct checked_phone {
    std::string formatted;  // "+91 9876543210"
    std::string national;
};

// The number read in the country's plan (with or without its prefix, or a trunk 0), else why not.
std::optional<checked_phone> check_phone(const country_record& country, const std::string& number,
                                         std::string& why);

}  // namespace quelt::directory
