// A streamed body made text block by block (see streamed_text.h).
#include "foundation/streamed_text.h"

#include <algorithm>
#include <cstring>

namespace lansong {
namespace {

// Small bodies take small blocks; a large one takes blocks large enough that the allocator gives
// each its own mapping, given back to the system as soon as its bytes are in the text.
constexpr std::size_t kSmallestBlock = std::size_t{64} << 10;
constexpr std::size_t kLargestBlock = std::size_t{4} << 20;

}  // namespace

void StreamedText::append(const std::uint8_t* data, std::size_t length) {
    bytes_ += length;
    if (sawZero_) return;
    const void* zero = std::memchr(data, 0, length);
    if (zero != nullptr) {
        length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data);
        sawZero_ = true;
    }
    const char* from = reinterpret_cast<const char*>(data);
    kept_ += length;
    while (length > 0) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::clamp(kept_, kSmallestBlock, kLargestBlock));
        }
        std::vector<char>& block = blocks_.back();
        const std::size_t taken = std::min(length, block.capacity() - block.size());
        block.insert(block.end(), from, from + taken);
        from += taken;
        length -= taken;
    }
}

void StreamedText::clear() {
    blocks_.clear();
    bytes_ = 0;
    kept_ = 0;
    sawZero_ = false;
}

Text StreamedText::take() {
    Text text;
    text.reserve(kept_);
    while (!blocks_.empty()) {
        text.append(blocks_.front().data(), blocks_.front().size());
        blocks_.pop_front();
    }
    clear();
    return text;
}

}  // namespace lansong
