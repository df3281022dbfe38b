// What the private files share on every platform (see private_files.h).
#include "foundation/private_files.h"

#include <random>

namespace lansong {

std::string freshRandomName() {
    std::random_device device;
    std::string hex;
    for (int word = 0; word < 4; ++word) {
        const unsigned long value = device();
        for (int i = 7; i >= 0; --i) hex += "0123456789abcdef"[(value >> (4 * i)) & 0xF];
    }
    return hex;
}

}  // namespace lansong
