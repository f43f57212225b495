#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quelt {

using form_fields = std::vector<std::pair<std::string, std::string>>;

// The hosted sign-in form: the authorize query travels as hidden fields and is posted back.
std::string sign_in_page(const form_fields& hidden, const std::string& login, const std::string& error);
std::string sign_in_error_page(const std::string& message);
// For the page's Content-Security-Policy: its one inline style, by hash.
std::string sign_in_style_hashes();

}  // namespace quelt
