/*
 * Looks up single parts of a multipart/form-data body by name and checks the name, type and bytes
 * that come back. Input that cannot be read gives an empty result.
 */
#include "http/multipart.h"

#include <gtest/gtest.h>

namespace quelt::http {
namespace {

// The file content holds a line that starts with two dashes but is not the boundary, so a parser
// that stops at any such line would cut it short.
const std::string body =
    "--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
    "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.jpg\"\r\nContent-Type: "
    "image/jpeg\r\n\r\n"
    "\xFF\xD8\xFF\r\n--not-the-boundary\r\n--XyZ--\r\n";

TEST(multipart, finds_the_named_part_with_its_bytes_intact) {
    auto part = find_form_part("multipart/form-data; boundary=XyZ", body, "file");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->file_name, "logo.jpg");
    EXPECT_EQ(part->content_type, "image/jpeg");
    // The CRLF before the closing boundary belongs to the delimiter and is not part of the
    // content.
    EXPECT_EQ(part->bytes, "\xFF\xD8\xFF\r\n--not-the-boundary");
    EXPECT_EQ(find_form_part("multipart/form-data; boundary=\"XyZ\"", body, "note")->bytes, "hello");
}

TEST(multipart, refuses_what_it_cannot_read) {
    EXPECT_FALSE(find_form_part("multipart/form-data; boundary=XyZ", body, "missing"));
    EXPECT_FALSE(find_form_part("application/json", body, "file"));
    EXPECT_FALSE(find_form_part("multipart/form-data", body, "file"));
    // The part is found by name but no boundary ends it, so it counts as cut off and is not
    // returned.
    EXPECT_FALSE(find_form_part("multipart/form-data; boundary=XyZ",
                                "--XyZ\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nno end",
                                "file"));
    EXPECT_FALSE(find_form_part("multipart/form-data; boundary=XyZ", "", "file"));
}

}  // namespace
}  // namespace quelt::http
