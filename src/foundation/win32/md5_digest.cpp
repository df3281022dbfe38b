#include "foundation/md5_digest.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

namespace lansong::detail {

std::array<std::uint8_t, 16> md5Digest(const Bytes& bytes) {
    std::array<std::uint8_t, 16> digest{};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
        return digest;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
        const std::uint8_t* data = bytes.data();
        std::size_t left = bytes.size();
        bool ok = true;
        while (ok && left > 0) {
            const ULONG chunk = left > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(left);
            ok = BCRYPT_SUCCESS(::BCryptHashData(hash, const_cast<PUCHAR>(data), chunk, 0));
            data += chunk;
            left -= chunk;
        }
        if (ok) ::BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
        ::BCryptDestroyHash(hash);
    }
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    return digest;
}

}  // namespace lansong::detail
