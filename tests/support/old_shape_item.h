// An item page of the old shape and its description, as the continue and kill-point suites
// serve them: the page names its main pictures as thumbnails of /img/NAME.jpg and its
// description's address; the description names /img/NAME.jpg for each of its pictures. GBK.
#pragma once

#include <string>
#include <vector>

namespace lansong::testing {

struct OldShapeItem {
    std::string page;
    std::string description;
};

// `base` is the server's address ("http://127.0.0.1:PORT"), `description` the description's
// path on it.
OldShapeItem oldShapeItem(const std::string& base, const std::string& title,
                          const std::vector<std::string>& mains, const std::string& description,
                          const std::vector<std::string>& details);

}  // namespace lansong::testing
