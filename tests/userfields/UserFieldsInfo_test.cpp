/*
 * Follows field definitions from the database to a working list query. LoadUserFieldsInfo turns
 * the DefineSprFields rows into lists of text lines, and MakeUserFieldsSelect and
 * MakeUserFieldsJoins turn the Links and Dependent lists into SQL fragments, which are compared as
 * text and then run. Both fragment makers need the same links, alias and sort, because the select
 * reads aliases that the joins introduce. The last test needs no database and checks how a type
 * and a length give a number format and an SQL type.
 */
#include "userfields/UserFieldsInfo.h"

#include "UserFieldsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The outputs of one LoadUserFieldsInfo call. Apart from YesNo, ListFields and Additions, which
// hold bare names, the lines have the form name=value.
struct Lists {
    Lines Select, PI, Dependent, Formats, YesNo, ListFields, ListValues, Links, Types, Additions;
    bool HasYesNo = false;
};

class UserFieldsInfoTest : public UserFieldsFixture {
protected:
    // Asks for all the lists at once. The prefix Label_ is put before the field names in Formats,
    // YesNo, ListFields and ListValues.
    Lists load() {
        Lists l;
        LoadUserFieldsInfo(&l.Select, &l.PI, &l.Dependent, &l.Formats, &l.YesNo, &l.ListFields, &l.ListValues,
                           &l.Links, "Label", kCategory, {}, &l.Types, &l.Additions, "Label_", true, &l.HasYesNo);
        return l;
    }
    // The list query of goods items with the user-field fragments.
    static std::string listQuery(const Lists& l, const std::string& Sort) {
        return "SELECT L.Id " + MakeUserFieldsSelect(l.Links, "L", Sort, "", &l.Dependent) + "\nFROM Label L\n" +
               MakeUserFieldsJoins(l.Links, "L", Sort, &l.Dependent) + "\nORDER BY " + Sort;
    }
};

TEST_F(UserFieldsInfoTest, DefinitionsGiveTheListsOfAListWindow) {
    shop->UseRightsOnFields = true;
    const Lists l = load();
    // VIRT is left out as virtual, SECRET for want of a right and OTHER as a field of the next
    // category; SUPCITY goes to Dependent. A field kept apart carries its table's name, and the
    // memo gets the width -999 in place of its stored 0, while COLOR keeps 0.
    EXPECT_EQ(l.Select, (Lines{"SUPPLIER=Поставщик;120", "COLOR=Цвет;0", "MAKER=Изготовитель;90", "WEIGHT=Вес;60",
                              "ISNEW=Новинка;40", "GRADE=Сорт;50", "NOTE=Примечание;-999", "PIONLY=Для ввода;70",
                              "LabelExtra.EXTRA=Доп;80", "OLDF=Старое;30"}));
    EXPECT_EQ(l.PI, (Lines{"WEIGHT=Вес;60", "PIONLY=Для ввода;70"}));
    // The length 10.3 has three decimals, hence three zeros after the point.
    EXPECT_EQ(l.Formats, (Lines{"Label_WEIGHT=0.000"}));
    EXPECT_EQ(l.YesNo, (Lines{"Label_ISNEW"}));
    EXPECT_TRUE(l.HasYesNo);
    EXPECT_EQ(l.ListFields, (Lines{"Label_GRADE"}));
    // List values are numbered from 0 in the order of the stored lines.
    EXPECT_EQ(l.ListValues, (Lines{"Label_GRADE_0=Первый", "Label_GRADE_1=Второй"}));
    EXPECT_EQ(l.Links, (Lines{"SUPPLIER=CommonSpr,Id,Name,", "COLOR=SprAttr,Id,Name,", "MAKER=CommonSpr,Id,Name,"}));
    // A dependent field gives a line with its parent and the column read there, and one with its
    // title and width under the name followed by a point.
    EXPECT_EQ(l.Dependent, (Lines{"SUPCITY=SUPPLIER.CITY", "SUPPLIER.=1", "SUPCITY.=Город поставщика;100"}));
    // A reference field has two types here, an integer for the stored id and a text of 80 for the
    // name shown under _N.
    EXPECT_EQ(l.Types, (Lines{"Label.SUPPLIER=Integer", "Label.SUPPLIER_N=Char(80)", "Label.COLOR=Integer",
                             "Label.COLOR_N=Char(80)", "Label.MAKER=Integer", "Label.MAKER_N=Char(80)",
                             "Label.WEIGHT=Numeric(10,3)", "Label.ISNEW=Integer", "Label.GRADE=Integer",
                             "Label.NOTE=Blob", "LabelExtra.EXTRA=Char(30)", "Label.OLDF=Char(10)",
                             "SUPCITY=Char(40)"}));
    EXPECT_EQ(l.Additions, (Lines{"LabelExtra"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UserFieldsInfoTest, AFieldWithoutItsRightIsInNoListWhileRightsAreOn) {
    // Looks for a part of the line, so names with a table before them, such as Label.SECRET, are
    // found too.
    auto mentions = [](const Lists& l, const std::string& Name) {
        for (const Lines* list : {&l.Select, &l.PI, &l.Types})
            for (const std::string& line : *list)
                if (line.find(Name) != std::string::npos) return true;
        return false;
    };
    shop->UseRightsOnFields = true;
    EXPECT_FALSE(mentions(load(), "SECRET"));
    shop->UseRightsOnFields = false;
    const Lists l = load();
    // Index 7 follows fields 1 to 7, as VIRT with id 8 takes no place in the list.
    EXPECT_EQ(l.Select[7], "SECRET=Секрет;0");
    EXPECT_EQ(l.PI, (Lines{"WEIGHT=Вес;60", "SECRET=Секрет;0", "PIONLY=Для ввода;70"}));
    // A text field without a length gets the default length.
    EXPECT_NE(std::find(l.Types.begin(), l.Types.end(), "Label.SECRET=Char(80)"), l.Types.end());
}

TEST_F(UserFieldsInfoTest, ClosedFieldsAreListedOnlyForGoods) {
    // OLDF has Status -1 and is listed for goods in the first test; moved to another table, the
    // same definition must vanish.
    ExecStatement(MainConnectionName, "UPDATE DefineSprFields SET TableName = 'LABELBYBATCH' WHERE Id = 12");
    Lines batch;
    LoadUserFieldsInfo(&batch, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "LabelByBatch",
                       kCategory, {}, nullptr, nullptr, "LabelByBatch_", true);
    // Put back before the check, because later tests of the suite read the same row.
    ExecStatement(MainConnectionName, "UPDATE DefineSprFields SET TableName = 'LABEL' WHERE Id = 12");
    EXPECT_TRUE(batch.empty());
}

TEST_F(UserFieldsInfoTest, FragmentsReadReferenceNamesByPositionAliasesInARealQuery) {
    const Lists l = load();
    // Unsorted: the supplier is joined (a dependent field rests on it), the
    // others are read by sub-selects; two links to one table keep apart.
    EXPECT_EQ(MakeUserFieldsJoins(l.Links, "L", "L.Id", &l.Dependent),
              "  LEFT OUTER JOIN CommonSpr CommonSpr_1 ON CommonSpr_1.Id= L.SUPPLIER");
    EXPECT_EQ(MakeUserFieldsSelect(l.Links, "L", "L.Id", "_NAME", &l.Dependent),
              ", CommonSpr_1.Name AS SUPPLIER_NAME\r"
              ", (SELECT FIRST 1 SprAttr_2.Name FROM SprAttr SprAttr_2 WHERE SprAttr_2.Id= L.COLOR) AS COLOR_NAME\r"
              ", (SELECT FIRST 1 CommonSpr_3.Name FROM CommonSpr CommonSpr_3 WHERE CommonSpr_3.Id= L.MAKER) AS "
              "MAKER_NAME\r"
              ", CommonSpr_1.CITY AS SUPCITY_NAME");
    // The second sort names the maker's alias, so the maker has to move from a sub-select to a
    // join for the query to run at all.
    for (const std::string sort : {"L.Id", "CommonSpr_3.Name DESC, L.Id"}) {
        SCOPED_TRACE(sort);
        const bool makerJoined = sort.find("CommonSpr_3") != std::string::npos;
        EXPECT_EQ(MakeUserFieldsJoins(l.Links, "L", sort, &l.Dependent).find("CommonSpr CommonSpr_3") !=
                      std::string::npos,
                  makerJoined);
        const TSelectedRows rows = SelectRows(MainConnectionName, listQuery(l, sort));
        ASSERT_EQ(rows.Rows.size(), 2u);
        const size_t first = 0;  // the item with a maker comes first in both orders
        EXPECT_EQ(rows.Field(first, "SUPPLIER").asString(), "Альфа");
        EXPECT_EQ(rows.Field(first, "COLOR").asString(), "Красный");
        EXPECT_EQ(rows.Field(first, "MAKER").asString(), "Завод");
        // CITY is a CHAR(40) column, so its value may come padded with blanks.
        EXPECT_EQ(Trim(rows.Field(first, "SUPCITY").asString()), "Тверь");
        EXPECT_TRUE(rows.Field(1, "MAKER").isNull());
    }
}

// Names become part of the SQL text and cannot be bound as parameters, so a column with a
// semicolon or an alias with a blank must throw before any text is used.
TEST_F(UserFieldsInfoTest, NamesThatCannotStandInSqlAreRefused) {
    EXPECT_THROW(MakeUserFieldsSelect({"SUPPLIER=CommonSpr,Id,Name;DROP,"}, "L", "", "", nullptr),
                 std::invalid_argument);
    EXPECT_THROW(MakeUserFieldsJoins({"SUPPLIER=CommonSpr,Id,Name,"}, "L x", "", nullptr), std::invalid_argument);
}

// DependentType is the answer of the same call with its last argument true.
struct LengthCase {
    int Type;
    const char* Length;
    const char* Format;
    const char* SqlType;
    const char* DependentType;
};

TEST(UserFieldSqlType, LengthsGiveFormatsAndTypesInBothPasses) {
    // For type 3 the sign of the length is dropped, and an empty or zero length means an integer.
    // Type 0 falls back to 80 characters, and blanks around a length are ignored. Types 19 and 24
    // are the ones whose two answers differ, and the virtual type 12 has no SQL type.
    const LengthCase cases[] = {
        {3, "10", "#", "Numeric(10)", "Numeric(10)"},
        {3, "15.2", "0.00", "Numeric(15,2)", "Numeric(15,2)"},
        {3, "-10.2", "0.00", "Numeric(10,2)", "Numeric(10,2)"},
        {3, "0", "#", "Integer", "Integer"},
        {3, "", "#", "Integer", "Integer"},
        {0, "12", "#", "Char(12)", "Char(12)"},
        {0, "", "#", "Char(80)", "Char(80)"},
        {14, " 5 ", "#", "Char(5)", "Char(5)"},
        {19, "", "#", "TimeStamp", "Date"},
        {24, "", "#", "TimeStamp", ""},
        {8, "", "#", "Blob(10,5)", "Blob(10,5)"},
        {12, "", "#", "", ""},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + " " + c.Length);
        EXPECT_EQ(NumberFormatFromLength(c.Length), c.Format);
        EXPECT_EQ(UserFieldSqlType(c.Type, c.Length, "F"), c.SqlType);
        EXPECT_EQ(UserFieldSqlType(c.Type, c.Length, "F", true), c.DependentType);
    }
    // Decimals that are not a number give the plain format instead of an error.
    EXPECT_EQ(NumberFormatFromLength("10.x"), "#");
    // Lengths that still give no valid type are reported with the field named.
    for (const char* bad : {"25.2", "5.7"}) {
        try {
            UserFieldSqlType(3, bad, "WEIGHT");
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("WEIGHT"), std::string::npos);
        }
    }
    EXPECT_THROW(UserFieldSqlType(0, "abc", "NAME"), std::invalid_argument);
}

} // namespace
