// An Opener for tests: it remembers what the program asked to open instead of opening it.
#pragma once

#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "model/opener.h"

namespace lansong::testing {

class RecordingOpener : public Opener {
public:
    // Each request as "address <UTF-8>" or "open <UTF-8 path>".
    std::vector<std::string> requests;

    void openAddress(const Text& address) override {
        requests.push_back("address " + utf8OfText(address));
    }
    void shellOpen(const Text& path) override { requests.push_back("open " + utf8OfText(path)); }
};

}  // namespace lansong::testing
