/*
 * Tests the functions behind the window of the kinds of movement without opening it: the SQL of
 * the list, the text form of the options, the checks on their values, the guard on a kind already
 * in use, the document counter and the settings section. Tests that need rows add them with
 * addKind to tables the fixture has emptied, call one function and compare its result, its error
 * text or the row it left. The option tests rest on MovesOptions, so an option added to that table
 * is covered without a new test.
 */
#include "trade/core/MovesSetting.h"

#include "MovesSettingFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"

namespace {

// Runs the built statement against three kinds: 1 and 2 are open in section 5, 3 is closed in
// section 6. Only kind 1 has the number 2 and only kind 2 the group 3, so each filter has its own
// expected result.
TEST_F(MovesSettingTest, ListStatementJoinsTheFiltersAndBindsTheSearch) {
    addKind(1, "Приход", ", IdTypeSection, Nomer", ", 5, 2");
    addKind(2, "Расход", ", IdTypeSection, IdSettingGroup", ", 5, 3");
    addKind(3, "Закрытый приход", ", IdTypeSection", ", 6");
    exec("UPDATE Moves SET Status = -1 WHERE Id = 3");
    struct Case {
        TMovesListFilter filter;
        std::vector<int> ids;
    };
    // The Ids are compared in order. "при" finds kind 1 but not kind 3, whose name has the same
    // letters further in, so the search goes by the start of the name and ignores case. The sample
    // with quotes finds nothing because it is bound as a parameter and cannot change the
    // condition.
    const std::vector<Case> cases = {
        {{}, {3, 1, 2}},
        {{.Search = "при"}, {1}},
        {{.Search = "x' or ''='"}, {}},
        {{.IdTypeSection = 5}, {1, 2}},
        {{.IdTypeSection = 6, .HideClosed = true}, {}},
        {{.IdSettingGroup = 3}, {2}},
        {{.Nomer = 2}, {1}},
    };
    for (const Case& c : cases) {
        const TSqlCondition sql = BuildMovesListSql(c.filter);
        // Any() and the statement must agree: the empty filter gives no WHERE, each of the others
        // does.
        EXPECT_EQ(c.filter.Any(), sql.Text.find("WHERE") != std::string::npos) << sql.Text;
        const TSelectedRows rows = SelectRows(MainConnectionName, sql.Text, sql.Params);
        std::vector<int> ids;
        for (size_t r = 0; r < rows.Rows.size(); ++r) ids.push_back(int(rows.Field(r, "Id").asInt64()));
        EXPECT_EQ(ids, c.ids) << sql.Text;
    }
    EXPECT_NE(BuildMovesListSql({.IdTypeSection = 6, .HideClosed = true}).Text.find(" AND  Status >= 0"),
              std::string::npos);
}

// Every option of the pages comes back as written, through the stored text.
TEST_F(MovesSettingTest, EveryOptionRoundTripsThroughSettingValues) {
    using K = TMovesOptionKind;
    for (const TMovesOption& o : MovesOptions()) {
        std::vector<std::string> samples;
        // Samples are written as ReadMovesOption returns them, and an empty or zero one checks the
        // case where a key may be left out. There is no default: a new kind needs its own case, or
        // its options get no samples and are not checked.
        switch (o.Kind) {
        case K::Flag: case K::YesNo: case K::YesNoOn: case K::TrueFalse: samples = {"1", "0"}; break;
        case K::Index: case K::IndexFirstRemoved: samples = {std::to_string(o.Items.size() - 1), "0"}; break;
        case K::Count: samples = {"14", "-1", "0"}; break;
        case K::Decimal: samples = {"2.5"}; break;
        case K::RecordId: samples = {"12", "0"}; break;
        case K::ScriptId: samples = {"12"}; break;
        case K::IdList: samples = {",12,7,", ""}; break;
        case K::TokenList: samples = {",LASTCENA_P,CENAPRICE1,", ""}; break;
        case K::Text: case K::FieldName: case K::Condition: samples = {"NAME1", ""}; break;
        case K::FlagInt: case K::InverseFlag: samples = {"1", "0"}; break;
        case K::CountPositive: samples = {"14", "0"}; break;
        case K::Time: samples = {"08:30", "00:00"}; break;
        case K::ShortCut: samples = {"Alt+A", ""}; break;
        case K::MultiLine: samples = {"first\nsecond;\nthird", ""}; break;
        }
        for (const std::string& sample : samples) {
            // Starts with a key no option knows, to show that writing one option keeps the lines
            // it does not understand.
            TOptionLines lines("UNKNOWNKEY=5\r\n");
            WriteMovesOption(lines, o, sample);
            // Parses the text anew, so the value has to survive the stored format and not just the
            // object in memory.
            const TOptionLines back(lines.Text());
            EXPECT_EQ(ReadMovesOption(back, o), sample) << o.Key << " " << sample;
            EXPECT_EQ(back.Read("UNKNOWNKEY"), "5") << o.Key;
        }
    }
    // Encodings that the pages rely on.
    TOptionLines lines;
    // With no line stored this option reads as on, so switching it off has to be written out, as
    // the next step does.
    EXPECT_EQ(ReadMovesOption(lines, *FindMovesOption("SHOWCURRENCYSPR")), "1");
    WriteMovesOption(lines, *FindMovesOption("SHOWCURRENCYSPR"), "0");
    WriteMovesOption(lines, *FindMovesOption("NOTSHOWNAC"), "0");
    WriteMovesOption(lines, *FindMovesOption("BACKCOUNTDAY"), "-1");
    WriteMovesOption(lines, *FindMovesOption("KINROUNDSUMMADOC"), "0");
    EXPECT_EQ(lines.Text(), "SHOWCURRENCYSPR=0\r\nNOTSHOWNAC=False\r\nBACKCOUNTDAY=-1\r\nKINROUNDSUMMADOC=0\r\n");
    // For this key 0 is the same as no line, so the line is removed, while -1 above was stored.
    // KINROUNDSUMMADOC, in contrast, keeps its 0.
    WriteMovesOption(lines, *FindMovesOption("BACKCOUNTDAY"), "0");
    EXPECT_FALSE(lines.Has("BACKCOUNTDAY"));
    TOptionLines more;
    WriteMovesOption(more, *FindMovesOption("NOUSELARGEED"), "0");  // the box "Вводить пачки" cleared
    // Options are stored one to a line, so the line breaks inside a value are turned into ";;".
    WriteMovesOption(more, *FindMovesOption("KKM_RATESFORMULA"), "a\nb\nc");
    EXPECT_EQ(more.Text(), "NOUSELARGEED=1\r\nKKM_RATESFORMULA=a;;b;;c\r\n");
    WriteMovesOption(more, *FindMovesOption("NOUSELARGEED"), "1");
    EXPECT_FALSE(more.Has("NOUSELARGEED"));
    // The stored number is not the item's index for this key: a stored 2 reads as item 1.
    EXPECT_EQ(ReadMovesOption(TOptionLines("ZEROQUANTITY=2"), *FindMovesOption("ZEROQUANTITY")), "1");
}

TEST_F(MovesSettingTest, FieldNameSettingsNeedTheAdministratorAndARealColumn) {
    const TMovesOption& skidka = *FindMovesOption("SKIDKAFROMSPRFIELDNAME");
    const TMovesOption& price = *FindMovesOption("PRICE1FIELDNAME");
    std::string error;
    // "CENA" is a proper value, refused here only for lack of the right; the first case of the
    // table below accepts it once the right is granted.
    EXPECT_FALSE(CheckMovesOptionValue(*shop, price, "CENA", error));
    EXPECT_NE(error.find("администратор"), std::string::npos);
    grantAdministrator();
    struct Case {
        const TMovesOption* option;
        const char* value;
        bool ok;
    };
    // How strict the check is depends on the option: a field name takes no spaces or semicolons,
    // some must also name an existing column (with the prefix "L." for the barcode), a condition
    // may hold an expression but no second statement, and a caption takes any text.
    const Case cases[] = {
        {&price, "CENA", true},      {&price, "X; drop", false}, {&price, "A B", false}, {&price, "", true},
        {&skidka, "Name", true},     {&skidka, "NoSuchColumn", false}, {&skidka, "Name--", false},
        {FindMovesOption("BARCODEFIELDNAMEFORSEARCH"), "L.BarCode", true},
        {FindMovesOption("BARCODEFIELDNAMEFORSEARCH"), "L.Nothing", false},
        {FindMovesOption("DODAYCOUNTFIELDNAME"), "X; drop", false},
        {FindMovesOption("LABELFILTERTEXT"), "L.Status = 0", true},
        {FindMovesOption("LABELFILTERTEXT"), "1=1; delete from Label", false},
        {FindMovesOption("DATEDOCCAPTION"), "Дата; любой текст", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckMovesOptionValue(*shop, *c.option, c.value, error), c.ok) << c.value;
}

TEST_F(MovesSettingTest, AKindWithDocumentsKeepsItsObjectTypeAndSign) {
    addKind(7, "Продажа", ", IdTypeSection, IsInvoice", ", 5, 0");
    // Sign, section and invoice flag, as they were when the edit began and as they are now. The
    // flag is the same in both, so it brings no message later.
    TMovesKeyValues remembered{"+", 5, 0};
    TMovesKeyValues values{"-", 6, 0};
    {
        // Guarded only where the kind is written.
        EXPECT_THROW(GuardMovesKeyValues(*shop, 7, remembered, values), std::logic_error);
        OwnGlobalTransaction tx(shop->Connection());
        // Without documents the guard also leaves the new values alone; the second call below
        // relies on them still being '-' and 6.
        EXPECT_TRUE(GuardMovesKeyValues(*shop, 7, remembered, values).empty());  // no documents yet
    }
    exec("INSERT INTO Main (Id, IdMoves) VALUES (1, 7)");
    OwnGlobalTransaction tx(shop->Connection());
    const std::vector<std::string> messages = GuardMovesKeyValues(*shop, 7, remembered, values);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Внимание !!! По текущему виду движения сформировано 1 документов. Нельзя изменять тип склада");
    EXPECT_NE(messages[1].find("Нельзя изменять вид движения (приход/ расход)"), std::string::npos);
    // The guard puts the remembered values back into its argument, so a caller that goes on to
    // save writes the old sign and section.
    EXPECT_EQ(values.TypeMove, "+");
    EXPECT_EQ(values.IdTypeSection, 5);
}

TEST_F(MovesSettingTest, TheCounterTakesOnlyWholeNumbers) {
    addKind(9, "Счет");
    std::string error;
    for (const char* bad : {"abc", "12; drop table Moves", "1.5", ""}) {
        EXPECT_FALSE(SetMovesCounter(*shop, 9, bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Spaces around the number and leading zeros are accepted: " 000120 " sets the counter to 120.
    ASSERT_TRUE(SetMovesCounter(*shop, 9, " 000120 ", error)) << error;
    EXPECT_EQ(intValue("SELECT GEN_ID(ndoc_Doc_9, 0) FROM RDB$DATABASE"), 120);
    EXPECT_EQ(MovesCounterName(9), "ndoc_Doc_9");
}

TEST_F(MovesSettingTest, ACancelledSectionPickChangesNothing) {
    addKind(1, "Приход", ", IdSettingGroup", ", 4");
    // An empty optional is a cancelled pick: the call returns false and the group stays 4. Picking
    // 8 then shows that the same call does write when a section is given.
    EXPECT_FALSE(SetMovesSettingGroup(*shop, {1}, std::nullopt));
    EXPECT_EQ(intValue("SELECT IdSettingGroup FROM Moves WHERE Id = 1"), 4);
    EXPECT_TRUE(SetMovesSettingGroup(*shop, {1}, 8));
    EXPECT_EQ(intValue("SELECT IdSettingGroup FROM Moves WHERE Id = 1"), 8);
    EXPECT_EQ(MovesListActions().size(), 8u);
}

} // namespace
