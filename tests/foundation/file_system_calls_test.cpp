#include "foundation/file_system_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::makeNativeFolder;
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

}  // namespace
}  // namespace lansong
