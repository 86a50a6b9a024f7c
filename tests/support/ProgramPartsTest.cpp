// SPDX-License-Identifier: MIT
#include "support/ProgramParts.h"

#include "support/Paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace bf {
namespace {

// Checks where program parts are looked up: a file beside the executable comes first, otherwise
// the path leads into the part's own folder below it. Both tests loop over this list, so a new
// part is covered only once it is added here.
constexpr ProgramPart kParts[] = {ProgramPart::kWindowModule, ProgramPart::kShippedData, ProgramPart::kDocumentation};

TEST(ProgramPartsTest, AFileBesideTheExecutableWinsForEveryPart)
{
    std::string program;
    ASSERT_TRUE(GetModulePath("", program));
    // The program's own file is the one file sure to lie beside the executable.
    for (ProgramPart part : kParts)
        EXPECT_EQ(ProgramPartPath(part, FileNameOf(program)), program);
}

TEST(ProgramPartsTest, OtherwiseEachPartHasAFolderOfItsOwnBelowTheExecutablesFolder)
{
    std::string folder;
    ASSERT_TRUE(GetModuleFolder("", folder));
    std::set<std::string> folders;
    for (ProgramPart part : kParts) {
        const std::string_view installed = InstalledFolderOf(part);
        SCOPED_TRACE(std::string(installed));
        EXPECT_FALSE(installed.empty());
        // A part that exists nowhere still gets its installed path.
        EXPECT_EQ(ProgramPartPath(part, "no-such-part.txt"),
                  JoinPath(folder, std::string(installed) + "/no-such-part.txt"));
        folders.insert(std::string(installed));
    }
    // Must match the number of entries in `kParts`.
    EXPECT_EQ(folders.size(), 3u) << "the module, the data and the documentation go to different folders";
}

} // namespace
} // namespace bf
