/*
 * Checks signing, verification and key files against each other with freshly generated keys. The
 * main table signs one package, lets a case alter the key, the signature file or the package, and
 * looks for an expected piece of error text. Further tests read public and secret key files back,
 * and feed the package to the stream verifier in pieces.
 */
#include "shell/plugins/minisign.h"

#include <gtest/gtest.h>

namespace shell::minisign {
namespace {

// 5025 bytes: a 25-byte line and 5000 bytes of filler, so byte 1234 lies in the filler.
const std::string package = std::string("quelt-desk package bytes\n") + std::string(5000, '\x7f');

struct forged {
    std::string name;
    bool prehashed;
    // Turns a good (key, signature file, package) into the case under test.
    std::function<void(public_key&, std::string&, std::string&)> tamper;
    std::string error;  // empty: must verify
};

// Puts `line` in place of the line at zero-based `index`: "a\nb\n" with index 1 and "c" gives
// "a\nc\n". `file` must end in a newline and have a line at that index.
std::string replace_line(const std::string& file, std::size_t index, const std::string& line) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        lines.push_back(file.substr(start, end - start));
        start = end + 1;
    }
    lines[index] = line;
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

class minisign_table : public ::testing::TestWithParam<forged> {};

TEST_P(minisign_table, verifies_only_what_the_key_signed) {
    const forged& c = GetParam();
    secret_key key = generate_key();
    public_key pub = public_half(key);
    std::string sig_file =
        sign(key, as_bytes(package), "timestamp:1767150000 file:quelt-desk.tar.gz", c.prehashed);
    // Tampering comes after signing and works on a copy, so `package` stays intact for the other
    // cases.
    std::string message = package;
    c.tamper(pub, sig_file, message);

    auto sig = parse_signature(sig_file);
    // A file that cannot be parsed and a signature that does not verify both end in `outcome`, so
    // a case need not say which step refuses it.
    result<void> outcome = sig ? verify(pub, *sig, as_bytes(message)) : result<void>(sig.failure());
    if (c.error.empty()) {
        EXPECT_TRUE(outcome.ok()) << outcome.error_message();
    } else {
        ASSERT_FALSE(outcome.ok());
        EXPECT_NE(outcome.error_message().find(c.error), std::string::npos) << outcome.error_message();
    }
}

auto untouched = [](public_key&, std::string&, std::string&) {};

// The expected text tells which check refused a case, so a case that fails for another reason does
// not pass. A changed package byte is tried in both signing modes.
INSTANTIATE_TEST_SUITE_P(
    cases, minisign_table,
    ::testing::Values(
        forged{"prehashed_good", true, untouched, ""}, forged{"legacy_good", false, untouched, ""},
        forged{"wrong_key", true,
               [](public_key& k, std::string&, std::string&) { k = public_half(generate_key()); },
               "different key"},
        // Same key id, other key material: only the Ed25519 check can tell.
        forged{"wrong_key_same_id", true,
               [](public_key& k, std::string&, std::string&) {
                   auto id = k.id;
                   k = public_half(generate_key());
                   k.id = id;
               },
               "does not match"},
        forged{"flipped_byte_prehashed", true,
               [](public_key&, std::string&, std::string& m) { m[1234] ^= 0x01; }, "does not match"},
        forged{"flipped_byte_legacy", false, [](public_key&, std::string&, std::string& m) { m[0] ^= 0x80; },
               "does not match"},
        forged{"appended_byte", true, [](public_key&, std::string&, std::string& m) { m += '\0'; },
               "does not match"},
        forged{"truncated_signature", true,
               [](public_key&, std::string& s, std::string&) { s = s.substr(0, s.find("trusted comment")); },
               "expected four lines"},
        forged{"truncated_signature_line", true,
               [](public_key&, std::string& s, std::string&) {
                   // Start of the second line, the signature; its first 40 base64 characters
                   // decode to 30 bytes, fewer than the 64 of an Ed25519 signature alone.
                   std::size_t line = s.find('\n') + 1;
                   s = replace_line(s, 1, s.substr(line, 40));
               },
               "malformed signature line"},
        forged{"trusted_comment_altered", true,
               [](public_key&, std::string& s, std::string&) {
                   // The signature over the package stays valid; what no longer fits is the file's
                   // second signature, which covers this comment.
                   s = replace_line(s, 2, "trusted comment: timestamp:1767150000 file:other.tar.gz");
               },
               "trusted comment was altered"},
        forged{"algorithm_switched_to_legacy", true,
               [](public_key&, std::string& s, std::string&) {
                   // "ED" → "Ed" in the signature line's first bytes: the digest signature is not a raw one.
                   std::size_t line = s.find('\n') + 1;
                   std::string raw_line = s.substr(line, s.find('\n', line) - line);
                   auto raw = from_base64(raw_line).value();
                   raw[1] = 'd';
                   s = replace_line(s, 1, to_base64(raw));
               },
               "does not match"},
        forged{"unknown_algorithm", true,
               [](public_key&, std::string& s, std::string&) {
                   std::size_t line = s.find('\n') + 1;
                   auto raw = from_base64(s.substr(line, s.find('\n', line) - line)).value();
                   // Changes the first letter of the algorithm mark, so "ED" turns into "XD",
                   // which neither signing mode uses.
                   raw[0] = 'X';
                   s = replace_line(s, 1, to_base64(raw));
               },
               "unknown algorithm"}),
    [](const auto& info) { return info.param.name; });

TEST(minisign_keys, public_key_setting_round_trips_in_every_accepted_form) {
    public_key pub = public_half(generate_key());
    std::string file = public_key_file(pub);
    std::string setting = public_key_setting(pub);
    EXPECT_EQ(setting.size(), 152u);
    // What follows the comment line, less its final newline, is the bare key line.
    std::string key_line = file.substr(file.find('\n') + 1);
    key_line.pop_back();
    // The last form shows that blanks and newlines around the setting are ignored.
    for (const std::string& form : {setting, file, key_line, "  " + setting + "\n"}) {
        auto parsed = parse_public_key(form);
        ASSERT_TRUE(parsed.ok()) << form;
        EXPECT_EQ(parsed->key, pub.key);
        EXPECT_EQ(parsed->id, pub.id);
    }
    EXPECT_FALSE(parse_public_key("").ok());
    // A setting cut from 152 to 100 characters must be refused, not read as a shorter key.
    EXPECT_FALSE(parse_public_key(setting.substr(0, 100)).ok());
}

// Cheap work factors: the tests check the format, not the cost.
constexpr key_protection quick{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_INTERACTIVE,
                               crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_INTERACTIVE};

// Flips one bit in the decoded second line and encodes it again, so the base64 stays well formed
// and only a check of the contents can notice. Takes plain and encrypted files alike and drops
// anything after the second line.
std::string flip_sealed_byte(const std::string& file) {
    std::size_t line = file.find('\n') + 1;
    auto raw = from_base64(file.substr(line, file.find('\n', line) - line)).value();
    raw[60] ^= 1;  // inside the secret key
    return file.substr(0, line) + to_base64(raw) + "\n";
}

TEST(minisign_keys, secret_key_files_open_only_when_intact_and_with_their_password) {
    secret_key key = generate_key();
    std::string plain = secret_key_file(key).value();
    std::string sealed = secret_key_file(key, "correct horse", quick).value();
    EXPECT_EQ(sealed.find(to_base64(key.key)), std::string::npos);
    struct opening {
        std::string file;
        std::string password;
        std::string error;  // empty: opens to `key`
    };
    // A damaged plain file is caught by its checksum. For an encrypted one the text expected for
    // "wrong horse" is also part of the text expected for damage, so the table does not require
    // the two to be told apart.
    for (const auto& c :
         {opening{plain, "", ""}, opening{sealed, "correct horse", ""},
          opening{sealed, "wrong horse", "wrong password"}, opening{sealed, "", "give its password"},
          opening{flip_sealed_byte(plain), "", "checksum mismatch"},
          opening{flip_sealed_byte(sealed), "correct horse", "wrong password or damaged"}}) {
        auto opened = parse_secret_key(c.file, c.password);
        if (c.error.empty()) {
            ASSERT_TRUE(opened.ok()) << opened.error_message();
            EXPECT_EQ(opened->key, key.key);
            EXPECT_EQ(opened->id, key.id);
        } else {
            ASSERT_FALSE(opened.ok()) << c.password;
            EXPECT_NE(opened.error_message().find(c.error), std::string::npos) << opened.error_message();
        }
    }
}

TEST(minisign_stream, pieces_verify_like_the_whole) {
    secret_key key = generate_key();
    for (bool prehashed : {true, false}) {
        auto sig = parse_signature(sign(key, as_bytes(package), "c", prehashed)).value();
        // The signature is given up front, so the signing mode is known before the first piece.
        stream_verifier verifier(public_half(key), sig);
        // 5025 bytes in steps of 777 make seven pieces, the last of 363, since substr stops at the
        // end.
        for (std::size_t at = 0; at < package.size(); at += 777)
            verifier.update(as_bytes(std::string_view(package).substr(at, 777)));
        EXPECT_TRUE(verifier.finish().ok()) << prehashed;
    }
}

}  // namespace
}  // namespace shell::minisign
