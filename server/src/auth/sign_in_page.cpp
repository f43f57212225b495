/*
 * Builds the hosted sign-in pages as complete HTML strings. Both the form and the error page put
 * together their own content and pass it to one shared frame, which adds the head and the inline
 * style. The style's hash is taken from the same constant the frame inserts, so the policy and the
 * page agree.
 */
#include "auth/sign_in_page.h"

#include <string_view>

#include "app/text.h"
#include "auth/crypto.h"

namespace quelt {
namespace {

constexpr std::string_view page_style =
    "body{font-family:system-ui,sans-serif;background:#f4f5f7;margin:0;display:flex;min-height:100vh;"
    "align-items:center;justify-content:center}"
    "main{background:#fff;padding:2rem;border-radius:12px;box-shadow:0 2px 12px #0002;width:22rem}"
    "h1{font-size:1.4rem;margin:0 0 1rem}label{display:block;margin:.8rem 0 .3rem;font-size:.9rem}"
    "input[type=text],input[type=email],input[type=password]{width:100%;box-sizing:border-box;padding:"
    ".6rem;"
    "border:1px solid #ccd;border-radius:6px}"
    "button{margin-top:1.2rem;width:100%;padding:.7rem;border:0;border-radius:6px;background:#2f5bea;"
    "color:#fff;font-size:1rem;cursor:pointer}.error{color:#b00020;margin:.5rem 0}";

// Only the title is escaped here. The content goes in as ready markup, so callers must escape
// every outside value before passing it.
std::string page(const std::string& title, const std::string& content) {
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           markup_escaped(title) + "</title><style>" + std::string(page_style) +
           "</style></head><body><main>" + content + "</main></body></html>\n";
}

}  // namespace

// The hash must cover exactly the bytes between the style tags. Even a space added around
// page_style in page() would make browsers refuse the style. It is computed once, on first call.
std::string sign_in_style_hashes() {
    static const std::string hashes = "'sha256-" + base64_encode(sha256(page_style)) + "'";
    return hashes;
}

std::string sign_in_page(const form_fields& hidden, const std::string& login, const std::string& error) {
    std::string content = "<h1>Sign in to Quelt</h1>";
    if (!error.empty()) content += "<p class=\"error\" role=\"alert\">" + markup_escaped(error) + "</p>";
    content += "<form method=\"post\" action=\"/oauth/authorize\">";
    // Names are escaped as well as values, because both land inside quoted attributes.
    for (const auto& [name, value] : hidden) {
        content += "<input type=\"hidden\" name=\"" + markup_escaped(name) + "\" value=\"" +
                   markup_escaped(value) + "\">";
    }
    // The login typed before is filled in again after a failed attempt; the password field is
    // always served empty.
    content +=
        "<label for=\"login\">Email or username</label>"
        "<input id=\"login\" name=\"login\" type=\"text\" autocomplete=\"username\" required autofocus "
        "value=\"" +
        markup_escaped(login) +
        "\"><label for=\"password\">Password</label>"
        "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" "
        "required>"
        "<button type=\"submit\">Sign in</button></form>";
    return page("Sign in", content);
}

std::string sign_in_error_page(const std::string& message) {
    return page("Sign-in error", "<h1>Sign-in cannot continue</h1><p class=\"error\" role=\"alert\">" +
                                     markup_escaped(message) + "</p>");
}

}  // namespace quelt
