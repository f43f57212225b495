#include "shell/scheme_handler.h"

#include <libsoup/soup.h>

#include "shell/brotli.h"

namespace shell {
namespace {

served_asset plain_text(int status, std::string text) { return {status, "text/plain", std::move(text)}; }

std::string host_of(const char* uri) {
    g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
    return host ? host : "";
}

const char* reason_for(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        default:
            return "Internal Server Error";
    }
}

}  // namespace

scheme_handler::scheme_handler(const asset_source& source, asset_lookup_options options, std::string host)
    : m_source(source), m_options(std::move(options)), m_host(std::move(host)) {}

served_asset scheme_handler::serve(std::string_view host, std::string_view path) const {
    if (host != m_host) return plain_text(404, "unknown host");
    const auto found = lookup_asset(m_source, path, m_options);
    if (found.status == lookup_status::bad_request) return plain_text(400, "bad request path");
    if (found.status == lookup_status::not_found) return plain_text(404, "not found");
    auto body = brotli_decode(found.file->compressed, found.file->raw_size);
    if (!body) {
        g_warning("stored asset %.*s is unreadable: %s", static_cast<int>(found.file->key.size()),
                  found.file->key.data(), body.error_message().c_str());
        return plain_text(500, "stored asset is unreadable");
    }
    return {200, media_type_for(found.file->key), std::move(body.value())};
}

void scheme_handler::register_on(WebKitWebContext* context, const std::string& scheme) {
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &scheme_handler::on_request, this,
                                           nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void scheme_handler::on_request(WebKitURISchemeRequest* request, gpointer self) {
    const auto& handler = *static_cast<const scheme_handler*>(self);
    served_asset served = plain_text(500, "internal error");
    try {
        const char* path = webkit_uri_scheme_request_get_path(request);
        served = handler.serve(host_of(webkit_uri_scheme_request_get_uri(request)), path ? path : "");
    } catch (const std::exception& e) {
        g_warning("serving %s failed: %s", webkit_uri_scheme_request_get_uri(request), e.what());
    }
    const auto size = static_cast<gint64>(served.body.size());
    auto* text = new std::string(std::move(served.body));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        text->data(), text->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, text);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, served.status, reason_for(served.status));
    const std::string media_type(served.media_type);
    webkit_uri_scheme_response_set_content_type(response, media_type.c_str());
    // Without an explicit header, fetch() on the app scheme reports no Content-Type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", media_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace shell
