// The line that downloadLogBox gets for a failed address, file or line, as GBK bytes.
#pragma once

#include <string>

#include "foundation/edge_encoding.h"

namespace lansong::testing {

inline std::string failureEntry(const std::string& subjectUtf8, const std::string& reasonUtf8) {
    return textOfUtf8("【失败】" + subjectUtf8 + "：" + reasonUtf8);
}

}  // namespace lansong::testing
