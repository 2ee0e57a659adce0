/*
 * Calls the script helper routines straight from C++, with no script in between, to pin down the
 * text form of GUIDs, streams as hex text, the null default of a float conversion, and file sizes
 * and appending.
 */
#include "script/library/ScriptRoutines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/script/StdClasses.h"

TEST(ScriptRoutines, GuidsAreBracedUpperCaseHexAndNew) {
    std::string a = CreateGUIDString(), b = CreateGUIDString();
    EXPECT_TRUE(std::regex_match(a, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})"))) << a;
    EXPECT_NE(a, b);
}

TEST(ScriptRoutines, StreamsTravelAsHexWhateverTheirPosition) {
    qx::script::StreamObject s;
    s.bytes = std::string("\x01\xAB\xff", 3);
    // Position 2 lies inside the three bytes, so a conversion that began at the position would
    // give FF instead of the whole content.
    s.position = 2;
    EXPECT_EQ(MemoryStreamToHex(s), "01ABFF");
    HexToMemoryStream("0a0B0", s);  // an odd digit is dropped
    EXPECT_EQ(s.bytes, std::string("\x0a\x0b", 2));
}

TEST(ScriptRoutines, FloatDefaultsOnlyForNull) {
    EXPECT_EQ(VarToFloatDef(Variant::null(), 1.5), 1.5);
    EXPECT_EQ(VarToFloatDef(Variant("2.25"), 1.5), 2.25);
    EXPECT_THROW(VarToFloatDef(Variant("x"), 1.5), EConvertError);
}

TEST(ScriptRoutines, FileSizeByPatternAndAppending) {
    auto dir = std::filesystem::temp_directory_path() / "qx_script_routines";
    std::filesystem::create_directories(dir);
    {
        // Each temporary stream closes at the end of its statement, so the bytes are on disk
        // before a size is asked for.
        std::ofstream(dir / "a.txt") << "hello";
        std::ofstream(dir / "b.txt") << "!";
    }
    // a.t?t matches a.txt, the five bytes of hello; a pattern that matches nothing gives 0, not an
    // error.
    EXPECT_EQ(GetFileSize((dir / "a.t?t").string()), 5u);
    EXPECT_EQ(GetFileSize((dir / "none*").string()), 0u);
    EXPECT_TRUE(AppendFromFile((dir / "b.txt").string(), (dir / "a.txt").string()));
    // new.txt does not exist yet, so appending has to create it: it ends at 1 byte, while a.txt
    // has grown from 5 to 6.
    EXPECT_TRUE(AppendFromFile((dir / "b.txt").string(), (dir / "new.txt").string()));
    EXPECT_EQ(GetFileSize((dir / "a.txt").string()), 6u);
    EXPECT_EQ(GetFileSize((dir / "new.txt").string()), 1u);
    std::filesystem::remove_all(dir);
}
