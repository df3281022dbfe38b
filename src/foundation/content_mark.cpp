// A file's size and short digest, made as its bytes pass (see content_mark.h).
#include "foundation/content_mark.h"

namespace lansong {
namespace {

constexpr std::size_t kDigestBytes = 4;

Text hexOf(const std::array<std::uint8_t, 16>& digest, std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Text hex;
    for (std::size_t i = 0; i < bytes; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace

ContentMark ContentDigest::finish() {
    ContentMark mark{size_, hexOf(md5_.finish(), kDigestBytes)};
    size_ = 0;
    return mark;
}

ContentMark contentMarkOf(const std::uint8_t* data, std::size_t size) {
    ContentDigest digest;
    digest.add(data, size);
    return digest.finish();
}

}  // namespace lansong
