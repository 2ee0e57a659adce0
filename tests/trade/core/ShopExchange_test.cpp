/*
 * Checks the text lines that WriteRecordToFile appends to an exchange file and the file names
 * built from a template. The fixture creates one table with a column of each kind the tests need,
 * points the shop at a temporary folder, and offers one helper that writes a record and one that
 * reads the file back. The tests go from the exact line format, through escaping and the
 * importer's way of reading, to refused writes and the name template. Refusals are read from the
 * message boxes that the base fixture collects.
 */
#include "trade/core/ExchangeText.h"
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/StrProc.h"
#include "platform/os/CodePage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

class ShopExchangeTest : public TradeCoreFixture {
protected:
    // The base set-up has to run first, because db is used right after it. The table is made once
    // for the suite and keeps its rows between tests, which is why SetUp empties it.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        db->exec({"CREATE TABLE EX_GOODS (Id INTEGER NOT NULL PRIMARY KEY, Cnt SMALLINT, Code VARCHAR(20), "
                  "Name VARCHAR(100), Cena NUMERIC(15,4), Rate DOUBLE PRECISION, DateEnd DATE, Made TIMESTAMP, "
                  "Note BLOB SUB_TYPE 1)"});
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM EX_GOODS");
        shop->PathToWriteDocInTXT = folder.path().string() + "/";
        // Placeholders are found in whatever case they are written, and the template's own letters
        // come out in upper case while the table name keeps its case. For the table Label and the
        // type 4 this template gives Label_4.TXT.
        shop->FormulaTXTFileName = "[tablename]_[IdTypeSpr].txt";
        shop->ComputerName = "KASSA1";
        shop->IdOwnerBase = 3;
    }
    std::string written(const std::string& name) const {
        // Binary mode keeps the \r\n line ends as written, so the tests can compare them. A file
        // that does not exist reads as an empty string.
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeRow(int id) {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT * FROM EX_GOODS WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(id);
        q.open();
        // The record comes from EX_GOODS but is written under the name Label with type 4; both go
        // into the line and the file name from these arguments, not from the query.
        shop->WriteRecordToFile(&q, "Label", 4);
    }

    // GoogleTest makes a new fixture object for each test, so lines written by one test are not in
    // the folder of the next.
    qx::test::TempDir folder{"quaxel-exchange"};
};

TEST_F(ShopExchangeTest, ALineHoldsEveryFieldButMemosInItsKindsText) {
    exec("INSERT INTO EX_GOODS (Id, Cnt, Code, Name, Cena, Rate, DateEnd, Made, Note) VALUES "
         "(125, 3, '17', 'Чай', 12.5, 7, '05.03.2024', '05.03.2024 14:07:09', 'заметка')");
    // A record with nothing but its key shows the text of a null: 0 for the integer, 0.00 for the
    // other numbers, and nothing for texts and dates.
    exec("INSERT INTO EX_GOODS (Id) VALUES (126)");
    // 30.12.1899 is day zero of TDateTime, and a timestamp on it is written as empty although it
    // has a time. The rate is rounded to six decimals, 1.12345678 to 1.123457, whereas a whole 7
    // still gets two, 7.00.
    exec("INSERT INTO EX_GOODS (Id, Rate, Made) VALUES (127, 1.12345678, '30.12.1899 10:00:00')");
    writeRow(125);
    writeRow(126);
    writeRow(127);
    EXPECT_TRUE(boxes.empty());
    // A DATE column of the database's dialect carries a time of day too.
    EXPECT_EQ(qx::os::cp1251ToUtf8(written("Label_4.TXT")),
              "<TABLENAME=Label;UNIQUEKEY=ID>;Label.ID=125;Label.CNT=3;Label.CODE=17;Label.NAME=Чай;Label.CENA=12.50;"
              "Label.RATE=7.00;Label.DATEEND=05.03.2024 00:00:00;Label.MADE=05.03.2024 14:07:09;\r\n"
              "<TABLENAME=Label;UNIQUEKEY=ID>;Label.ID=126;Label.CNT=0;Label.CODE=;Label.NAME=;Label.CENA=0.00;"
              "Label.RATE=0.00;Label.DATEEND=;Label.MADE=;\r\n"
              "<TABLENAME=Label;UNIQUEKEY=ID>;Label.ID=127;Label.CNT=0;Label.CODE=;Label.NAME=;Label.CENA=0.00;"
              "Label.RATE=1.123457;Label.DATEEND=;Label.MADE=;\r\n");
}

TEST_F(ShopExchangeTest, TextWithSeparatorsAndLineBreaksKeepsItsRecordWhole) {
    // The name holds what could break a line apart: the separator, a line break, a backslash, an
    // equals sign and a tag in angle brackets.
    const std::string name = "<b>Чай; \"Зеленый\"\r\nC:\\Чай=1";
    exec("INSERT INTO EX_GOODS (Id, Name) VALUES (5, :N)", {{"N", name}});
    writeRow(5);
    const std::string line = qx::os::cp1251ToUtf8(written("Label_4.TXT"));
    // An assertion that stops the test, because the substr below takes two characters off the end.
    ASSERT_TRUE(line.ends_with(";\r\n"));
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    // The importer's reading: parts at ";", a field at its first "=".
    std::string read;
    for (const std::string& part : SplitText(line.substr(0, line.size() - 2), ';'))
        if (part.starts_with("Label.NAME=")) read = UnescapeExchangeValue(part.substr(part.find('=') + 1));
    EXPECT_EQ(read, name);
    // Texts that already look like an escape, such as a backslash before a letter, must come back
    // unchanged as well.
    for (const char* text : {"", "a\\sb", "\\", "<", "x<y", "\\l"})
        EXPECT_EQ(UnescapeExchangeValue(EscapeExchangeValue(text)), text);
}

TEST_F(ShopExchangeTest, RefusalsAndTheFileNameTemplate) {
    exec("INSERT INTO EX_GOODS (Id) VALUES (0)");
    writeRow(0);
    // A query that was never opened and a null query are refused with the same message as a record
    // whose key is 0, which makes the three equal boxes.
    TcsViewQuery closed;
    shop->WriteRecordToFile(&closed, "Label", 4);
    shop->WriteRecordToFile(nullptr, "Label", 4);
    EXPECT_EQ(boxes, std::vector<std::string>(3, "WriteRecordToFile: Не найдено информации для записи в файл"));

    boxes.clear();
    exec("INSERT INTO EX_GOODS (Id) VALUES (9)");
    shop->FormulaTXTFileName.clear();
    writeRow(9);
    // The template is still empty here, so the second message also shows that the path is checked
    // before the file name.
    shop->PathToWriteDocInTXT.clear();
    writeRow(9);
    EXPECT_EQ(boxes, (std::vector<std::string>{"WriteRecordToFile: Не задано имя файла для записи",
                                               "WriteRecordToFile: Не задан путь к файлу для записи"}));

    boxes.clear();
    shop->PathToWriteDocInTXT = (folder / "missing" / "deeper").string() + "/";
    shop->FormulaTXTFileName = "x.txt";
    // A plain file takes the name of the folder that the path needs, so the folder cannot be made
    // and the write must fail.
    std::ofstream(folder / "missing") << "a file in the way";
    writeRow(9);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("WriteRecordToFile: Не удалось записать в файл <")) << boxes[0];

    std::string fileName;
    shop->FormulaTXTFileName = "[tablename]_[date]-[Time]_[IDUSER]_[IdOwnerBase]_[COMPUTERNAME]_[IDTYPESPR].txt";
    const std::string date = FormatDateTime("yyyymmdd", TDateTime::now());
    shop->GetExchangeFileName("CommonSpr", 12, fileName);
    EXPECT_TRUE(fileName.starts_with("CommonSpr_" + date + "-")) << fileName;
    EXPECT_TRUE(fileName.ends_with("_1_3_KASSA1_12.TXT")) << fileName;
    shop->FormulaTXTFileName.clear();
    // fileName still holds the name from the call before, so an empty result means that the call
    // cleared it.
    shop->GetExchangeFileName("CommonSpr", 12, fileName);
    EXPECT_EQ(fileName, "");

    // The name the last record got is kept for the next only while all it is
    // made of stays the same.
    shop->FormulaTXTFileName = "[tablename]_[IDUSER]_[IdOwnerBase]_[COMPUTERNAME]_[IDTYPESPR].txt";
    const int user = shop->User->UserId;
    // The steps build on each other: the third runs with KASSA2 still set and expects
    // Label_1_4_KASSA2_4.TXT. The first changes nothing and gives the name that the others start
    // from. The template has no date or time, so the names can be compared whole.
    const std::function<void()> changes[] = {
        [] {},
        [&] { shop->ComputerName = "KASSA2"; },
        [&] { shop->IdOwnerBase = 4; },
        [&] { shop->User->UserId = 7; },
        [&] { shop->FormulaTXTFileName = "[tablename]-[IDUSER]-[IdOwnerBase]-[COMPUTERNAME]-[IDTYPESPR].txt"; },
    };
    const char* const expected[] = {"Label_1_3_KASSA1_4.TXT", "Label_1_3_KASSA2_4.TXT", "Label_1_4_KASSA2_4.TXT",
                                    "Label_7_4_KASSA2_4.TXT", "Label-7-4-KASSA2-4.TXT"};
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        shop->GetExchangeFileName("Label", 4, fileName);
        EXPECT_EQ(fileName, expected[i]);
    }
    // The table name and the type are part of the name too, so changing either with the same
    // template must give a new one.
    shop->GetExchangeFileName("Main", 4, fileName);
    EXPECT_EQ(fileName, "Main-7-4-KASSA2-4.TXT");
    shop->GetExchangeFileName("Main", 5, fileName);
    EXPECT_EQ(fileName, "Main-7-4-KASSA2-5.TXT");
    shop->User->UserId = user;
}

} // namespace
