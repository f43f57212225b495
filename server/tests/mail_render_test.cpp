/*
 * Renders mails and searches the resulting text to check how line breaks are treated. In header
 * values they must turn into spaces, while in the body they must survive as CRLF.
 */
#include <gtest/gtest.h>

#include "accounts/mail.h"
#include "settings.h"

namespace quelt {
namespace {

// The headers of a rendered mail, up to the blank line.
std::string headers_of(const std::string& text) { return text.substr(0, text.find("\r\n\r\n") + 2); }

TEST(mail_render, a_line_break_in_a_header_value_does_not_start_a_header) {
    settings config;
    config.mail_from = "desk@quelt.test";
    auto mail = accounts::make_mail("a@x.test\r\nBcc: b@x.test",
                                    "Invitation to Acme\r\nBcc: c@x.test\nX-Y: z", "line one\n.line two");
    auto headers = headers_of(accounts::render_mail(config, mail, 0));
    EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("\nX-Y:"), std::string::npos) << headers;
    // Each CR and each LF becomes one space: "\r\n" leaves two spaces before Bcc, the single "\n"
    // leaves one before X-Y.
    EXPECT_NE(headers.find("Subject: Invitation to Acme  Bcc: c@x.test X-Y: z\r\n"), std::string::npos)
        << headers;
    EXPECT_NE(headers.find("To: a@x.test  Bcc: b@x.test\r\n"), std::string::npos) << headers;
}

TEST(mail_render, the_body_keeps_its_lines) {
    settings config;
    auto text = accounts::render_mail(config, accounts::make_mail("a@x.test", "s", "one\ntwo\r\nthree"), 0);
    // A bare LF becomes CRLF, an existing CRLF is not doubled, and the last line gets an ending.
    EXPECT_NE(text.find("\r\n\r\none\r\ntwo\r\nthree\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace quelt
