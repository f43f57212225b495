#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

// Ed25519 signatures in the minisign file format: "Ed" signs the bytes themselves, "ED" signs their
// BLAKE2b-512 digest; a global signature covers the signature and the trusted comment.
namespace shell::minisign {

using key_id = std::array<std::uint8_t, 8>;
using bytes = std::span<const std::uint8_t>;

struct public_key {
    key_id id{};
    std::array<std::uint8_t, 32> key{};
};

struct secret_key {
    key_id id{};
    std::array<std::uint8_t, 64> key{};  // libsodium form: seed followed by the public key
};

struct signature {
    bool prehashed = true;
    key_id id{};
    std::array<std::uint8_t, 64> sig{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_sig{};
};

// Accepts the public-key file, its base64 text (the form build settings carry) or the bare key line.
result<public_key> parse_public_key(std::string_view text);
// Accepts the signature file or its base64 text (the form update manifests carry).
result<signature> parse_signature(std::string_view text);
// An encrypted key needs its password; a wrong one fails the key's checksum.
result<secret_key> parse_secret_key(std::string_view text, std::string_view password = {});

std::string public_key_file(const public_key& key);
std::string public_key_setting(const public_key& key);  // base64 of the file
// Work factors of the scrypt step that turns a password into the key's encryption stream.
struct key_protection {
    std::uint64_t opslimit = crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE;
    std::size_t memlimit = crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE;
};

// The secret-key file, encrypted under `password` when one is given. Callers keep it private
// (mode 0600, outside any repository) either way.
result<std::string> secret_key_file(const secret_key& key, std::string_view password = {},
                                    key_protection work = {});

secret_key generate_key();
public_key public_half(const secret_key& key);
std::string sign(const secret_key& key, bytes message, std::string_view trusted_comment,
                 bool prehashed = true);

// Verifies while the message arrives in pieces; the legacy form has to keep the whole message.
class stream_verifier {
public:
    stream_verifier(public_key key, signature sig);
    void update(bytes piece);
    result<void> finish();

private:
    public_key m_key;
    signature m_sig;
    crypto_generichash_state m_state{};
    std::vector<std::uint8_t> m_message;
};

result<void> verify(const public_key& key, const signature& sig, bytes message);

std::string to_base64(bytes data);
result<std::vector<std::uint8_t>> from_base64(std::string_view text);
inline bytes as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace shell::minisign
