// The one-instance channel's message, written and read (see instance_message.h).
#include "model/instance_message.h"

#include <array>
#include <utility>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

constexpr std::string_view kHeaderStart = "lansong-lines 1 ";
// The start, seven digits and the line feed.
constexpr std::size_t kMaxHeader = kHeaderStart.size() + 8;

constexpr std::array<std::pair<IntakeAnswer, std::string_view>, 8> kWords = {{
    {IntakeAnswer::started, "started"},
    {IntakeAnswer::queued, "queued"},
    {IntakeAnswer::badMessage, "bad-message"},
    {IntakeAnswer::tooLarge, "too-large"},
    {IntakeAnswer::badLine, "bad-line"},
    {IntakeAnswer::noPictureKinds, "no-picture-kinds"},
    {IntakeAnswer::notStarted, "not-started"},
    {IntakeAnswer::notReady, "not-ready"},
}};

}  // namespace

bool isChannelLine(std::string_view line) {
    if (line.empty() || line.size() > kMaxChannelLineBytes) return false;
    for (std::size_t at = 0; at < line.size();) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte < 0x20 || byte == 0x7F) return false;
        const std::size_t length = utf8CharacterLength(line, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string linesMessage(const std::vector<std::string>& lines) {
    std::string payload;
    for (const std::string& line : lines) payload += line + "\n";
    return std::string(kHeaderStart) + std::to_string(payload.size()) + "\n" + payload;
}

std::string_view answerWord(IntakeAnswer answer) {
    for (const auto& [value, word] : kWords) {
        if (value == answer) return word;
    }
    return "bad-message";
}

std::optional<IntakeAnswer> answerOfWord(std::string_view word) {
    for (const auto& [value, known] : kWords) {
        if (known == word) return value;
    }
    return std::nullopt;
}

long intakeResult(IntakeAnswer answer) {
    return 1 + static_cast<long>(answer);
}

std::optional<IntakeAnswer> intakeAnswerOfResult(long long result) {
    for (const auto& [value, word] : kWords) {
        static_cast<void>(word);
        if (intakeResult(value) == result) return value;
    }
    return std::nullopt;
}

ChannelMessageReader::State ChannelMessageReader::refuse(IntakeAnswer why) {
    refusal_ = why;
    lines_.clear();
    payload_.clear();
    return state_ = State::refused;
}

ChannelMessageReader::State ChannelMessageReader::add(std::string_view bytes) {
    if (bytes.empty()) return state_;
    received_ += bytes.size();
    if (state_ == State::complete) return refuse(IntakeAnswer::badMessage);
    if (state_ == State::refused) return state_;
    std::size_t at = 0;
    while (!headerDone_ && at < bytes.size()) {
        const char c = bytes[at++];
        if (c == '\n') {
            headerDone_ = true;
            if (takeHeader() == State::refused) return state_;
        } else {
            header_ += c;
            if (header_.size() >= kMaxHeader) return refuse(IntakeAnswer::badMessage);
        }
    }
    if (!headerDone_) {
        // What came so far must be the start of a header.
        const std::size_t shared = std::min(header_.size(), kHeaderStart.size());
        if (header_.compare(0, shared, kHeaderStart.substr(0, shared)) != 0) {
            return refuse(IntakeAnswer::badMessage);
        }
        return state_;
    }
    const std::string_view rest = bytes.substr(at);
    if (rest.size() > payloadLength_ - payload_.size()) return refuse(IntakeAnswer::badMessage);
    payload_.append(rest);
    if (payload_.size() < payloadLength_) return state_;
    return takePayload();
}

ChannelMessageReader::State ChannelMessageReader::takeHeader() {
    if (header_.compare(0, kHeaderStart.size(), kHeaderStart) != 0) {
        return refuse(IntakeAnswer::badMessage);
    }
    const std::string_view digits = std::string_view(header_).substr(kHeaderStart.size());
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) {
        return refuse(IntakeAnswer::badMessage);
    }
    std::size_t length = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return refuse(IntakeAnswer::badMessage);
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    if (length > kMaxChannelPayload) return refuse(IntakeAnswer::tooLarge);
    if (length == 0) return refuse(IntakeAnswer::badMessage);
    payloadLength_ = length;
    payload_.reserve(length);
    return state_;
}

ChannelMessageReader::State ChannelMessageReader::takePayload() {
    if (payload_.back() != '\n') return refuse(IntakeAnswer::badMessage);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < payload_.size();) {
        const std::size_t end = payload_.find('\n', start);
        const std::string_view line = std::string_view(payload_).substr(start, end - start);
        if (lines.size() == kMaxChannelLines) return refuse(IntakeAnswer::tooLarge);
        if (!isChannelLine(line)) {
            return refuse(line.size() > kMaxChannelLineBytes ? IntakeAnswer::tooLarge
                                                             : IntakeAnswer::badMessage);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    lines_ = std::move(lines);
    payload_.clear();
    return state_ = State::complete;
}

}  // namespace lansong
