#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/asset_lookup.h"

namespace shell {

struct served_asset {
    int status;
    std::string_view media_type;
    std::string body;
};

// Serves an asset_source on an app scheme. Every request is finished, always with a media type,
// and nothing ever reaches the file system.
class scheme_handler {
public:
    scheme_handler(const asset_source& source, asset_lookup_options options, std::string host);

    served_asset serve(std::string_view host, std::string_view path) const;

    // The handler must outlive `context`.
    void register_on(WebKitWebContext* context, const std::string& scheme);

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);

    const asset_source& m_source;
    asset_lookup_options m_options;
    std::string m_host;
};

}  // namespace shell
