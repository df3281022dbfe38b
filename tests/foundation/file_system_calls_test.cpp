#include "foundation/file_system_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::makeNativeFolder;
using testing::readNativeFile;
using testing::TempFolder;
using testing::writeNativeFile;

using Listing = std::vector<std::pair<std::string, bool>>;

Listing listingOf(const os::Folder& folder) {
    Listing seen;
    os::listFolder(folder, [&seen](const std::string& name, bool isFolder) {
        seen.emplace_back(name, isFolder);
        return true;
    });
    std::sort(seen.begin(), seen.end());
    return seen;
}

// A folder held open is listed whole each time it is asked (on POSIX a copy of its descriptor
// shares the place the last listing stopped at), and a listing stops when asked to.
TEST(FileSystemCallsTest, AHeldFolderListsWholeEachTime) {
    const TempFolder folder;
    ASSERT_TRUE(makeNativeFolder(folder.native("held/sub")));
    writeNativeFile(folder.native("held/1.jpg"), "x");
    os::Error error = 0;
    const os::HeldFolder base = os::openFolder(folder.path(), error);
    ASSERT_TRUE(base) << error;
    const os::HeldFolder held = os::openLevel(base, "held", error);
    ASSERT_TRUE(held) << error;

    const Listing whole = {{"1.jpg", false}, {"sub", true}};
    EXPECT_EQ(listingOf(*held), whole);
    EXPECT_EQ(listingOf(*held), whole);
    int asked = 0;
    os::listFolder(*held, [&asked](const std::string&, bool) { return ++asked < 1; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(listingOf(*held), whole);
}

// A file with no name shows in no listing, is read from its beginning through a descriptor of
// its own, and takes a name only where none is: a link never replaces what is there. Closed
// without a name, it is gone. Windows has no such files.
TEST(FileSystemCallsTest, AFileWithNoNameTakesANameOnlyWhereNoneIs) {
    const TempFolder folder;
    writeNativeFile(folder.native("there.jpg"), "OLD");
    os::Error error = 0;
    const os::HeldFolder held = os::openFolder(folder.path(), error);
    ASSERT_TRUE(held) << error;
    bool unavailable = false;
    const os::File file = os::createUnnamed(*held, unavailable, error);
#ifdef _WIN32
    EXPECT_LT(file, 0);
    EXPECT_TRUE(unavailable);
#else
    ASSERT_GE(file, 0) << error;
    EXPECT_FALSE(unavailable);
    const std::uint8_t body[] = {'N', 'E', 'W'};
    ASSERT_EQ(os::writeAll(file, body, sizeof body), 0);
    EXPECT_EQ(listingOf(*held), (Listing{{"there.jpg", false}}));
    const os::OpenedToRead reading = os::reopenToRead(file);
    ASSERT_GE(reading.file, 0);
    char read[8] = {};
    EXPECT_EQ(os::readSome(reading.file, read, sizeof read), 3);
    EXPECT_EQ(std::string(read, 3), "NEW");
    EXPECT_EQ(os::closeFile(reading.file), 0);

    bool alreadyThere = false;
    EXPECT_NE(os::linkUnnamed(file, *held, "there.jpg", alreadyThere), 0);
    EXPECT_TRUE(alreadyThere);
    EXPECT_EQ(os::linkUnnamed(file, *held, "new.jpg", alreadyThere), 0);
    EXPECT_FALSE(alreadyThere);
    EXPECT_EQ(os::closeFile(file), 0);
    EXPECT_EQ(readNativeFile(folder.native("there.jpg")), "OLD");
    EXPECT_EQ(readNativeFile(folder.native("new.jpg")), "NEW");

    const os::File dropped = os::createUnnamed(*held, unavailable, error);
    ASSERT_GE(dropped, 0) << error;
    EXPECT_EQ(os::closeFile(dropped), 0);
    EXPECT_EQ(listingOf(*held), (Listing{{"new.jpg", false}, {"there.jpg", false}}));
#endif
}

}  // namespace
}  // namespace lansong
