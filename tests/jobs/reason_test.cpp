#include "jobs/reason.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

HttpResponse answer(FetchFailure failure, long status, const std::string& body = {}) {
    HttpResponse response;
    response.transferred = failure == FetchFailure::none || failure == FetchFailure::httpStatus;
    response.status = status;
    response.failure = failure;
    response.body = Bytes(body.begin(), body.end());
    return response;
}

TEST(ReasonOfAnAnswer, NamesWhatTheTransportOrTheServerSaid) {
    HttpResponse login = answer(FetchFailure::wall, 302);
    login.wall = Wall::login;
    login.wallAddress = "https://login.example/";
    HttpResponse other = answer(FetchFailure::other, 0);
    other.error = "proxy said no";
    struct Case {
        const char* what;
        HttpResponse response;
        Reason expected;
    };
    const Case cases[] = {
        {"a whole answer with a body", answer(FetchFailure::none, 200, "x"), Reason()},
        {"a whole answer without one", answer(FetchFailure::none, 200),
         reasonOf(ReasonKind::emptyBody)},
        {"a status", answer(FetchFailure::httpStatus, 404, "page"),
         reasonOf(ReasonKind::httpStatus, 404)},
        {"a time-out", answer(FetchFailure::timedOut, 0), reasonOf(ReasonKind::timedOut)},
        {"a name not found", answer(FetchFailure::nameNotFound, 0),
         reasonOf(ReasonKind::nameNotFound)},
        {"an expired certificate", answer(FetchFailure::certificateExpired, 0),
         reasonOf(ReasonKind::certificateExpired)},
        {"a wall", login, {ReasonKind::loginRequired, 0, "https://login.example/"}},
        {"anything else, in the transport's words",
         other,
         {ReasonKind::network, 0, "proxy said no"}},
    };
    for (const Case& c : cases) EXPECT_EQ(reasonOf(c.response), c.expected) << c.what;
}

TEST(WallReason, GoesBothWaysAndNoOtherReasonIsAWall) {
    for (const Wall wall : {Wall::login, Wall::verification}) {
        const Reason reason = wallReason(wall, "https://pass.example/");
        EXPECT_EQ(reason.detail, "https://pass.example/");
        EXPECT_EQ(wallOf(reason), wall);
    }
    EXPECT_TRUE(wallReason(Wall::none, "https://pass.example/").none());
    EXPECT_EQ(wallOf(reasonOf(ReasonKind::notAPicture)), Wall::none);
    EXPECT_EQ(wallOf(reasonOf(ReasonKind::httpStatus, 403)), Wall::none);
}

TEST(ReasonOfAFileFailure, EachKindOfWriteAndReadHasItsOwn) {
    EXPECT_TRUE(reasonOf(WriteFailure::none).none());
    EXPECT_EQ(reasonOf(WriteFailure::diskFull).kind, ReasonKind::diskFull);
    EXPECT_EQ(reasonOf(WriteFailure::noInodes).kind, ReasonKind::noInodes);
    EXPECT_EQ(reasonOf(WriteFailure::permission).kind, ReasonKind::permission);
    EXPECT_EQ(reasonOf(WriteFailure::noFolder).kind, ReasonKind::noFolder);
    EXPECT_EQ(reasonOf(WriteFailure::other).kind, ReasonKind::writeFailed);

    EXPECT_TRUE(reasonOf(ReadFailure::None).none());
    EXPECT_EQ(reasonOf(ReadFailure::Missing).kind, ReasonKind::fileMissing);
    EXPECT_EQ(reasonOf(ReadFailure::NotARegularFile).kind, ReasonKind::notARegularFile);
    EXPECT_EQ(reasonOf(ReadFailure::Unreadable).kind, ReasonKind::fileUnreadable);
    // The cap a message names is the one the reads keep.
    EXPECT_EQ(reasonOf(ReadFailure::TooLarge),
              reasonOf(ReasonKind::fileTooLarge, static_cast<int>(kMaxFileBytes >> 20)));
}

// Every kind has words of its own in both languages, and the words carry its number or its
// detail where the kind has one: a kind left out of a switch, or two kinds given the same words,
// would leave a user with no reason or the wrong one.
TEST(ReasonWords, EveryKindHasWordsOfItsOwnInBothLanguages) {
    EXPECT_TRUE(chineseWords(Reason{}).empty());
    EXPECT_TRUE(englishWords(Reason{}).empty());
    const std::map<ReasonKind, std::string> carries = {
        {ReasonKind::httpStatus, "417"},
        {ReasonKind::recordFull, "417"},
        {ReasonKind::lineTooLong, "417"},
        {ReasonKind::fileTooLarge, "417"},
        {ReasonKind::network, "detail.example"},
        {ReasonKind::loginRequired, "detail.example"},
        {ReasonKind::verificationRequired, "detail.example"},
        {ReasonKind::unreadableCharacters, "detail.example"},
    };
    std::map<Text, ReasonKind> chinese;
    std::map<std::string, ReasonKind> english;
    // The last kind of the list in reason.h.
    const int last = static_cast<int>(ReasonKind::unreadableCharacters);
    for (int n = static_cast<int>(ReasonKind::none) + 1; n <= last; ++n) {
        const auto kind = static_cast<ReasonKind>(n);
        const Reason reason{kind, 417, "detail.example"};
        const Text zh = chineseWords(reason);
        const std::string en = englishWords(reason);
        ASSERT_FALSE(zh.empty()) << n;
        ASSERT_FALSE(en.empty()) << n;
        EXPECT_TRUE(chinese.emplace(zh, kind).second) << n << " shares its words";
        EXPECT_TRUE(english.emplace(en, kind).second) << n << " shares its words: " << en;
        const auto carried = carries.find(kind);
        if (carried == carries.end()) {
            EXPECT_EQ(en.find("417"), std::string::npos) << en;
            continue;
        }
        EXPECT_NE(en.find(carried->second), std::string::npos) << en;
        EXPECT_NE(zh.find(carried->second), Text::npos) << utf8OfText(zh);
    }
}

}  // namespace
}  // namespace lansong
