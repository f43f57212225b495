#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/plugin.h"

namespace quelt {

// The link in `args` (program path first): exactly one further argument, a URL of one of `schemes`.
std::optional<std::string> deep_link_from_args(const std::vector<std::string>& args,
                                               const std::vector<std::string>& schemes);

// The current deep link and the `deep-link` plugin that reports it.
class deep_links {
public:
    deep_links() = default;
    explicit deep_links(std::vector<std::string> schemes) : m_schemes(std::move(schemes)) {}
    void set_schemes(std::vector<std::string> schemes) { m_schemes = std::move(schemes); }

    // Makes the link in `args`, if any, current and announces it as "deep-link://new-url".
    bool apply(shell::app_handle& app, const std::vector<std::string>& args);
    std::optional<std::string> current() const;

    shell::plugin make_plugin();

private:
    std::vector<std::string> m_schemes;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_current;
};

}  // namespace quelt
