#include "auth/passwords.h"

#include <sodium.h>

#include <algorithm>
#include <semaphore>
#include <thread>

#include "async/worker_pool.h"

namespace quelt {
namespace {

// Each hash takes libsodium's interactive memory (64 MiB): a few at once, the rest queue, and a
// queue longer than a few seconds of work is refused.
constexpr size_t max_hashers = 4;
constexpr size_t queue_per_hasher = 8;

size_t hasher_count() { return std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, max_hashers); }

async::worker_pool& hashing_pool() {
    static auto* pool = new async::worker_pool(hasher_count(), hasher_count() * queue_per_hasher, 10);
    return *pool;
}

// Outside request fibers (seeding, tests) hashing runs on the caller, still a few at a time.
std::counting_semaphore<max_hashers>& inline_slots() {
    static std::counting_semaphore<max_hashers> slots(max_hashers);
    return slots;
}

template <class F>
auto hashing(F&& work) {
    async::count_hash();
    if (async::in_fiber()) return async::offload(hashing_pool(), work);
    inline_slots().acquire();
    struct release {
        ~release() { inline_slots().release(); }
    } held;
    return work();
}

// Verifying against this costs what verifying against a real hash does, so an unknown account
// answers as slowly as a wrong password.
const std::string& dummy_hash() {
    static const std::string hash = [] {
        char out[crypto_pwhash_STRBYTES];
        std::string filler(24, 'x');
        crypto_pwhash_str_alg(out, filler.data(), filler.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
        return std::string(out);
    }();
    return hash;
}

}  // namespace

std::optional<std::string> hash_password(const std::string& password) {
    return hashing([&]() -> std::optional<std::string> {
        char out[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                  crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
            return std::nullopt;
        }
        return std::string(out);
    });
}

bool verify_password(const std::string& password, const std::string& hash) {
    return hashing(
        [&] { return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
}

void verify_against_dummy(const std::string& password) {
    const auto& hash = dummy_hash();
    hashing([&] { return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
}

void prepare_password_hashing() { dummy_hash(); }

}  // namespace quelt
