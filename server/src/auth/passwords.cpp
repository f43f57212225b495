#include "auth/passwords.h"

#include <sodium.h>

#include <semaphore>

namespace quelt {
namespace {

std::counting_semaphore<4>& hashing_slots() {
    static std::counting_semaphore<4> slots(4);
    return slots;
}

struct slot {
    slot() { hashing_slots().acquire(); }
    ~slot() { hashing_slots().release(); }
};

}  // namespace

std::optional<std::string> hash_password(const std::string& password) {
    slot held;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out);
}

bool verify_password(const std::string& password, const std::string& hash) {
    slot held;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace quelt
