#include "platform/os/IniFile.h"

#include "platform/os/CodePage.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace qx::os;

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

class IniFileTest : public ::testing::Test {
protected:
    qx::test::TempDir dir;
    std::filesystem::path path = dir / "Setting.ini";
};

TEST_F(IniFileTest, SectionsAndKeysAreFoundWithoutRegardToCase)
{
    writeFile(path, "[Last_Base]\nName = Торговля \n[ИНТЕРФЕЙС]\nШрифт=Arial\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("LAST_BASE", "NAME", ""), "Торговля");
    EXPECT_EQ(ini.ReadString("last_base", "name", ""), "Торговля");
    EXPECT_EQ(ini.ReadString("интерфейс", "шРИФТ", ""), "Arial");
    EXPECT_EQ(ini.ReadString("LAST_BASE", "MISSING", "нет"), "нет");
    EXPECT_EQ(ini.ReadString("NO_SECTION", "NAME", "d"), "d");
    EXPECT_TRUE(ini.SectionExists("last_base"));
    EXPECT_TRUE(ini.ValueExists("Интерфейс", "ШРИФТ"));
    EXPECT_FALSE(ini.ValueExists("Интерфейс", "Размер"));
}

TEST_F(IniFileTest, RoundTripThroughTheFileKeepsCyrillicValues)
{
    {
        IniFile ini(path);
        ini.WriteString("LAST_BASE", "NAME", "ООО «Ёлочка»");
        ini.WriteBool("LAST_BASE", "ASK_ALWAYS", false);
        ini.WriteInteger("CENNIC_PRINT", "TYPE_SECTION", -3);
    }
    EXPECT_EQ(readFile(path), "[LAST_BASE]\nNAME=ООО «Ёлочка»\nASK_ALWAYS=0\n[CENNIC_PRINT]\nTYPE_SECTION=-3\n");
    IniFile again(path);
    EXPECT_EQ(again.ReadString("last_base", "name", ""), "ООО «Ёлочка»");
    EXPECT_FALSE(again.ReadBool("LAST_BASE", "ASK_ALWAYS", true));
    EXPECT_EQ(again.ReadInteger("CENNIC_PRINT", "TYPE_SECTION", 0), -3);
}

TEST_F(IniFileTest, WritingKeepsCommentsOrderSpellingAndLineEnds)
{
    writeFile(path,
              "; machine settings\r\n"
              "[Application]\r\n"
              "OnlyOneInstance=0\r\n"
              "\r\n"
              "[COMMON]\r\n"
              "# folders\r\n"
              "TEMP=/tmp/q\r\n"
              "ERRORS=/var/q\r\n"
              "\r\n"
              "[PROTOKOLS]\r\n"
              "LOG_DIR=/var/log/q\r\n");
    IniFile ini(path);
    ini.WriteBool("APPLICATION", "ONLYONEINSTANCE", true); // existing key: spelling kept
    ini.WriteString("common", "REPORTS", "Отчёты");         // new key: after the last key
    ini.WriteString("CENNIC_PRINT", "CODE_SECTION", "12");  // new section: at the end
    EXPECT_EQ(readFile(path),
              "; machine settings\r\n"
              "[Application]\r\n"
              "OnlyOneInstance=1\r\n"
              "\r\n"
              "[COMMON]\r\n"
              "# folders\r\n"
              "TEMP=/tmp/q\r\n"
              "ERRORS=/var/q\r\n"
              "REPORTS=Отчёты\r\n"
              "\r\n"
              "[PROTOKOLS]\r\n"
              "LOG_DIR=/var/log/q\r\n"
              "[CENNIC_PRINT]\r\n"
              "CODE_SECTION=12\r\n");
}

TEST_F(IniFileTest, BooleansAndIntegersReadAsNumbersOrTheDefault)
{
    writeFile(path, "[A]\nONE=1\nZERO=0\nTWO= 2 \nMINUS=-1\nYES=yes\nTRUE=true\nEMPTY=\nHALF=1x\nHUGE=99999999999\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadBool("A", "ONE", false));
    EXPECT_FALSE(ini.ReadBool("A", "ZERO", true));
    EXPECT_TRUE(ini.ReadBool("A", "TWO", false));
    EXPECT_TRUE(ini.ReadBool("A", "MINUS", false));
    EXPECT_FALSE(ini.ReadBool("A", "YES", false)); // not a number: the default
    EXPECT_TRUE(ini.ReadBool("A", "YES", true));
    EXPECT_FALSE(ini.ReadBool("A", "TRUE", false));
    EXPECT_TRUE(ini.ReadBool("A", "EMPTY", true));
    EXPECT_TRUE(ini.ReadBool("A", "MISSING", true));
    EXPECT_EQ(ini.ReadInteger("A", "TWO", 7), 2);
    EXPECT_EQ(ini.ReadInteger("A", "HALF", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "HUGE", 7), 7);
}

TEST_F(IniFileTest, SectionListsKeysAndErasing)
{
    writeFile(path, "x=ignored\n[One]\nA=1\n; note\nB=2\nb=3\n[Two]\nC=3\n[ONE]\nD=4\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(ini.ReadSection("one"), (std::vector<std::string>{"A", "B"})); // first occurrence wins
    EXPECT_EQ(ini.ReadString("One", "b", ""), "2");
    EXPECT_EQ(ini.ReadSectionValues("TWO"), (std::vector<std::pair<std::string, std::string>>{{"C", "3"}}));
    EXPECT_TRUE(ini.ReadSection("Missing").empty());

    ini.DeleteKey("ONE", "a");
    ini.EraseSection("two");
    EXPECT_FALSE(ini.ValueExists("One", "A"));
    EXPECT_FALSE(ini.SectionExists("Two"));
    EXPECT_EQ(readFile(path), "x=ignored\n[One]\n; note\nB=2\nb=3\n[ONE]\nD=4\n");
}

TEST_F(IniFileTest, WithoutWriteThroughChangesWaitForUpdateFile)
{
    writeFile(path, "[A]\nK=old\n");
    IniFile ini(path, {.encoding = IniEncoding::Utf8, .writeThrough = false});
    ini.WriteString("A", "K", "new");
    EXPECT_EQ(readFile(path), "[A]\nK=old\n");
    ini.UpdateFile();
    EXPECT_EQ(readFile(path), "[A]\nK=new\n");
    ini.WriteString("A", "K", "lost");
    ini.Reload();
    EXPECT_EQ(ini.ReadString("A", "K", ""), "new");
}

TEST_F(IniFileTest, Cp1251FileIsReadAndWrittenAsSingleByteText)
{
    writeFile(path, utf8ToCp1251("[ОБМЕН]\r\nПапка=Выгрузка\r\n"));
    IniFile ini(path, {.encoding = IniEncoding::Cp1251});
    EXPECT_EQ(ini.ReadString("обмен", "ПАПКА", ""), "Выгрузка");
    ini.WriteString("ОБМЕН", "Файл", "Ёлки.txt");
    EXPECT_EQ(readFile(path), utf8ToCp1251("[ОБМЕН]\r\nПапка=Выгрузка\r\nФайл=Ёлки.txt\r\n"));
}

TEST_F(IniFileTest, Cp1251FileKeepsEveryByteOfOtherKeys)
{
    // 0x98 has no character in CP1251; another program put it there and gets it back.
    writeFile(path, utf8ToCp1251("[ОБМЕН]\r\n") + std::string("\xC7\xED\xE0\xEA=a\x98z\r\n"));
    IniFile ini(path, {.encoding = IniEncoding::Cp1251});
    ini.WriteString("ОБМЕН", "Файл", "x");
    EXPECT_EQ(readFile(path), utf8ToCp1251("[ОБМЕН]\r\n") + "\xC7\xED\xE0\xEA=a\x98z\r\n" + utf8ToCp1251("Файл=x\r\n"));
}

TEST_F(IniFileTest, StrayCarriageReturnsAreNoPartOfAValue)
{
    writeFile(path, "[A]\r\n X= 3\r\r\n Y =4\r\r");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "X", ""), "3");
    EXPECT_EQ(ini.ReadInteger("A", "Y", 0), 4);
}

TEST_F(IniFileTest, Utf8ByteOrderMarkIsKept)
{
    writeFile(path, "\xEF\xBB\xBF[MAIN]\nSkin=Лето\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "Skin", ""), "Лето");
    ini.WriteString("MAIN", "Skin", "Зима");
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF[MAIN]\nSkin=Зима\n");
}

TEST_F(IniFileTest, FileStoredUnderAnotherCaseIsTheOneUsed)
{
    writeFile(dir / "SETTING.INI", "[APPLICATION]\nONLYONEINSTANCE=1\n");
    IniFile ini(path);
    EXPECT_EQ(ini.FileName(), dir / "SETTING.INI");
    EXPECT_TRUE(ini.ReadBool("Application", "OnlyOneInstance", false));
    ini.WriteBool("APPLICATION", "ONLYONEINSTANCE", false);
    EXPECT_EQ(readFile(dir / "SETTING.INI"), "[APPLICATION]\nONLYONEINSTANCE=0\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndWriteErrorsThrow)
{
    IniFile missing(dir / "nothing.ini");
    EXPECT_TRUE(missing.ReadBool("APPLICATION", "ONLYONEINSTANCE", true));
    EXPECT_TRUE(missing.ReadSections().empty());

    IniFile unwritable(dir / "no-such-folder" / "Setting.ini");
    EXPECT_THROW(unwritable.WriteString("A", "K", "v"), std::runtime_error);
}

TEST_F(IniFileTest, NamesThatCannotRoundTripAreRefused)
{
    IniFile ini(path);
    EXPECT_THROW(ini.WriteString("A]B", "K", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("", "K", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("A", "K=1", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("A", ";K", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("A", "K", "two\nlines"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
