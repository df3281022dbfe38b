// The offline description's markup made safe to open from disk (see offline_description.h).
#include "harvest/offline_description.h"

#include <string_view>
#include <vector>

namespace lansong {
namespace {

// The markup is read as a browser's tokenizer reads it, byte by byte: every character that
// delimits markup is ASCII and never the second byte of a GBK character (nor part of a UTF-8
// one), so the bytes split where the decoded characters would. Whatever can't be told the same
// way (a comment, a declaration, an unfinished tag) is dropped rather than guessed at.

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

enum class Fate {
    keep,
    dropTag,          // the element goes, what it holds stays
    dropWithContent,  // the element and what it holds go (its content is script or a page)
};

Fate fateOf(const std::string& name) {
    static const char* const kWithContent[] = {"script", "iframe"};
    static const char* const kTags[] = {"object", "embed",    "applet", "base",
                                        "form",   "meta",     "link",   "frame",
                                        "portal", "frameset", "param",  "isindex"};
    for (const char* n : kWithContent) {
        if (name == n) return Fate::dropWithContent;
    }
    for (const char* n : kTags) {
        if (name == n) return Fate::dropTag;
    }
    return Fate::keep;
}

// Elements whose content a browser reads as text up to their end tag (outside SVG and MathML,
// where the same content is markup).
bool holdsRawText(const std::string& name) {
    static const char* const kNames[] = {"style",    "textarea", "title",   "xmp",
                                         "noscript", "noframes", "noembed", "plaintext"};
    for (const char* n : kNames) {
        if (name == n) return true;
    }
    return false;
}

struct Attribute {
    std::string_view name;
    std::string_view value;  // as written: with its quotes, or bare; empty without "="
    bool hasValue = false;
};

struct Tag {
    std::string_view name;
    std::vector<Attribute> attributes;
    bool selfClosing = false;
    bool complete = false;  // ended by ">" before the end of the text
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = asciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value as an address parser would see its scheme: character references decoded (the
// numeric ones and the named ones that spell a scheme's characters), ASCII letters lowered,
// and blanks and control characters gone, which address parsers skip.
std::string schemeView(std::string_view raw) {
    if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
        raw = raw.substr(1, raw.size() - 2);
    }
    std::string out;
    out.reserve(raw.size());
    auto put = [&out](unsigned long code) {
        if (code <= 0x20 || code == 0x7f) return;
        out += code < 0x80 ? asciiLower(static_cast<char>(code)) : '\x80';
    };
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            put(static_cast<unsigned char>(raw[i]));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (j < raw.size() && raw[j] == '#') {
            ++j;
            const bool hex = j < raw.size() && (raw[j] == 'x' || raw[j] == 'X');
            if (hex) ++j;
            unsigned long code = 0;
            const std::size_t digits = j;
            for (; j < raw.size(); ++j) {
                const int v = hex                                ? hexValue(raw[j])
                              : (raw[j] >= '0' && raw[j] <= '9') ? raw[j] - '0'
                                                                 : -1;
                if (v < 0) break;
                if (code < 0x110000) code = code * (hex ? 16 : 10) + static_cast<unsigned>(v);
            }
            if (j > digits) {
                if (j < raw.size() && raw[j] == ';') ++j;
                put(code);
                i = j;
                continue;
            }
        } else {
            static const struct {
                const char* name;
                char c;
            } kNamed[] = {{"tab;", '\t'}, {"newline;", '\n'}, {"colon;", ':'}};
            bool matched = false;
            for (const auto& named : kNamed) {
                const std::string_view n = named.name;
                if (raw.size() - j >= n.size() && lowered(raw.substr(j, n.size())) == n) {
                    put(static_cast<unsigned char>(named.c));
                    i = j + n.size();
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        put('&');
        ++i;
    }
    return out;
}

bool runsScript(const Attribute& attribute) {
    const std::string name = lowered(attribute.name);
    if (name.size() >= 2 && name.compare(0, 2, "on") == 0) return true;
    if (!attribute.hasValue) return false;
    const std::string seen = schemeView(attribute.value);
    return seen.find("javascript:") != std::string::npos ||
           seen.find("vbscript:") != std::string::npos;
}

class Sanitiser {
public:
    // Without ESC, which would switch a browser guessing ISO-2022-JP into a mode where markup
    // bytes are letters, so that its view of the tags would no longer be this one.
    explicit Sanitiser(const std::string& in) {
        kept_.reserve(in.size());
        for (const char c : in) {
            if (c != '\x1b') kept_ += c;
        }
        in_ = kept_;
        out_.reserve(in_.size());
    }

    std::string run() {
        while (at_ < in_.size()) {
            const std::size_t open = in_.find('<', at_);
            copyText(open == std::string_view::npos ? in_.size() : open);
            if (open == std::string_view::npos) break;
            markup();
        }
        return std::move(out_);
    }

private:
    // Text up to `end`, as it stands.
    void copyText(std::size_t end) {
        out_.append(in_.substr(at_, end - at_));
        at_ = end;
    }

    // Text up to `end` inside an element a browser may read as text or as markup: no "<" is
    // left in it, so it is text either way.
    void copyEscapedText(std::size_t end) {
        for (; at_ < end; ++at_) {
            if (in_[at_] == '<') {
                out_ += "&lt;";
            } else {
                out_ += in_[at_];
            }
        }
    }

    char peek(std::size_t offset) const {
        return at_ + offset < in_.size() ? in_[at_ + offset] : '\0';
    }

    // Drops everything up to and with the next `end`, or to the end of the text.
    void dropThrough(std::string_view end) {
        const std::size_t found = in_.find(end, at_);
        at_ = found == std::string_view::npos ? in_.size() : found + end.size();
    }

    // At a "<".
    void markup() {
        const char next = peek(1);
        if (isAsciiLetter(next)) {
            ++at_;
            startTag();
        } else if (next == '/' && isAsciiLetter(peek(2))) {
            at_ += 2;
            endTag();
        } else if (next == '/' && peek(2) == '>') {
            at_ += 3;  // "</>" is nothing to a browser
        } else if (next == '!' && in_.substr(at_, 4) == "<!--") {
            comment();
        } else if (next == '!' || next == '?' || next == '/') {
            dropThrough(">");  // declarations, processing instructions, bogus comments
        } else {
            // A "<" that opens nothing is text; written as a reference so that nothing dropped
            // after it can join it to a tag.
            out_ += "&lt;";
            ++at_;
        }
    }

    void comment() {
        at_ += 4;
        if (peek(0) == '>') {
            ++at_;
        } else if (peek(0) == '-' && peek(1) == '>') {
            at_ += 2;
        } else {
            dropThrough("-->");
        }
    }

    // After "<" or "</": the name, then the attributes, up to the ">".
    Tag readTag() {
        Tag tag;
        const std::size_t nameStart = at_;
        while (at_ < in_.size() && !isSpace(in_[at_]) && in_[at_] != '/' && in_[at_] != '>') {
            ++at_;
        }
        tag.name = in_.substr(nameStart, at_ - nameStart);
        while (at_ < in_.size()) {
            const char c = in_[at_];
            if (isSpace(c)) {
                ++at_;
            } else if (c == '/') {
                ++at_;
                if (peek(0) == '>') {
                    tag.selfClosing = true;
                    ++at_;
                    tag.complete = true;
                    return tag;
                }
            } else if (c == '>') {
                ++at_;
                tag.complete = true;
                return tag;
            } else {
                readAttribute(tag);
            }
        }
        return tag;
    }

    void readAttribute(Tag& tag) {
        Attribute attribute;
        const std::size_t nameStart = at_++;  // the first character is the name's, even "="
        while (at_ < in_.size() && !isSpace(in_[at_]) && in_[at_] != '/' && in_[at_] != '>' &&
               in_[at_] != '=') {
            ++at_;
        }
        attribute.name = in_.substr(nameStart, at_ - nameStart);
        while (at_ < in_.size() && isSpace(in_[at_])) ++at_;
        if (peek(0) == '=') {
            ++at_;
            while (at_ < in_.size() && isSpace(in_[at_])) ++at_;
            attribute.hasValue = true;
            const char quote = peek(0);
            if (quote == '"' || quote == '\'') {
                const std::size_t close = in_.find(quote, at_ + 1);
                if (close == std::string_view::npos) {
                    at_ = in_.size();
                    return;
                }
                attribute.value = in_.substr(at_, close + 1 - at_);
                at_ = close + 1;
            } else {
                const std::size_t valueStart = at_;
                while (at_ < in_.size() && !isSpace(in_[at_]) && in_[at_] != '>') ++at_;
                attribute.value = in_.substr(valueStart, at_ - valueStart);
            }
        }
        tag.attributes.push_back(attribute);
    }

    void putAttributes(const Tag& tag) {
        for (const Attribute& attribute : tag.attributes) {
            // A name that begins with "=" would be read as the value of a name before it.
            if (runsScript(attribute) || attribute.name.front() == '=') continue;
            out_ += ' ';
            out_.append(attribute.name);
            if (attribute.hasValue) {
                out_ += '=';
                out_.append(attribute.value);
            }
        }
    }

    void startTag() {
        Tag tag = readTag();
        if (!tag.complete) {
            at_ = in_.size();  // a browser shows nothing of a tag the text ends in
            return;
        }
        const std::string name = lowered(tag.name);
        const Fate fate = fateOf(name);
        if (fate == Fate::dropWithContent) {
            skipTo(name, false);
            return;
        }
        if (fate == Fate::dropTag) return;
        out_ += '<';
        out_.append(tag.name);
        putAttributes(tag);
        out_ += tag.selfClosing ? " />" : ">";
        if (holdsRawText(name)) skipTo(name, true);
    }

    // The content of the element `name` up to its end tag, escaped or dropped. The end tag is
    // left for the main loop; a dropped element's goes with its content.
    void skipTo(const std::string& name, bool keep) {
        std::size_t from = at_;
        std::size_t end = in_.size();
        for (std::size_t close; (close = in_.find("</", from)) != std::string_view::npos;
             from = close + 2) {
            const std::size_t after = close + 2 + name.size();
            if (after > in_.size() || lowered(in_.substr(close + 2, name.size())) != name) {
                continue;
            }
            if (after == in_.size() || isSpace(in_[after]) || in_[after] == '/' ||
                in_[after] == '>') {
                end = close;
                break;
            }
        }
        if (keep) {
            copyEscapedText(end);
            return;
        }
        at_ = end;
        if (at_ < in_.size()) {
            at_ += 2;
            readTag();
        }
    }

    void endTag() {
        const Tag tag = readTag();
        if (!tag.complete) {
            at_ = in_.size();
            return;
        }
        if (fateOf(lowered(tag.name)) != Fate::keep) return;
        out_ += "</";
        out_.append(tag.name);
        out_ += '>';
    }

    std::string kept_;
    std::string_view in_;
    std::size_t at_ = 0;
    std::string out_;
};

}  // namespace

const Text& offlineDescriptionHead() {
    static const Text head =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "img-src 'self' file: data:; style-src 'unsafe-inline'; base-uri 'none'; "
        "form-action 'none'\">\r\n";
    return head;
}

Text withoutActiveContent(const Text& description) {
    return Sanitiser(description).run();
}

Text offlineDescription(const Text& description) {
    return offlineDescriptionHead() + withoutActiveContent(description);
}

Text descriptionOfOfflineCopy(const Text& saved) {
    const Text& head = offlineDescriptionHead();
    if (saved.compare(0, head.size(), head) == 0) return saved.substr(head.size());
    return saved;
}

}  // namespace lansong
