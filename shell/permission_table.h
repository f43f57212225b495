#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace shell {

// Window label → the `plugin:{name}|{command}` names it may call. A command may also restrict
// its `url` argument to glob patterns ("https://*").
class permission_table {
public:
    void allow(const std::string& window_label, const std::string& command,
               std::vector<std::string> url_patterns = {});

    // Ok, or the refusal text "<command> not allowed".
    result<void> check(std::string_view window_label, std::string_view command,
                       const nlohmann::json& args) const;

    std::vector<std::string> commands_of(std::string_view window_label) const;

private:
    struct rule {
        std::vector<std::string> url_patterns;
    };
    std::map<std::string, std::map<std::string, rule, std::less<>>, std::less<>> m_windows;
};

// '*' matches any run of characters; everything else matches itself.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace shell
