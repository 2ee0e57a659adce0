/*
 * Pins down how path texts are rewritten, joined and split, mostly on plain strings that need no
 * such file on disk. Backslashes and drive letters go in and forward slashes come out, while
 * Cyrillic names must pass unharmed. Only the last case touches the file system, through a
 * temporary folder.
 */
#include "platform/os/Paths.h"

#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace qx::os;

namespace {

struct PathCase {
    const char* written;
    const char* native;
};

TEST(Paths, WindowsPathsMapToNativeAtOnePlace)
{
    // The drive letter is dropped, and what follows decides the kind of path: "C:\Shop\Base.gdb"
    // becomes absolute, "C:Base.gdb" stays relative. Runs of separators shrink to one, so
    // "\\srv\share" starts with a single slash.
    const PathCase cases[] = {
        {R"(C:\Shop\Base.gdb)", "/Shop/Base.gdb"},
        {R"(d:\Shop\bin\)", "/Shop/bin/"},
        {R"(C:Base.gdb)", "Base.gdb"},
        {R"(\Quaxel\Setting.ini)", "/Quaxel/Setting.ini"},
        {R"(Drivers\DELFORDLL.DLL)", "Drivers/DELFORDLL.DLL"},
        {R"(\\srv\share\a.txt)", "/srv/share/a.txt"},
        {"/home/anna/.config//Quaxel/", "/home/anna/.config/Quaxel/"},
        {"/home/anna/Документы/Счёт.xls", "/home/anna/Документы/Счёт.xls"},
        {"relative/file", "relative/file"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toNativePath(c.written), c.native) << c.written;
}

TEST(Paths, JoinPutsExactlyOneSeparatorBetween)
{
    EXPECT_EQ(joinPath("/home/anna/.config", R"(\Quaxel\)"), "/home/anna/.config/Quaxel/");
    EXPECT_EQ(joinPath("/opt/quaxel/", "Setting.ini"), "/opt/quaxel/Setting.ini");
    EXPECT_EQ(joinPath("/opt/quaxel", "Errors\\Err.Prt"), "/opt/quaxel/Errors/Err.Prt");
    // An empty folder adds no separator, which would turn a relative name into one under the root.
    EXPECT_EQ(joinPath("", "Setting.ini"), "Setting.ini");
}

TEST(Paths, TrailingSeparatorIsAddedOrRemovedOnce)
{
    EXPECT_EQ(withTrailingSeparator("/opt/quaxel"), "/opt/quaxel/");
    EXPECT_EQ(withTrailingSeparator("/opt/quaxel/"), "/opt/quaxel/");
    // Empty stays empty for the same reason: "/" would name the root.
    EXPECT_EQ(withTrailingSeparator(""), "");
    EXPECT_EQ(withoutTrailingSeparator("/opt/quaxel//"), "/opt/quaxel");
    // The root is the one path whose only separator has to stay.
    EXPECT_EQ(withoutTrailingSeparator("/"), "/");
}

TEST(Paths, FileNamePartsAcceptEitherSeparator)
{
    EXPECT_EQ(fileName("/opt/shop/Торговля.DEF"), "Торговля.DEF");
    EXPECT_EQ(fileName(R"(C:\Shop\Base.gdb)"), "Base.gdb");
    EXPECT_EQ(folderOf("/opt/shop/Торговля.DEF"), "/opt/shop/");
    EXPECT_EQ(folderOf("name.txt"), "");
    EXPECT_EQ(extension("/opt/shop/Торговля.DEF"), ".DEF");
    // A dot in a folder name does not count, nor does the leading dot of ".profile" below. With
    // several dots only the last one splits, so "archive.tar.gz" keeps "archive.tar".
    EXPECT_EQ(extension("/opt/sh.op/README"), "");
    EXPECT_EQ(extension("/home/anna/.profile"), "");
    EXPECT_EQ(baseName("/opt/shop/Торговля.DEF"), "Торговля");
    EXPECT_EQ(baseName("archive.tar.gz"), "archive.tar");
}

TEST(Paths, ChangeExtensionReplacesAddsOrRemoves)
{
    EXPECT_EQ(changeExtension("/opt/shop/Demo.DEF", ".gdb"), "/opt/shop/Demo.gdb");
    EXPECT_EQ(changeExtension("/opt/sh.op/Demo", ".prt"), "/opt/sh.op/Demo.prt");
    EXPECT_EQ(changeExtension("Demo.DEF", ""), "Demo");
}

TEST(Paths, FindIgnoringCaseReturnsTheStoredSpelling)
{
    qx::test::TempDir dir;
    std::ofstream(dir / "SETTING.INI") << "";
    std::ofstream(dir / "Торговля.DEF") << "";

    // The result is optional, so each hit is asserted before it is dereferenced.
    auto found = findIgnoringCase(dir / "Setting.ini");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "SETTING.INI");
    found = findIgnoringCase(dir / "торговля.def");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "Торговля.DEF");
    EXPECT_FALSE(findIgnoringCase(dir / "Other.ini"));
    // A folder that does not exist gives an empty result, not an exception.
    EXPECT_FALSE(findIgnoringCase(dir / "missing" / "x.ini"));
}

} // namespace
