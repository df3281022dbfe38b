// Whether an answer that should be a picture (or a video) is one: a site that walls a program
// off answers a picture's address with a web page, which saved as "1.jpg" is no picture.
#pragma once

#include <string>
#include <string_view>

namespace lansong {

// By its first bytes and its Content-Type: a picture or video format's signature, or an image or
// video type, is media; a text, JSON or script type, or a body that begins as markup or JSON
// does, is a web page; anything else (octet streams) is taken for media.
bool isWebPageAnswer(std::string_view head, std::string_view contentType);

}  // namespace lansong
