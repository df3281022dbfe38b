// Names from outside input made plain for file browsers and terminals (see plain_names.h).
#include "foundation/plain_names.h"

namespace lansong {
namespace {

// U+0080 to U+009F in GB18030: 81 30 81 30 to 81 30 84 31, the first of its four-byte forms.
bool isC1(const Text& text, std::size_t at) {
    if (at + 4 > text.size()) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (byte(0) != 0x81 || byte(1) != 0x30 || byte(2) < 0x81 || byte(2) > 0x84) return false;
    if (byte(3) < 0x30 || byte(3) > 0x39) return false;
    const int index = (byte(2) - 0x81) * 10 + (byte(3) - 0x30);
    return index < 0x20;
}

}  // namespace

Text controlsAsSpaces(const Text& name) {
    Text out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        if (c < 0x20 || c == 0x7f) {
            out += ' ';
            ++at;
        } else if (isC1(name, at)) {
            out += ' ';
            at += 4;
        } else {
            const std::size_t length = characterLength(name, at);
            out.append(name, at, length);
            at += length;
        }
    }
    return out;
}

}  // namespace lansong
