// What a continued job checks a saved file by before it trusts it: its size and a short digest
// of its bytes (the first 8 hexadecimal digits of their MD5), enough to tell a file that was
// emptied, cut short or torn by a power cut from the one that was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/md5_digest.h"
#include "foundation/text.h"

namespace lansong {

struct ContentMark {
    std::uint64_t size = 0;
    Text digest;  // 8 lower-case hexadecimal digits

    bool operator==(const ContentMark& other) const = default;
};

// The mark of bytes that come in pieces.
class ContentDigest {
public:
    void add(const std::uint8_t* data, std::size_t size) {
        md5_.add(data, size);
        size_ += size;
    }
    // What was added since the start; the digest starts again.
    ContentMark finish();

private:
    detail::Md5Stream md5_;
    std::uint64_t size_ = 0;
};

ContentMark contentMarkOf(const std::uint8_t* data, std::size_t size);
inline ContentMark contentMarkOf(const Bytes& bytes) {
    return contentMarkOf(bytes.data(), bytes.size());
}
inline ContentMark contentMarkOf(std::string_view text) {
    return contentMarkOf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace lansong
