// What reaches the running window over its one-instance channel, and what it answers. A later
// start of the window says nothing: the connection alone asks the window to come forward. The
// browser's host hands it lines, in one message:
//
//   "lansong-lines 1 " <the payload's length in decimal> "\n" <payload>
//
// the payload being the lines in UTF-8, each ended by "\n"; the window answers with one word
// and "\n" (answerWord). Nothing else is taken: a message of another form, too long, or with a
// line that is empty, not UTF-8 or holds a control character is refused whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lansong {

// Far more than a shop's list page links to, far less than could tie the window up.
inline constexpr std::size_t kMaxChannelPayload = std::size_t{1} << 20;
inline constexpr std::size_t kMaxChannelLines = 2000;
inline constexpr std::size_t kMaxChannelLineBytes = 8192;

// What the window did with the lines, or why it took none.
enum class IntakeAnswer {
    started,         // they run now, as a job of their own
    queued,          // they run once the jobs before them have ended
    badMessage,      // not a message of the channel's form
    tooLarge,        // over the channel's limits
    badLine,         // a line is neither an item address nor a page the host saved
    noPictureKinds,  // no kind of picture is chosen in the window
    notStarted,      // the job could not start (its folder could not be made: the window says)
    notReady,        // the window is starting and can't take lines yet: try again
};

// The message that hands `lines` over; each must be a line the channel takes.
std::string linesMessage(const std::vector<std::string>& lines);
// Whether `line` may stand in a message: not empty, UTF-8, no control character, not too long.
bool isChannelLine(std::string_view line);

// "started", "queued", "bad-message", "too-large", "bad-line", "no-picture-kinds", "not-started",
// "not-ready".
std::string_view answerWord(IntakeAnswer answer);
std::optional<IntakeAnswer> answerOfWord(std::string_view word);

// On Windows the message travels in one WM_COPYDATA with this tag; the window's result is
// intakeResult of its answer, and 0 when it took nothing (a window of a version without it).
inline constexpr unsigned long kChannelCopyDataTag = 0x4C534C31;  // "LSL1"
long intakeResult(IntakeAnswer answer);
std::optional<IntakeAnswer> intakeAnswerOfResult(long long result);

// Reads one message as its bytes arrive.
class ChannelMessageReader {
public:
    enum class State { incomplete, complete, refused };

    // The bytes that came next. A message that is complete or refused takes nothing more: any
    // further byte refuses it.
    State add(std::string_view bytes);
    State state() const { return state_; }
    // Nothing has come: at the peer's close, that is a later start asking to come forward.
    bool nothingCame() const { return received_ == 0; }
    // The lines of a complete message.
    const std::vector<std::string>& lines() const { return lines_; }
    // Why a refused message was refused: badMessage or tooLarge.
    IntakeAnswer refusal() const { return refusal_; }

private:
    State refuse(IntakeAnswer why);
    State takeHeader();
    State takePayload();

    State state_ = State::incomplete;
    IntakeAnswer refusal_ = IntakeAnswer::badMessage;
    std::size_t received_ = 0;
    std::string header_;
    bool headerDone_ = false;
    std::size_t payloadLength_ = 0;
    std::string payload_;
    std::vector<std::string> lines_;
};

}  // namespace lansong
