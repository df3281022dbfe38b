// A record's values written as CSV (see csv_record.h).
#include "package/csv_record.h"

namespace lansong {
namespace {

void appendQuoted(Text& out, const Text& value) {
    out += '"';
    std::size_t from = 0;
    // Copies each run up to and including its quote, then adds a second one: a"b comes out as
    // "a""b".
    for (std::size_t at = value.find('"'); at != Text::npos; at = value.find('"', from)) {
        out.append(value, from, at + 1 - from);
        out += '"';
        from = at + 1;
    }
    out.append(value, from, Text::npos);
    out += '"';
}

}  // namespace

bool needsQuoting(const Text& value) {
    return value.find_first_of(",\"\r\n") != Text::npos;
}

Text csvRecord(const RecordValues& values) {
    std::size_t size = 0;
    // The 3 covers a comma and two enclosing quotes; doubled quotes aren't counted, so the text
    // may still grow.
    for (const RecordValue& v : values) size += v.value.size() + 3;
    Text out;
    out.reserve(size);
    bool first = true;
    for (const RecordValue& v : values) {
        if (!first) out += ',';
        first = false;
        if (v.quoted || needsQuoting(v.value)) {
            appendQuoted(out, v.value);
        } else {
            out += v.value;
        }
    }
    return out;
}

}  // namespace lansong
