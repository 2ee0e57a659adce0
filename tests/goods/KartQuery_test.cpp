/*
 * Checks the query behind the card-index list: which SQL text TKartQuery builds from its state,
 * which rows come back in which order, and which columns it makes in a grid. A typical test sets
 * public fields of the query, calls ids(), which builds and opens the statement, and then reads
 * cells or the SQL text. LookLabelFields, InitKindCena and SetSortFields prepare lists from
 * definitions and settings, so a test that changes their input calls them again before ids(). The
 * goods are shared by the suite, so tests that add field definitions or batch rows remove them at
 * the end.
 */
#include "goods/KartQuery.h"

#include "GoodsFixture.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

class KartQueryTest : public GoodsFixture {
protected:
    // Section 201 is the one shown. Item 3 is closed (Status -1) and must not appear; item 2 has
    // negative stock and item 4 none. Item 1 has a second card in section 202, which must not add
    // a row, and an extra bar code besides its own, as has item 4.
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Name, Has_Row, IdShop, Status, Type_Spr) VALUES (20, 'Склады', 1, 3, 0, 200)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (201, 200, 'Основной', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (202, 200, 'Второй', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, LargeKoef, Status) "
                 "VALUES (1, '100', 'Молоко', 'МОЛОКО', '4600001', 5, 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (2, '200', 'Д''Артаньян сыр', 'Д''АРТАНЬЯН СЫР', '4600002', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (3, '300', 'Масло закрытое', 'МАСЛО ЗАКРЫТОЕ', '4600003', -1)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (4, '400', 'Кефир молочный', 'КЕФИР МОЛОЧНЫЙ', '4600004', 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek, KolInvoice) VALUES (1, 1, 201, 12, 2)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 2, 201, -3)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (3, 3, 201, 5)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (4, 4, 201, 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (5, 1, 202, 7)",
                 "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (1, 1, '4609999')",
                 "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (2, 4, '4609998')",
                 "INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (4, 77)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P) VALUES (1, 3, 10.5, 8)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        // A new query for each test keeps search, sort and filter of one test out of the next.
        k = std::make_unique<TKartQuery>(MainConnectionName);
        k->Shop = shop.get();
        k->IdSection = 201;
        k->IdShopCena = 3;
        k->LookLabelFields();
        k->InitKindCena();
        k->SetSortFields();
    }
    // Opens the current state and returns the item numbers in row order. A database error becomes
    // a test failure with the statement in its text. The query stays open with its cursor past the
    // last row, so callers move it with first(), last() or locate() before reading cells.
    std::vector<int> ids() {
        k->InitQuery();
        try {
            k->Open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << k->SqlText();
            return {};
        }
        std::vector<int> out;
        TcsQuery& q = k->Query();
        for (q.first(); !q.eof(); q.next()) out.push_back(q.fieldByName("KART_IDLABEL").asInteger());
        return out;
    }
    std::unique_ptr<TKartQuery> k;
};

TEST_F(KartQueryTest, TheStatementFollowsTheState) {
    // By name the open items go 2, 4, 1 (Д, К, М); by code 1, 2, 4. A plain text matches only the
    // start: "мол" finds Молоко, while "*мол" also finds Кефир молочный. Among the several bar
    // codes 4609998 of item 4 comes before 4609999 of item 1, so that search gives 4, 1. Stock of
    // -3 counts as stock, and 0 does not.
    const struct {
        const char* name;
        const char* search;  // nullptr: no search
        std::vector<std::string> sort;
        bool severalBarCodes, excludeIndex, onlyStock;
        const char* filter;
        std::vector<int> rows;
        const char* has;
    } cases[] = {
        {"no search", nullptr, {}, false, false, false, "", {2, 4, 1}, "ORDER BY L.FULLNAME_IND"},
        {"a goods order starts from the goods", nullptr, {"Label_Code"}, false, false, false, "", {1, 2, 4},
         "FROM Label L\nLEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id"},
        {"name search", "мол", {}, false, false, false, "", {1}, "FROM Label L"},
        {"fragment with ExcludeIndexInOrder", "*мол", {}, false, true, false, "", {4, 1}, "L.FullName_IND || ''"},
        {"fragment by code sort", "*00", {"Label_Code"}, false, true, false, "", {1, 2, 4}, "ORDER BY L.CODE || '' "},
        {"bar code with several codes", "46099", {"Label_BarCode"}, true, false, false, "", {4, 1},
         "FROM LabelBarCode left outer join Label L"},
        {"bar code with a filter searches the item's own", "460000", {"Label_BarCode"}, true, false, false,
         "L.Code <> :FCode", {1, 2, 4}, "L.BarCode as Label_BarCode"},
        {"supplier filter", nullptr, {}, false, false, false, "LABELIN.IDSPR = :FSpr", {4},
         "FROM LabelIn LEFT OUTER JOIN Kart ON LabelIn.IdLabel = Kart.IdLabel"},
        {"only stock, negative included", nullptr, {}, false, false, true, "", {2, 1}, "kart.Koltek > 0.0001"},
    };
    for (const auto& c : cases) {
        // One query object serves all cases, so each field is set every time; text left from the
        // case before would otherwise stay in FSearchText.
        k->SearchOn = c.search != nullptr;
        if (c.search) k->SetIncrementalParam(c.search);
        else k->FSearchText.clear();
        k->SortFields = c.sort;
        k->SeveralBarCodes = c.severalBarCodes;
        k->ExcludeIndexInOrder = c.excludeIndex;
        k->ShowOnlyOstatki = c.onlyStock;
        k->FilterOn = *c.filter != 0;
        k->Filter = TSqlCondition{c.filter, {}};
        // Each parameter is given only with the condition that names it.
        if (std::string(c.filter).find(":FSpr") != std::string::npos) k->Filter.Params = {{"FSpr", qx::db::Value(77)}};
        if (std::string(c.filter).find(":FCode") != std::string::npos) k->Filter.Params = {{"FCode", qx::db::Value("0")}};
        EXPECT_EQ(ids(), c.rows) << c.name << "\n" << k->SqlText();
        EXPECT_NE(k->SqlText().find(c.has), std::string::npos) << c.name << "\n" << k->SqlText();
        // Whatever table the statement starts from, it must leave out closed items; a null Status
        // counts as open.
        EXPECT_NE(k->SqlText().find("((L.Status <> -1) or (L.Status is null))"), std::string::npos) << c.name;
    }
}

TEST_F(KartQueryTest, ByBatchTheStatementStartsFromTheSearchedTable) {
    k->ByBatch = true;
    const struct {
        const char* search;
        std::vector<std::string> sort;
        const char* from;
    } cases[] = {
        {nullptr, {}, "FROM (((KartByBatch "},
        {"мол", {}, "FROM (((Label L"},
        {"мол", {"Label_Code"}, "FROM (((Label L"},
    };
    for (const auto& c : cases) {
        k->SearchOn = c.search != nullptr;
        if (c.search) k->SetIncrementalParam(c.search);
        k->SortFields = c.sort;
        // The statement is only built here, not opened, so the test needs no batch rows.
        k->InitQuery();
        EXPECT_NE(k->SqlText().find(c.from), std::string::npos) << k->SqlText();
        // Both card tables have a section of their own, and the statement limits each to the
        // chosen one.
        EXPECT_NE(k->SqlText().find("KartByBatch.IdSection = :IdSection AND Kart.IdSection = :IdSection"),
                  std::string::npos);
    }
}

TEST_F(KartQueryTest, ByBatchTheStatementsOpenOverTheBatchStockWithTheBatchFields) {
    // Batch cards of the goods with a certificate and a grade of their own,
    // as the field designer leaves them.
    for (const char* sql : {
             "ALTER TABLE LabelByBatch ADD KX_SERT VARCHAR(20)",
             "ALTER TABLE LabelByBatch ADD KX_GRADE INTEGER",
         })
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // Batch 11 has stock in both sections, 5 and 7; batch 12 has none; batch 14 belongs to closed
    // item 3. The two lines of the list field are joined with carriage return and line feed.
    for (const char* sql : {
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
             "FieldType, ShowInReestr, IsVirtual, Status) "
             "VALUES (9201, 'LABELBYBATCH', 5, 'KX_SERT', 'Сертификат', 80, 1, 1, 1, 0, 0)",
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
             "FieldType, ListValues, ShowInReestr, IsVirtual, Status) "
             "VALUES (9202, 'LABELBYBATCH', 5, 'KX_GRADE', 'Сорт партии', 60, 2, 10, 'Высший' || ASCII_CHAR(13) || "
             "ASCII_CHAR(10) || 'Первый', 1, 0, 0)",
             "INSERT INTO LabelByBatch (Id, IdLabel, KX_SERT, KX_GRADE) VALUES (11, 1, 'A-11', 1)",
             "INSERT INTO LabelByBatch (Id, IdLabel, KX_SERT, KX_GRADE) VALUES (12, 1, 'B-12', 0)",
             "INSERT INTO LabelByBatch (Id, IdLabel, KX_SERT, KX_GRADE) VALUES (13, 4, 'A-13', 0)",
             "INSERT INTO LabelByBatch (Id, IdLabel, KX_SERT, KX_GRADE) VALUES (14, 3, 'A-14', 0)",
             "INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdLabel, KolTek) VALUES (1, 11, 201, 1, 5)",
             "INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdLabel, KolTek) VALUES (2, 12, 201, 1, 0)",
             "INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdLabel, KolTek) VALUES (3, 13, 201, 4, 2)",
             "INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdLabel, KolTek) VALUES (4, 11, 202, 1, 7)",
             "INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdLabel, KolTek) VALUES (5, 14, 201, 3, 1)",
         })
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    k->UseKartByBatch = true;
    k->ByBatch = true;
    // SetUp read the field definitions before these existed and before ByBatch was set, so both
    // calls are repeated.
    k->LookLabelFields();
    k->SetSortFields();
    EXPECT_EQ(k->FBatchFieldList, (std::vector<std::string>{"KX_SERT", "KX_GRADE"}));
    // Rows as goods item:batch card; the closed item's batch never shows.
    auto rows = [&] {
        // ids() is called to build and open the query; its result is dropped, since this text
        // needs the batch number too.
        std::string s;
        ids();
        TcsQuery& q = k->Query();
        for (q.first(); !q.eof(); q.next())
            s += (s.empty() ? "" : " ") + std::to_string(q.fieldByName("KART_IDLABEL").asInteger()) + ":" +
                 std::to_string(q.fieldByName("KARTBYBATCH_IDLABELBYBATCH").asInteger());
        return s;
    };
    // "A-" matches the certificates of batches 11, 13 and 14, but 14 is of the closed item, so two
    // rows remain. With only stock, batch 12 drops out for its quantity of 0.
    const struct {
        const char* name;
        const char* search;
        std::vector<std::string> sort;
        bool onlyStock;
        const char* rows;
        const char* from;
    } cases[] = {
        {"no search", nullptr, {"Label_Code", "KartByBatch_IdLabelByBatch"}, false, "1:11 1:12 4:13", "FROM (((KartByBatch "},
        {"goods name", "мол", {}, false, "1:11 1:12", "FROM (((Label L"},
        {"batch certificate", "A-", {"LabelByBatch_KX_SERT"}, false, "1:11 4:13", "FROM (((LabelByBatch "},
        {"only stock", nullptr, {"Label_Code"}, true, "1:11 4:13", "KartByBatch.Koltek > 0"},
    };
    for (const auto& c : cases) {
        k->SearchOn = c.search != nullptr;
        if (c.search) k->SetIncrementalParam(c.search);
        else k->FSearchText.clear();
        k->SortFields = c.sort;
        k->ShowOnlyOstatki = c.onlyStock;
        EXPECT_EQ(rows(), c.rows) << c.name << "\n" << k->SqlText();
        EXPECT_NE(k->SqlText().find(c.from), std::string::npos) << c.name << "\n" << k->SqlText();
    }
    // A batch field of a list shows its line; the columns carry the captions.
    TcsQuery& q = k->Query();
    // The query of the last case is still open. The value 1 is an index from 0, so it shows the
    // second line.
    ASSERT_TRUE(q.locate("KARTBYBATCH_IDLABELBYBATCH", qx::db::Value(11)));
    EXPECT_EQ(q.fieldByName("LABELBYBATCH_KX_GRADE").displayText(), "Первый");
    // The application object is shared by the tests, so it is reset before the form is made and
    // again when the grid has been read. Do not use form or grid after the second reset.
    qx::ui::app().reset();
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmKart");
    auto* grid = form->add<TqxDBGrid>("grdKart");
    k->MakeColumns(*grid);
    std::string captions;
    for (int i = 0; i < grid->columnCount(); ++i) {
        auto* col = static_cast<TcsColumn*>(grid->column(i));
        std::string field = col->GetFieldName();
        // The argument is unsigned char because std::toupper is undefined for a negative char.
        // Upper case makes the comparison independent of how the query spells the name.
        std::transform(field.begin(), field.end(), field.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
        // A search limited to position 0 tests for the prefix.
        if (field.rfind("LABELBYBATCH_", 0) == 0)
            captions += col->title() + ";" + std::to_string(col->width()) + " ";
    }
    EXPECT_EQ(captions, "Сертификат;80 Сорт партии;60 ");
    qx::ui::app().reset();
    for (const char* sql : {"DELETE FROM KartByBatch", "DELETE FROM LabelByBatch",
                            "DELETE FROM DefineSprFields WHERE Id IN (9201, 9202)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
}

TEST_F(KartQueryTest, TheUnitColumnHoldsItsTitle) {
    qx::ui::app().reset();
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmKart");
    auto* grid = form->add<TqxDBGrid>("grdKart");
    k->MakeColumns(*grid);
    TcsColumn* unit = nullptr;
    for (int i = 0; i < grid->columnCount(); ++i) {
        auto* c = static_cast<TcsColumn*>(grid->column(i));
        if (c->title() == "Ед.изм.") unit = c;
    }
    ASSERT_NE(unit, nullptr);
    // Strictly wider, so that the title fits with some room in the font it is drawn in.
    EXPECT_GT(unit->width(), qx::ui::measureGridTextWidth(unit->titleFont(), "Ед.изм."));
    // A column wider than its title keeps the width the window gives it.
    for (int i = 0; i < grid->columnCount(); ++i) {
        auto* c = static_cast<TcsColumn*>(grid->column(i));
        if (c->title() == "Наименование") {
            EXPECT_EQ(c->width(), 333);
        }
    }
    qx::ui::app().reset();
}

TEST_F(KartQueryTest, AQuoteInTheSearchTextFindsItsItem) {
    k->SearchOn = true;
    // The text is given in lower case and must still find Д'Артаньян сыр.
    k->SetIncrementalParam("д'арт");
    EXPECT_EQ(ids(), std::vector<int>{2});
    // The search text must not stand in the statement as a literal with its apostrophe doubled.
    EXPECT_EQ(k->SqlText().find("'Д''"), std::string::npos);
}

TEST_F(KartQueryTest, AnUnchangedStateLeavesTheOpenQuery) {
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 1}));
    TcsQuery& q = k->Query();
    // The cursor is put on the second row, item 4, so the test can tell an untouched query from
    // one opened again, which would not keep its place.
    q.first();
    q.next();
    EXPECT_FALSE(k->InitQuery());
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.fieldByName("KART_IDLABEL").asInteger(), 4);
    k->ShowOnlyOstatki = true;
    // A changed field makes InitQuery return true and close the query; it has to be opened again
    // before rows are read.
    EXPECT_TRUE(k->InitQuery());
    EXPECT_FALSE(q.active());
}

TEST_F(KartQueryTest, PacksAndPieces) {
    // A pack of 5 splits 12 into 2 packs and 2 pieces, and -7 into -1 and -2, since the division
    // rounds toward zero and both parts keep the sign. A part that is zero is shown as empty text,
    // and without a pack size both are empty.
    const struct {
        double kol, pack;
        const char* large;
        const char* small;
    } cases[] = {
        {0, 5, "", ""}, {3, 5, "", "3"}, {12, 5, "2", "2"}, {-7, 5, "-1", "-2"}, {7, 0, "", ""}, {2.5, 1, "2", "0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KolLargeText(c.kol, c.pack), c.large) << c.kol << "/" << c.pack;
        EXPECT_EQ(KolSmallText(c.kol, c.pack), c.small) << c.kol << "/" << c.pack;
    }
    k->UseLargeEd = true;
    // Item 4 has no stock, so giving it a pack size only shows how the size is formatted: 1.23456
    // becomes 1.235.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Label SET LargeKoef = 1.23456 WHERE Id = 4"));
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 1}));
    TcsQuery& q = k->Query();
    // The pack size shows like the quantities.
    q.first();
    q.next();
    EXPECT_EQ(q.fieldByName("LABEL_LARGEKOEF").displayText(), "1.235");
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Label SET LargeKoef = 0 WHERE Id = 4"));
    // Item 1 is last: 12 in stock with a pack of 5 gives 2 and 2. Two are on invoice, so 10 are
    // free, which is 2 full packs and no pieces, shown as empty.
    q.last();
    EXPECT_EQ(q.fieldByName("KART_KOLTEKLARGE").displayText(), "2");
    EXPECT_EQ(q.fieldByName("KART_KOLTEKSMALL").displayText(), "2");
    EXPECT_EQ(q.fieldByName("KART_KOLFREELARGE").displayText(), "2");
    EXPECT_EQ(q.fieldByName("KART_KOLFREESMALL").displayText(), "");
}

TEST_F(KartQueryTest, PricesShowWithTheirColumnsFormatAndZeroIsEmpty) {
    EXPECT_EQ(CenaDisplayText(0, "0.00"), "");
    // The comma in the format asks for groups of thousands, which are separated by a space.
    EXPECT_EQ(CenaDisplayText(1234.5, ",0.00"), "1 234.50");
    // SetUp ran InitKindCena without this price name, so it is called again; a lower-case name
    // must still find the column Cena_R.
    k->CenaFieldName = "cena_r";
    k->InitKindCena();
    ASSERT_EQ(k->FCenaColumnList.size(), 1u);
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 1}));
    TcsQuery& q = k->Query();
    q.first();
    // Item 2 has no row in LabelCena, and its missing price shows as empty like a zero.
    EXPECT_EQ(q.fieldByName("LABELCENA_CENA_R").displayText(), "");
    q.last();
    EXPECT_EQ(q.fieldByName("LABELCENA_CENA_R").displayText(), "10.50");
    EXPECT_DOUBLE_EQ(q.fieldByName("LABELCENA_LASTCENA_P").asFloat(), 8);
}

TEST_F(KartQueryTest, GoodsUserFieldsAreColumnsWithTheirListTextsAndCheckBoxes) {
    // Two user fields of the goods, as the field designer leaves them: a
    // column of Label and its definition.
    for (const char* sql : {
             "ALTER TABLE Label ADD KX_GRADE INTEGER",
             "ALTER TABLE Label ADD KX_ORGANIC INTEGER",
         })
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // KX_GRADE has a list of two lines and KX_ORGANIC has none. Item 1 gets 1 in both, so the
    // first shows the list's second line, while the column of the other is to be a check box.
    for (const char* sql : {
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
             "FieldType, ListValues, ShowInReestr, IsVirtual, Status) "
             "VALUES (9101, 'LABEL', 0, 'KX_GRADE', 'Сорт', 70, 1, 10, 'Высший' || ASCII_CHAR(13) || ASCII_CHAR(10) "
             "|| 'Первый', 1, 0, 0)",
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
             "FieldType, ShowInReestr, IsVirtual, Status) "
             "VALUES (9102, 'LABEL', 0, 'KX_ORGANIC', 'Эко', 30, 2, 9, 1, 0, 0)",
             "UPDATE Label SET KX_GRADE = 1, KX_ORGANIC = 1 WHERE Id = 1",
         })
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    k->LookLabelFields();
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 1}));
    TcsQuery& q = k->Query();
    ASSERT_TRUE(q.locate("KART_IDLABEL", qx::db::Value(1)));
    EXPECT_EQ(q.fieldByName("LABEL_KX_GRADE").displayText(), "Первый");
    qx::ui::app().reset();
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmKart");
    auto* grid = form->add<TqxDBGrid>("grdKart");
    k->MakeColumns(*grid);
    TcsColumn* grade = nullptr;
    TcsColumn* organic = nullptr;
    for (int i = 0; i < grid->columnCount(); ++i) {
        auto* c = static_cast<TcsColumn*>(grid->column(i));
        if (c->GetFieldName() == "LABEL_KX_GRADE") grade = c;
        if (c->GetFieldName() == "LABEL_KX_ORGANIC") organic = c;
    }
    ASSERT_NE(grade, nullptr);
    ASSERT_NE(organic, nullptr);
    EXPECT_EQ(grade->title(), "Сорт");
    EXPECT_EQ(grade->width(), 70);
    EXPECT_TRUE(organic->GetIsCheckBox());
    qx::ui::app().reset();
    // A later test compares the full list of columns, and SetUp reads the definitions each time,
    // so one left here would add a column there.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM DefineSprFields WHERE Id IN (9101, 9102)"));
}

TEST_F(KartQueryTest, AReferenceFieldShowsTheReferencedNameAndSortsByIt) {
    // A goods field that refers to a record of the sections' analytic kind.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE Label ADD KX_STORE INTEGER"));
    // KX_STORE holds the Id of a CommonSpr row. The 200 in FieldSpr is the Id_Type of the two
    // sections, so the value 202 stands for Второй.
    for (const char* sql : {
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
             "FieldType, FieldSpr, ShowInReestr, IsVirtual, Status) "
             "VALUES (9301, 'LABEL', 0, 'KX_STORE', 'Склад хранения', 90, 3, 2, '1,200', 1, 0, 0)",
             "UPDATE Label SET KX_STORE = 202 WHERE Id = 1",
         })
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    k->LookLabelFields();
    k->SetSortFields();
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 1}));
    ASSERT_TRUE(k->Query().locate("KART_IDLABEL", qx::db::Value(1)));
    // The field returns the name, not the stored number 202, even while the list is not sorted by
    // it.
    EXPECT_EQ(k->Query().fieldByName("KX_STORE").asString(), "Второй");
    // Sorted by it, the name comes from a join.
    k->SortFields = {"KX_STORE"};
    // Only the number of rows is checked: items 2 and 4 both have no reference, so the sort does
    // not settle which of them comes first. The outer join keeps them in the list.
    EXPECT_EQ(ids().size(), 3u);
    EXPECT_NE(k->SqlText().find("LEFT OUTER JOIN CommonSpr CommonSpr_1"), std::string::npos) << k->SqlText();
    EXPECT_NE(k->SqlText().find("ORDER BY COMMONSPR_1.NAME"), std::string::npos) << k->SqlText();
    ASSERT_TRUE(k->Query().locate("KART_IDLABEL", qx::db::Value(1)));
    EXPECT_EQ(k->Query().fieldByName("KX_STORE").asString(), "Второй");
    // Its column shows the name under the field's caption.
    qx::ui::app().reset();
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmKart");
    auto* grid = form->add<TqxDBGrid>("grdKart");
    k->MakeColumns(*grid);
    TcsColumn* store = nullptr;
    for (int i = 0; i < grid->columnCount(); ++i)
        if (auto* c = static_cast<TcsColumn*>(grid->column(i)); c->title() == "Склад хранения") store = c;
    ASSERT_NE(store, nullptr);
    std::string field = store->GetFieldName();
    std::transform(field.begin(), field.end(), field.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    EXPECT_EQ(field, "KX_STORE");
    qx::ui::app().reset();
    for (const char* sql : {"DELETE FROM DefineSprFields WHERE Id = 9301", "UPDATE Label SET KX_STORE = NULL"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
}

TEST_F(KartQueryTest, ADependentFieldShowsAFieldOfTheReferencedRecord) {
    // A goods field pointing at a section, and a dependent field showing the
    // section's own fixed-list field through it.
    for (const char* sql : {"ALTER TABLE Label ADD KX_SHELF INTEGER", "ALTER TABLE CommonSpr ADD KX_LEVEL INTEGER"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // KX_SHELFLEVEL exists only as a definition and has no column in Label: ParentFieldSpr names
    // the field to follow and RelationFieldForParent the field to read in the record found. Item 1
    // goes by section 202 to level 0, Низкий; item 4 by section 201 to level 1, Высокий; item 2
    // has no section and shows nothing.
    for (const char* sql : {
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
             "FieldType, FieldSpr, ShowInReestr, IsVirtual, Status) "
             "VALUES (9401, 'LABEL', 0, 'KX_SHELF', 'Склад полки', 90, 4, 2, '1,200', 1, 0, 0)",
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
             "FieldType, ParentFieldSpr, RelationFieldForParent, ShowInReestr, IsVirtual, Status) "
             "VALUES (9402, 'LABEL', 0, 'KX_SHELFLEVEL', 'Уровень склада', 75, 5, 18, 'KX_SHELF', 'KX_LEVEL', 1, 0, 0)",
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, Nomer, FieldType, "
             "ListValues, ShowInReestr, IsVirtual, Status) "
             "VALUES (9403, 'COMMONSPR', 200, 'KX_LEVEL', 'Уровень', 1, 10, 'Низкий' || ASCII_CHAR(13) || "
             "ASCII_CHAR(10) || 'Высокий', 1, 0, 0)",
             "UPDATE Label SET KX_SHELF = 202 WHERE Id = 1",
             "UPDATE Label SET KX_SHELF = 201 WHERE Id = 4",
             "UPDATE CommonSpr SET KX_LEVEL = 1 WHERE Id = 201",
             "UPDATE CommonSpr SET KX_LEVEL = 0 WHERE Id = 202",
         })
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    k->LookLabelFields();
    k->SetSortFields();
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 1}));
    TcsQuery& q = k->Query();
    const std::pair<int, const char*> levels[] = {{1, "Низкий"}, {4, "Высокий"}, {2, ""}};
    for (const auto& [id, text] : levels) {
        ASSERT_TRUE(q.locate("KART_IDLABEL", qx::db::Value(id)));
        EXPECT_EQ(q.fieldByName("KX_SHELFLEVEL").displayText(), text) << id;
    }
    // Sorted by it, the list goes by the referenced record's value.
    k->SortFields = {"KX_SHELFLEVEL"};
    // The order follows the number, not the shown text: no value first, then 0, then 1. By text
    // Высокий would put item 4 before item 1.
    EXPECT_EQ(ids(), (std::vector<int>{2, 1, 4})) << k->SqlText();
    // Its column: bound to the field's own name, caption and width of its
    // definition; the entries that only describe it make no column.
    qx::ui::app().reset();
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmKart");
    auto* grid = form->add<TqxDBGrid>("grdKart");
    k->MakeColumns(*grid);
    int dependent = 0, described = 0;
    for (int i = 0; i < grid->columnCount(); ++i) {
        auto* c = static_cast<TcsColumn*>(grid->column(i));
        std::string field = c->GetFieldName();
        std::transform(field.begin(), field.end(), field.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
        if (field == "KX_SHELFLEVEL") {
            ++dependent;
            EXPECT_EQ(c->title(), "Уровень склада");
            EXPECT_EQ(c->width(), 75);
        }
        // Such entries are known by a dot at the end of the field name.
        if (!field.empty() && field.back() == '.') ++described;
    }
    EXPECT_EQ(dependent, 1);
    EXPECT_EQ(described, 0);
    qx::ui::app().reset();
    for (const char* sql : {"DELETE FROM DefineSprFields WHERE Id IN (9401, 9402, 9403)", "UPDATE Label SET KX_SHELF = NULL"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
}

TEST(KartListText, AValueShowsItsLineOfTheList) {
    const std::vector<std::string> lines = {"Высший", "Первый"};
    EXPECT_EQ(ListIndexText(lines, 0), "Высший");
    EXPECT_EQ(ListIndexText(lines, 1), "Первый");
    // An index past the end shows as the number itself, so an unknown value stays visible; a
    // negative one shows as empty text.
    EXPECT_EQ(ListIndexText(lines, 5), "5");
    EXPECT_EQ(ListIndexText(lines, -1), "");
}

TEST_F(KartQueryTest, ColumnsFollowTheSettingsAndEachModeKeepsItsLayout) {
    qx::ui::app().reset();
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmKart");
    auto* grid = form->add<TqxDBGrid>("grdKart");
    // The switches are set before MakeColumns because the columns are made from them; the list
    // below holds their fields, such as LABEL_BARCODE for UseBarCode and LABELCENA_LASTCENA_P for
    // MayShowLastCena.
    k->UseBarCode = true;
    k->UseLargeEd = true;
    k->MayShowLastCena = true;
    k->CenaFieldName = "CENA_R";
    k->InitKindCena();
    k->MakeColumns(*grid);
    std::vector<std::string> fields;
    for (int i = 0; i < grid->columnCount(); ++i) fields.push_back(static_cast<TcsColumn*>(grid->column(i))->GetFieldName());
    EXPECT_EQ(fields, (std::vector<std::string>{"KART_IDLABEL", "LABEL_CODE", "LABEL_BARCODE", "LABEL_FULLNAME", "LABEL_ED",
                                                "LABEL_LARGEKOEF", "KART_KOLTEK", "KART_KOLTEKLARGE", "KART_KOLTEKSMALL",
                                                "KART_KOLINVOICE", "KART_KOLFREE", "KART_KOLINVOICELARGE",
                                                "KART_KOLINVOICESMALL", "KART_KOLFREELARGE", "KART_KOLFREESMALL",
                                                "LABELCENA_CENA_R", "LABELCENA_LASTCENA_P"}));
    EXPECT_EQ(grid->column(2)->title(), "Штрих код");

    k->IdShop = 3;
    // The name under which the layout is kept is built from the form, the shop and, by batch, a
    // suffix: FRMKART_3 and FRMKART_3_BYBATCH.
    k->ChangeColumnSetting(*grid, true, 1, 0);
    EXPECT_EQ(grid->GridOwnerName, "FRMKART_3");
    k->ByBatch = true;
    k->ChangeColumnSetting(*grid, true, 1, 0);
    EXPECT_EQ(grid->GridOwnerName, "FRMKART_3_BYBATCH");
    // Changing over saves the layout of the mode being left. The batch layout has not been left
    // yet, so nothing is stored for it.
    EXPECT_TRUE(ReadGridSetting({1, "FRMKART_3", "GRDKART"}).has_value());
    EXPECT_FALSE(ReadGridSetting({1, "FRMKART_3_BYBATCH", "GRDKART"}).has_value());
    qx::ui::app().reset();
}

} // namespace
