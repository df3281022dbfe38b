// What the browser's side sends, in any form: the one-instance channel's reader takes a message
// only when it is exactly what linesMessage writes for its lines, however the bytes are cut;
// the extension's request is taken only with web addresses in it; a page's quoted-printable
// keeps every byte within its line length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/native_host/extension_request.h"
#include "app/native_host/mhtml_page.h"
#include "foundation/mime_parts.h"
#include "fuzz_support.h"
#include "model/instance_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Cut where the first byte says, as a socket may hand the bytes over.
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    ChannelMessageReader reader;
    reader.add(std::string_view(bytes).substr(0, cut));
    reader.add(std::string_view(bytes).substr(cut));
    ChannelMessageReader whole;
    whole.add(bytes);
    FUZZ_CHECK(reader.state() == whole.state());
    if (whole.state() == ChannelMessageReader::State::complete) {
        FUZZ_CHECK(linesMessage(whole.lines()) == bytes);
        FUZZ_CHECK(reader.lines() == whole.lines());
        for (const std::string& line : whole.lines()) FUZZ_CHECK(isChannelLine(line));
    }

    if (const auto request = parseExtensionRequest(bytes)) {
        FUZZ_CHECK(isWebAddress(request->url));
        for (const std::string& item : request->items) FUZZ_CHECK(isWebAddress(item));
        FUZZ_CHECK(request->kind == ExtensionRequest::Kind::links || !request->html.empty());
    }

    const std::string encoded = quotedPrintable(bytes);
    std::size_t start = 0;
    for (std::size_t end; (end = encoded.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        FUZZ_CHECK(end - start <= 76);
    }
    FUZZ_CHECK(encoded.size() - start <= 76);
    std::string expected;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        expected += bytes[i] == '\n' ? std::string("\r\n") : std::string(1, bytes[i]);
    }
    const Bytes decoded = decodeQuotedPrintable(encoded);
    FUZZ_CHECK(std::string(decoded.begin(), decoded.end()) == expected);
    return 0;
}
