/*
 * Checks the lists of variables that formulas and reports can use, and the captions of tables. The
 * tests compare whole lines and exact counts, so a new fixed line in one of the lists means
 * changing the numbers here. User fields, common variables, table descriptions and the cost price
 * settings are written first, and the lists are then built from them. SetUp empties the three
 * tables involved, because rows left there would change the counts.
 */
#include "TradeCoreFixture.h"

#include "platform/os/NameValue.h"

#include <algorithm>

namespace {

class ShopFormulaVariablesTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM DefineSprFields");
        exec("DELETE FROM CommonVariables");
        exec("DELETE FROM TableDescription");
    }
    static size_t countName(const std::vector<std::string>& List, const std::string& Name) {
        // The comparison is exact, so Name must be given in the upper case that the lists use.
        return size_t(std::count_if(List.begin(), List.end(),
                                    [&](const std::string& l) { return qx::os::nameOf(l) == Name; }));
    }
    std::vector<std::string> fill(const char* Kind) {
        std::vector<std::string> list;
        shop->FillFormulaVariables(list, Kind);
        return list;
    }
};

TEST_F(ShopFormulaVariablesTest, HeaderLinesAreFixedAndUserFieldsDoNotRepeatThem) {
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, Status) "
         "VALUES (1, 'MAIN', 1, 'Summa', 'Своя сумма', 0)");
    // A status of -1 marks the field as closed, and it is still expected in the list.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, Status) "
         "VALUES (2, 'MAIN', 1, 'Dogovor', 'Договор', -1)");
    const std::vector<std::string> list = fill("main");
    // There are 61 fixed lines, at 0 to 60, and Dogovor makes 62. Summa adds none, because
    // MAIN.SUMMA is already there and its fixed caption stays; the case of the field name makes no
    // difference.
    ASSERT_EQ(list.size(), 62u);
    EXPECT_EQ(list.front(), "MAIN.ID=Идентификатор документа");
    EXPECT_EQ(list[60], "MAIN.KKM_POK=Номер покупки ККМ");
    EXPECT_EQ(countName(list, "MAIN.SUMMA"), 1u);
    EXPECT_EQ(qx::os::valueOfName(list, "MAIN.SUMMA"), "Сумма по документу");
    // A closed header field is still offered.
    EXPECT_EQ(list.back(), "MAIN.DOGOVOR=Договор");
}

TEST_F(ShopFormulaVariablesTest, RowLinesEndWithTheCostPriceColumns) {
    struct Case {
        const char* in;
        const char* out;
        std::vector<std::string> tail;
    };
    // When both settings name the same column, one line is enough. When they differ, the incoming
    // column comes first, and a name set in lower case is still listed in upper case.
    const Case cases[] = {
        {"SUMMASEB", "SUMMASEB", {"DOC.SUMMASEB=Себестоимость по строке документа"}},
        {"SUMMASEBIN", "summaseb",
         {"DOC.SUMMASEBIN=Себестоимость по строке приходного документа",
          "DOC.SUMMASEB=Себестоимость по строке расходного документа"}},
    };
    fill("DOC");  // the settings are created with their defaults
    for (const Case& c : cases) {
        settings.WriteValue("СЕБЕСТОИМОСТЬ", "FieldSummaSebIn", c.in, "");
        settings.WriteValue("СЕБЕСТОИМОСТЬ", "FieldSummaSebOut", c.out, "");
        const std::vector<std::string> list = fill("Doc");
        // The 37 fixed lines come first, so the tail starts at index 37; the size is asserted
        // before the iterator goes there.
        ASSERT_EQ(list.size(), 37u + c.tail.size()) << c.in;
        EXPECT_EQ(list.front(), "DOC.ID=ID строки документа");
        EXPECT_EQ(std::vector<std::string>(list.begin() + 37, list.end()), c.tail) << c.in;
    }
    // An unknown kind gives an empty list instead of an error.
    EXPECT_TRUE(fill("ROW").empty());
}

TEST_F(ShopFormulaVariablesTest, ReportVariablesAreSortedWithThePlaceholderLast) {
    // A note made of blanks counts as no note, so the variable's name takes its place in the line.
    exec("INSERT INTO CommonVariables (Id, VarName, VarNote) VALUES (1, 'ZZZ', '  ')");
    exec("INSERT INTO CommonVariables (Id, VarName, VarNote) VALUES (2, 'AAA', 'Первая')");
    std::vector<std::string> list{"old line"};
    shop->FillReportVariableList(list);
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list.back(), "FR.<имя переменной>;FR переменные;Переменная FastReport");
    // The last line is left out of the check, because < sorts before letters and FR.<...> would
    // otherwise belong ahead of FR.AAA.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end() - 1));
    EXPECT_NE(std::find(list.begin(), list.end(), "FR.ZZZ;FR переменные;ZZZ"), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), "FR.AAA;FR переменные;Первая"), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), "FR.UserDir;FR переменные;Путь до каталога, в котором хранятся "
                                                  "настройки пользователя"),
              list.end());
}

TEST_F(ShopFormulaVariablesTest, TableDescriptionsKeepTheLastCaptionAndDropEmptyOnes) {
    exec("INSERT INTO TableDescription (Id, TableName, RusTableName) VALUES (1, 'MAIN', 'Документы')");
    exec("INSERT INTO TableDescription (Id, TableName, RusTableName) VALUES (2, 'DOC', 'Строки')");
    exec("INSERT INTO TableDescription (Id, TableName, RusTableName) VALUES (3, 'LABEL', '')");
    // The caption already in the list must be gone afterwards, as the description of LABEL is
    // empty.
    std::vector<std::string> list{"LABEL=Товары"};
    shop->GetTableDescriptions(list);
    EXPECT_EQ(list, (std::vector<std::string>{"MAIN=Документы", "DOC=Строки"}));
}

} // namespace
