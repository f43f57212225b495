/*
 * Wraps libsodium in functions that take and return strings, for tokens, digests, signatures and
 * ids. Random, hash and HMAC results are raw bytes; random_token and secret_digest pass theirs
 * through base64url_encode to get text.
 */
#include "auth/crypto.h"

#include <sodium.h>

#include <vector>

namespace quelt {

// sodium_init returns 1 when the library is already set up, so a repeated call still counts as
// success.
bool crypto_init() { return sodium_init() >= 0; }

namespace {

std::string base64_with(std::string_view bytes, int variant) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    // The encoded length counts the terminating NUL, which is cut off here: 32 bytes without
    // padding need a buffer of 44 for 43 characters of text.
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

}  // namespace

std::string base64url_encode(std::string_view bytes) {
    return base64_with(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string base64_encode(std::string_view bytes) {
    return base64_with(bytes, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<std::string> base64url_decode(std::string_view text) {
    std::string out(text.size(), '\0');
    size_t length = 0;
    // With no end pointer given, the call fails unless the whole text decodes, so a stray
    // character or '=' padding yields nullopt.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::string random_bytes(size_t count) {
    std::string out(count, '\0');
    randombytes_buf(out.data(), count);
    return out;
}

std::string random_token(size_t bytes) { return base64url_encode(random_bytes(bytes)); }

std::string new_uuid() {
    auto b = random_bytes(16);
    // Sets the version to 4 and, on the next line, the variant bits to 10: 0xa7 here becomes 0x47,
    // and 0xe5 there becomes 0xa5.
    b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        // Unsigned, because a negative char shifted right would index before the start of hex.
        auto c = static_cast<unsigned char>(b[i]);
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string sha256(std::string_view data) {
    std::string out(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return out;
}

// Unsalted, so the same secret gives the same digest and a record can be looked up by it.
std::string secret_digest(std::string_view secret) { return base64url_encode(sha256(secret)); }

std::string hmac_sha256(std::string_view key, std::string_view data) {
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    std::string out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // sodium_memcmp takes one length for both buffers, so unequal sizes must be ruled out first.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace quelt
