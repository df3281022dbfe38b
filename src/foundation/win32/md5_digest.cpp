// MD5 on Windows (md5_digest.h): BCrypt's.
#include "foundation/md5_digest.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

namespace lansong::detail {

struct Md5Stream::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    State() {
        if (BCRYPT_SUCCESS(
                ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
            start();
        } else {
            algorithm = nullptr;
        }
    }
    ~State() {
        if (hash != nullptr) ::BCryptDestroyHash(hash);
        if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    void start() {
        if (!BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
            hash = nullptr;
        }
    }
};

Md5Stream::Md5Stream() : state_(std::make_unique<State>()) {}

Md5Stream::~Md5Stream() = default;

void Md5Stream::add(const std::uint8_t* data, std::size_t size) {
    while (state_->hash != nullptr && size > 0) {
        const ULONG chunk = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
        if (!BCRYPT_SUCCESS(::BCryptHashData(state_->hash, const_cast<PUCHAR>(data), chunk, 0))) {
            ::BCryptDestroyHash(state_->hash);
            state_->hash = nullptr;
        }
        data += chunk;
        size -= chunk;
    }
}

std::array<std::uint8_t, 16> Md5Stream::finish() {
    std::array<std::uint8_t, 16> digest{};
    if (state_->hash != nullptr) {
        ::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
        ::BCryptDestroyHash(state_->hash);
        state_->hash = nullptr;
    }
    if (state_->algorithm != nullptr) state_->start();
    return digest;
}

std::array<std::uint8_t, 16> md5Digest(const Bytes& bytes) {
    Md5Stream stream;
    stream.add(bytes.data(), bytes.size());
    return stream.finish();
}

}  // namespace lansong::detail
