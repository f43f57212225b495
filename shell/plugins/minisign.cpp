/*
 * Converts keys and signatures between text files and fixed-layout byte records, and signs and
 * verifies with libsodium. Parsing strips an optional base64 wrapper, splits the lines, decodes
 * the payload line, checks its exact size and then copies fields out by offset; writing builds the
 * same record in the same order. Signing and verifying share the helpers that build the signed
 * bytes, so a change to one of those affects both sides. Verification goes through
 * stream_verifier, which checks the message signature first and the global signature over the
 * trusted comment second.
 */
#include "shell/plugins/minisign.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace shell::minisign {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// Algorithm tag, key id and key: 42 bytes. In a signature the last part is 64 bytes, which makes
// 74.
constexpr std::size_t public_key_bytes = 2 + 8 + 32;
constexpr std::size_t signature_bytes = 2 + 8 + 64;
// Offsets in the 54-byte header: signature algorithm 0, encryption 2, checksum algorithm 4, salt
// 6, opslimit 38, memlimit 46. The sealed part starts at 54 and the whole record is 158 bytes; the
// parser and the writer both use these offsets as literals.
constexpr std::size_t secret_header_bytes = 2 + 2 + 2 + 32 + 8 + 8;  // algorithms, salt, work factors
constexpr std::size_t sealed_bytes = 8 + 64 + 32;                    // key id, key, checksum
constexpr std::size_t secret_key_bytes = secret_header_bytes + sealed_bytes;

void ensure_sodium() {
    // sodium_init is idempotent and thread-safe; a failure leaves the library unusable.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
}

// The lines are views into `text`, so the caller must keep that string alive. A final newline adds
// no empty line, but an empty line in the middle is kept: "a\r\nb\n" gives "a" and "b", while
// "a\n\nb" gives three lines.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Settings and manifests carry whole files as base64; a file itself starts with its comment line.
std::string unwrap_file(std::string_view text) {
    // Text that is neither a file nor a wrapped file comes back trimmed but otherwise unchanged. A
    // bare key line takes that path too: it is valid base64, but its bytes do not start with the
    // comment prefix, so the caller still gets the line to decode itself.
    std::string_view trimmed = trim(text);
    if (trimmed.starts_with(untrusted_prefix)) return std::string(trimmed);
    auto decoded = from_base64(trimmed);
    if (!decoded) return std::string(trimmed);
    std::string file(decoded->begin(), decoded->end());
    return file.starts_with(untrusted_prefix) ? file : std::string(trimmed);
}

// The id is printed from its last byte to its first, as a little-endian number: bytes 01 02 03 04
// 05 06 07 08 read "0807060504030201".
std::string hex_id(const key_id& id) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        out += digits[*it >> 4];
        out += digits[*it & 15];
    }
    return out;
}

// Unkeyed, with a 64-byte output. stream_verifier sets up its state with the same parameters; if
// the two differed, prehashed signatures made by sign would no longer verify.
std::array<std::uint8_t, 64> blake2b_512(bytes message) {
    std::array<std::uint8_t, 64> digest{};
    crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
    return digest;
}

bool ed25519_ok(const std::array<std::uint8_t, 64>& sig, bytes message, const public_key& key) {
    return crypto_sign_verify_detached(sig.data(), message.data(), message.size(), key.key.data()) == 0;
}

std::array<std::uint8_t, 64> ed25519_sign(const secret_key& key, bytes message) {
    std::array<std::uint8_t, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), key.key.data());
    return sig;
}

// The 64 signature bytes followed directly by the comment text, without its "trusted comment: "
// prefix or a newline. Both sign and check_global use this, so its layout is part of the format.
std::vector<std::uint8_t> global_message(const signature& sig) {
    std::vector<std::uint8_t> out(sig.sig.begin(), sig.sig.end());
    out.insert(out.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    return out;
}

result<void> check_global(const public_key& key, const signature& sig) {
    if (!ed25519_ok(sig.global_sig, global_message(sig), key))
        return make_error("the signature's trusted comment was altered");
    return {};
}

// Covers the tag, the id and the 64-byte key, in that order. It is stored inside the sealed part,
// so after decryption it also shows whether the password was right.
std::array<std::uint8_t, 32> secret_checksum(const secret_key& key) {
    std::array<std::uint8_t, 32> sum{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sum.size());
    crypto_generichash_update(&state, reinterpret_cast<const std::uint8_t*>("Ed"), 2);
    crypto_generichash_update(&state, key.id.data(), key.id.size());
    crypto_generichash_update(&state, key.key.data(), key.key.size());
    crypto_generichash_final(&state, sum.data(), sum.size());
    return sum;
}

// Goes from the last byte down, so p[0] ends up lowest: bytes 00 01 followed by six zeros give
// 256. store_le64 is the inverse, and neither depends on the machine's byte order.
std::uint64_t load_le64(const std::uint8_t* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

void store_le64(std::uint8_t* p, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The password's scrypt stream XORed over the sealed part; the same call seals and opens.
result<void> apply_stream(std::uint8_t* sealed, std::string_view password, const std::uint8_t* salt,
                          key_protection work) {
    ensure_sodium();
    // The stream is as long as the sealed part, 104 bytes, so the id, key and checksum are all
    // covered. A wrong password does not fail here; it only yields wrong bytes, which the checksum
    // comparison in parse_secret_key catches. If the derivation fails, `sealed` is left as it was.
    std::array<std::uint8_t, sealed_bytes> stream{};
    if (crypto_pwhash_scryptsalsa208sha256(stream.data(), stream.size(), password.data(), password.size(),
                                           salt, work.opslimit, work.memlimit) != 0)
        return make_error("secret key: could not derive the key stream (too little memory?)");
    for (std::size_t i = 0; i < sealed_bytes; ++i) sealed[i] ^= stream[i];
    sodium_memzero(stream.data(), stream.size());
    return {};
}

}  // namespace

std::string to_base64(bytes data) {
    ensure_sodium();
    // The length libsodium reports includes a terminating zero: 3 bytes need 5 characters, and the
    // resize below trims the string to 4.
    std::string out(sodium_base64_encoded_len(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data.data(), data.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

result<std::vector<std::uint8_t>> from_base64(std::string_view text) {
    ensure_sodium();
    // Four characters carry three bytes, and the extra 3 covers an incomplete last group: 8
    // characters get room for 9 bytes and decode to at most 6.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, decoding stops at the first foreign character and still reports
    // success, so the end must be compared as well. No characters are set to be ignored, so even a
    // trailing newline is refused; this is why callers trim first.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return make_error("not valid base64");
    out.resize(length);
    return out;
}

result<public_key> parse_public_key(std::string_view text) {
    // `file` owns the text that `lines` and `key_line` point into, so it has to outlive them.
    std::string file = unwrap_file(text);
    auto lines = split_lines(file);
    std::string_view key_line = trim(file);
    if (!lines.empty() && lines[0].starts_with(untrusted_prefix)) {
        if (lines.size() < 2) return make_error("public key: the key line is missing");
        key_line = trim(lines[1]);
    }
    auto raw = from_base64(key_line);
    // The size check has to come before the fixed offsets below; empty input decodes to zero bytes
    // and ends here.
    if (!raw || raw->size() != public_key_bytes) return make_error("public key: malformed key line");
    if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return make_error("public key: not an Ed25519 key");
    public_key key;
    std::copy_n(raw->begin() + 2, 8, key.id.begin());
    std::copy_n(raw->begin() + 10, 32, key.key.begin());
    return key;
}

result<signature> parse_signature(std::string_view text) {
    std::string file = unwrap_file(text);
    auto lines = split_lines(file);
    // Lines after the fourth are ignored.
    if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix))
        return make_error("signature: expected four lines");
    auto raw = from_base64(trim(lines[1]));
    if (!raw || raw->size() != signature_bytes) return make_error("signature: malformed signature line");
    signature sig;
    if ((*raw)[0] == 'E' && (*raw)[1] == 'D') {
        sig.prehashed = true;
    } else if ((*raw)[0] == 'E' && (*raw)[1] == 'd') {
        sig.prehashed = false;
    } else {
        return make_error("signature: unknown algorithm");
    }
    std::copy_n(raw->begin() + 2, 8, sig.id.begin());
    std::copy_n(raw->begin() + 10, 64, sig.sig.begin());
    if (!lines[2].starts_with(trusted_prefix)) return make_error("signature: trusted comment missing");
    // The comment is not trimmed, because the global signature covers its exact bytes; dropping a
    // trailing space would make check_global fail.
    sig.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    auto global = from_base64(trim(lines[3]));
    if (!global || global->size() != 64) return make_error("signature: malformed global signature");
    std::copy(global->begin(), global->end(), sig.global_sig.begin());
    return sig;
}

result<secret_key> parse_secret_key(std::string_view text, std::string_view password) {
    // Unlike the other two parsers, this one takes only the file's own text, not a base64 copy of
    // it.
    auto lines = split_lines(trim(text));
    if (lines.size() < 2 || !lines[0].starts_with(untrusted_prefix))
        return make_error("secret key: expected a comment line and a key line");
    auto raw = from_base64(trim(lines[1]));
    if (!raw || raw->size() != secret_key_bytes) return make_error("secret key: malformed key line");
    std::uint8_t* p = raw->data();
    if (std::memcmp(p, "Ed", 2) != 0 || std::memcmp(p + 4, "B2", 2) != 0)
        return make_error("secret key: not an Ed25519 key");
    const bool encrypted = std::memcmp(p + 2, "Sc", 2) == 0;
    // The encryption field is either "Sc" or two zero bytes; a password given for an unencrypted
    // key is simply not used.
    if (!encrypted && (p[2] != 0 || p[3] != 0)) return make_error("secret key: unknown encryption");
    if (encrypted && password.empty()) return make_error("secret key: it is encrypted; give its password");
    std::uint8_t* sealed = p + secret_header_bytes;
    if (encrypted) {
        key_protection work{load_le64(p + 38), static_cast<std::size_t>(load_le64(p + 46))};
        if (auto ok = apply_stream(sealed, password, p + 6, work); !ok) return ok.failure();
    }
    secret_key key;
    std::copy_n(sealed, 8, key.id.begin());
    std::copy_n(sealed + 8, 64, key.key.begin());
    auto sum = secret_checksum(key);
    // The checksum follows the 8-byte id and the 64-byte key, hence offset 72. `sealed` points
    // into `raw`, so this comparison must run before `raw` is wiped.
    const bool intact = std::equal(sum.begin(), sum.end(), sealed + 72);
    sodium_memzero(raw->data(), raw->size());
    if (!intact)
        return make_error(encrypted ? "secret key: wrong password or damaged key"
                                    : "secret key: checksum mismatch");
    return key;
}

std::string public_key_file(const public_key& key) {
    std::vector<std::uint8_t> raw{'E', 'd'};
    raw.insert(raw.end(), key.id.begin(), key.id.end());
    raw.insert(raw.end(), key.key.begin(), key.key.end());
    return std::string(untrusted_prefix) + "minisign public key " + hex_id(key.id) + "\n" + to_base64(raw) +
           "\n";
}

// parse_public_key undoes this extra base64 layer through unwrap_file.
std::string public_key_setting(const public_key& key) { return to_base64(as_bytes(public_key_file(key))); }

result<std::string> secret_key_file(const secret_key& key, std::string_view password, key_protection work) {
    ensure_sodium();
    // The zero fill matters without a password: the encryption field stays zero, which
    // parse_secret_key reads as unencrypted, and the salt and work factors stay zero as well.
    std::vector<std::uint8_t> raw(secret_header_bytes, 0);
    std::memcpy(raw.data(), "Ed", 2);
    std::memcpy(raw.data() + 4, "B2", 2);
    raw.insert(raw.end(), key.id.begin(), key.id.end());
    raw.insert(raw.end(), key.key.begin(), key.key.end());
    auto sum = secret_checksum(key);
    raw.insert(raw.end(), sum.begin(), sum.end());
    if (!password.empty()) {
        std::memcpy(raw.data() + 2, "Sc", 2);
        // A fresh salt each time means the same key and password give a different file on every
        // call. The salt and work factors stay readable in the header because opening the key
        // needs them before anything can be decrypted.
        randombytes_buf(raw.data() + 6, 32);
        store_le64(raw.data() + 38, work.opslimit);
        store_le64(raw.data() + 46, work.memlimit);
        if (auto ok = apply_stream(raw.data() + secret_header_bytes, password, raw.data() + 6, work); !ok)
            return ok.failure();
    }
    std::string file = std::string(untrusted_prefix) + "minisign secret key " + hex_id(key.id) + "\n" +
                       to_base64(raw) + "\n";
    sodium_memzero(raw.data(), raw.size());
    return file;
}

secret_key generate_key() {
    ensure_sodium();
    secret_key key;
    std::array<std::uint8_t, 32> pk{};
    // libsodium also writes the public key into the second half of the secret key, so `pk` can be
    // dropped and public_half can recover it from offset 32.
    crypto_sign_keypair(pk.data(), key.key.data());
    // The id is random, not derived from the key; public_half copies it so that both halves and
    // their signatures carry the same one.
    randombytes_buf(key.id.data(), key.id.size());
    return key;
}

public_key public_half(const secret_key& key) {
    public_key pub;
    pub.id = key.id;
    std::copy_n(key.key.begin() + 32, 32, pub.key.begin());
    return pub;
}

std::string sign(const secret_key& key, bytes message, std::string_view trusted_comment, bool prehashed) {
    ensure_sodium();
    signature sig;
    sig.prehashed = prehashed;
    sig.id = key.id;
    if (prehashed) {
        auto digest = blake2b_512(message);
        sig.sig = ed25519_sign(key, digest);
    } else {
        sig.sig = ed25519_sign(key, message);
    }
    // The comment must be a single line: the parser expects the global signature on the line right
    // after it.
    sig.trusted_comment = std::string(trusted_comment);
    // This has to follow the two assignments above, since global_message reads both the signature
    // and the comment.
    sig.global_sig = ed25519_sign(key, global_message(sig));

    std::vector<std::uint8_t> raw{'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
    raw.insert(raw.end(), sig.id.begin(), sig.id.end());
    raw.insert(raw.end(), sig.sig.begin(), sig.sig.end());
    return std::string(untrusted_prefix) + "signature from quelt-sign secret key\n" + to_base64(raw) + "\n" +
           std::string(trusted_prefix) + sig.trusted_comment + "\n" + to_base64(sig.global_sig) + "\n";
}

stream_verifier::stream_verifier(public_key key, signature sig) : m_key(key), m_sig(std::move(sig)) {
    ensure_sodium();
    crypto_generichash_init(&m_state, nullptr, 0, 64);
}

// Pieces must arrive in message order, and their boundaries do not matter. In the legacy form
// memory grows with the message, because Ed25519 verification needs all of it at once.
void stream_verifier::update(bytes piece) {
    if (m_sig.prehashed) {
        crypto_generichash_update(&m_state, piece.data(), piece.size());
    } else {
        m_message.insert(m_message.end(), piece.begin(), piece.end());
    }
}

// Call this once, after the last update, because it finalizes the hash state. The id comparison
// comes first so that a different key gets its own message instead of a general mismatch.
result<void> stream_verifier::finish() {
    if (m_sig.id != m_key.id) return make_error("the package was signed with a different key");
    bool ok = false;
    if (m_sig.prehashed) {
        std::array<std::uint8_t, 64> digest{};
        crypto_generichash_final(&m_state, digest.data(), digest.size());
        ok = ed25519_ok(m_sig.sig, digest, m_key);
    } else {
        ok = ed25519_ok(m_sig.sig, m_message, m_key);
    }
    if (!ok) return make_error("the package does not match its signature");
    // The comment is checked last, so its text counts as signed only once finish has succeeded.
    return check_global(m_key, m_sig);
}

result<void> verify(const public_key& key, const signature& sig, bytes message) {
    stream_verifier verifier(key, sig);
    verifier.update(message);
    return verifier.finish();
}

}  // namespace shell::minisign
