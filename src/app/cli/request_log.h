// -v: each request lansong-cli makes and its answer, one line on standard error. Only the
// method, the address (without a user or password in it), the status or failure, the size and
// the time: never a header, so no cookie is ever shown.
#pragma once

#include <string>

#include "app/cli/language.h"
#include "foundation/http_client.h"

namespace lansong::cli {

//   GET http://shop.example/item.htm?id=1: 200, 48213 bytes, 112 ms
//   GET http://shop.example/a.jpg：连接被拒绝，0 字节，3 毫秒
std::string requestLine(const RequestNotice& notice, Language language);

}  // namespace lansong::cli
