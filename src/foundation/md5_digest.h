// The platform's MD5. Internal to the foundation: md5Text (bytes.h) and ContentDigest
// (content_mark.h) are the public forms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/bytes.h"

namespace lansong::detail {

std::array<std::uint8_t, 16> md5Digest(const Bytes& bytes);

// MD5 over bytes that come in pieces.
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    void add(const std::uint8_t* data, std::size_t size);
    // The digest of what was added since the start; the stream starts again.
    std::array<std::uint8_t, 16> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lansong::detail
