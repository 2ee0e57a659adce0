// Goods list operations of the goods service on the program's own tables:
// deleting items with their link checks, the batch delete, copying prices and
// refreshing a list row.

#include "goods/ShopLabel.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/csDBQuery.h"
#include "platform/db/ClientDataSet.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Form.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "platform/ui/Application.h"
#include "ui/base/qxInsertRecord.h"
#include "core/data/AppHooks.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/base/ProgressFormU.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests a goods category, a way to add items and checks on what a delete left behind.
// MainShop points to the fixture's shop for the length of a test, and the application object is
// reset on both sides of it so that prepared window answers and open forms do not pass from one
// test to the next.
class ShopLabelListTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // Category 1 is inserted once for the suite because item() puts its goods there, and the
        // batch delete and the lookup test rely on it too.
        EXPECT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula, DefaultEd) "
                                "VALUES (1, 'Товары', 0, '[CODE]', 'шт')"));
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        qx::ui::Application::instance().reset();
    }
    void TearDown() override {
        qx::ui::Application::instance().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    void item(int id) {
        // The code is the letter C and the id, so item 1302 has the code C1302; the batch report
        // and the filter test count on this form.
        exec("INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (:Id, :Code, 'Товар', 'шт', 1)",
             {{"Id", qx::db::Value(id)}, {"Code", qx::db::Value("C" + std::to_string(id))}});
    }
    int64_t count(const std::string& sql, int id) { return value(sql, {{"Id", qx::db::Value(id)}}).asInt64(); }
    // Tells whether a refused or failed delete left the item and its card index rows untouched;
    // the caller says how many such rows there were.
    void expectWhole(int id, int64_t kartRows) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM Label WHERE Id = :Id", id), 1) << id;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Kart WHERE IdLabel = :Id", id), kartRows) << id;
    }
    // The service puts this text before the reason of a refusal, so the tests add just the reason.
    std::string prefix(int id) {
        return "Отменено удаление записи из номенклатурного справочника (IdLabel=" + std::to_string(id) + "): ";
    }
};

TEST_F(ShopLabelListTest, DeleteChecksItsLinksFirst) {
    // For a successful delete the expected text is a bare dash; for a refusal it is the reason
    // alone, and the loop adds the prefix.
    struct Case {
        int id;
        std::vector<std::string> links;
        bool ok;
        std::string text;
    } cases[] = {
        {1001, {}, true, "-"},
        {1002, {"INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (10021, 1002, 1, 0, 0)"}, true, "-"},
        {1003, {"INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (10031, 1003, 1, 0, 2)"}, false,
         "Нельзя удалить карточку ТМЦ. Имеются связянные записи в картотеке."},
        {1004, {"INSERT INTO Main (Id) VALUES (10041)", "INSERT INTO Doc (Id, IdDoc, IdLabel) VALUES (10041, 10041, 1004)"}, false,
         "Нельзя удалить карточку ТМЦ. Имеются связянные записи в документах движения."},
        {1005, {"INSERT INTO Revision_R (Id, IdRev, IdLabel) VALUES (10051, 1, 1005)"}, false,
         "Нельзя удалить карточку ТМЦ. Имеются связянные записи в ревизионных ведомостях."},
        {1006, {"INSERT INTO ChangeCena_R (Id, IdLabel) VALUES (10061, 1006)"}, false,
         "Нельзя удалить карточку ТМЦ. Имеются связянные записи в протоколах переоценки."},
    };
    for (const Case& c : cases) {
        item(c.id);
        // Every item gets a bar code, which is no obstacle to a delete. It has to go with a
        // deleted item and stay with a refused one.
        exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (:Id, :Id, '1')", {{"Id", qx::db::Value(c.id)}});
        for (const std::string& sql : c.links) exec(sql);
        std::string error;
        // Items 1002 and 1003 differ in the current stock alone: a card index row with 0 is
        // deleted along with its item, one with 2 stops the delete.
        EXPECT_EQ(goods->DeleteLabel(c.id, false, error), c.ok) << c.id;
        EXPECT_EQ(error, c.ok ? c.text : prefix(c.id) + c.text) << c.id;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Label WHERE Id = :Id", c.id), c.ok ? 0 : 1) << c.id;
        EXPECT_EQ(count("SELECT COUNT(*) FROM LabelBarCode WHERE IdLabel = :Id", c.id), c.ok ? 0 : 1) << c.id;
        if (c.ok) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM Kart WHERE IdLabel = :Id", c.id), 0) << c.id;
        }
    }
    std::string error;
    // Item 1001 went in the loop above, so a second delete has to report that the record is gone.
    EXPECT_FALSE(goods->DeleteLabel(1001, false, error));
    EXPECT_EQ(error, prefix(1001) + "Запись уже удалена");
    EXPECT_FALSE(goods->DeleteLabel(0, false, error));

    // Declining the question keeps the item and says "-".
    item(1007);
    // The fixture answers the question with 2, which declines it, and goes back to 1 afterwards.
    // Because the second argument is true here, the question is asked at all.
    answer = 2;
    EXPECT_FALSE(goods->DeleteLabel(1007, true, error));
    EXPECT_EQ(error, "-");
    expectWhole(1007, 0);
    answer = 1;
}

TEST_F(ShopLabelListTest, AFailureAfterTheCardIndexRowsLeavesEveryRow) {
    item(1101);
    // With a stock of 0 this row does not stop the delete, so the work gets as far as the bar
    // codes before it fails.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (11011, 1101, 1, 0, 0)");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (11011, 1101, 'LOCKED')");
    // The bar codes cannot be deleted now: the engine refuses the statement.
    exec("CREATE EXCEPTION E_KEEP_CODE 'keep'");
    // The trigger refuses just the rows marked LOCKED.
    exec("CREATE TRIGGER LabelBarCode_Keep FOR LabelBarCode BEFORE DELETE AS BEGIN "
         "IF (OLD.BarCode = 'LOCKED') THEN EXCEPTION E_KEEP_CODE; END");
    std::string error;
    EXPECT_FALSE(goods->DeleteLabel(1101, false, error));
    // A search from position 0 that returns 0 means the text starts this way; the engine's own
    // message follows and is not compared.
    EXPECT_EQ(error.rfind(prefix(1101) + "Ошибка при попытке удалить запись: ", 0), 0u) << error;
    // The card index row is still there although the delete had no objection to it, so the failed
    // delete was undone as a whole.
    expectWhole(1101, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelBarCode WHERE IdLabel = :Id", 1101), 1);
    // The trigger uses the exception, so it has to be dropped first.
    exec("DROP TRIGGER LabelBarCode_Keep");
    exec("DROP EXCEPTION E_KEEP_CODE");
}

TEST_F(ShopLabelListTest, TwoWorkstationsDeletingOneItem) {
    item(1201);
    TqxSqlConnection second("SecondWorkstation");
    // The second connection opens the same database under its own name, and the service made with
    // that name works through it.
    second.Params = db->params();
    second.IsROSupported = true;
    second.IsCustomSupported = true;
    second.Open();
    TShopLabel other("SecondWorkstation");
    std::string error, otherError;
    EXPECT_TRUE(goods->DeleteLabel(1201, false, error));
    // The item disappeared between the two calls, and the second workstation gets the ordinary
    // answer for a deleted record, not an engine error.
    EXPECT_FALSE(other.DeleteLabel(1201, false, otherError));
    EXPECT_EQ(otherError, prefix(1201) + "Запись уже удалена");
    second.Close();
}

TEST_F(ShopLabelListTest, ASecondWorkstationDeletesTheUserFieldValuesWithTheItem) {
    exec("CREATE TABLE LabelColor (Id INTEGER NOT NULL, Color VARCHAR(20))");
    // This definition says that the goods field COLOR keeps its values in the table LABELCOLOR, so
    // a delete has to clear that table too.
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldType, AdditionTableName, IsVirtual) "
         "VALUES (9001, 1, 'LABEL', 'COLOR', 1, 'LABELCOLOR', 0)");
    for (int id : {1211, 1212}) {
        item(id);
        exec("INSERT INTO LabelColor (Id, Color) VALUES (:Id, 'синий')", {{"Id", qx::db::Value(id)}});
    }
    // Item 1212 alone has a locked bar code, so 1211 can be deleted and 1212 cannot.
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (12121, 1212, 'LOCKED')");
    exec("CREATE EXCEPTION E_KEEP_CODE 'keep'");
    exec("CREATE TRIGGER LabelBarCode_Keep FOR LabelBarCode BEFORE DELETE AS BEGIN "
         "IF (OLD.BarCode = 'LOCKED') THEN EXCEPTION E_KEEP_CODE; END");
    TqxSqlConnection second("SecondWorkstation");
    second.Params = db->params();
    second.IsROSupported = true;
    second.IsCustomSupported = true;
    second.Open();
    TShopLabel other("SecondWorkstation");
    std::string error;
    // The values go in the second workstation's own transaction...
    EXPECT_TRUE(other.DeleteLabel(1211, false, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelColor WHERE Id = :Id", 1211), 0);
    // ...and stay with the item when its delete fails.
    EXPECT_FALSE(other.DeleteLabel(1212, false, error));
    expectWhole(1212, 0);
    // The colour has to survive with the item; a value deleted outside the failed transaction
    // would be missing here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelColor WHERE Id = :Id", 1212), 1);
    second.Close();
    exec("DROP TRIGGER LabelBarCode_Keep");
    exec("DROP EXCEPTION E_KEEP_CODE");
    // Without this, later deletes in the suite would still treat COLOR as a user field.
    exec("DELETE FROM DefineSprFields WHERE Id = 9001");
}

TEST_F(ShopLabelListTest, TheBatchDeleteUnmarksOnlyTheDeletedItems) {
    item(1301);
    item(1302);
    // A stock of 1 makes 1302 the one marked item that cannot be deleted.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (13021, 1302, 1, 1, 1)");
    item(1303);
    user.Rights.SetText("304=,3,\r\n");
    TqxInsertRecord marker;
    marker.MarkRecord(1301);
    marker.MarkRecord(1302);
    marker.MarkRecord(1303);
    // The category's delete script sees the progress window of the batch.
    exec("UPDATE LabelCategory SET OnDeleteScript = 'x := 1;' WHERE Id = 1");
    std::vector<std::string> seen;
    // This is a reference to the hook itself, so the assignment below changes it for the whole
    // program, while the copy in before keeps the old one for the end.
    auto& run = TradeCoreHooks().RunDeleteScript;
    const auto before = run;
    run = [&seen](const std::vector<std::string>&, int IdRecord) {
        // The progress window is not handed to the hook, so it is looked for among the open forms.
        // An entry is added only while the window is visible, with the record's id and the upper
        // bound of the bar.
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible())
                seen.push_back(std::to_string(IdRecord) + " из " + std::to_string(w->ProgressBar->max()));
        // A default result lets the delete go on, as the disappearance of 1301 and 1303 shows.
        return TDeleteScriptResult{};
    };
    std::vector<std::string> memo;
    std::string memoCaption;
    const InfoMemoPresenter memoBefore =
        SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
            memo = Lines;
            memoCaption = Caption;
            return 1;
        });
    goods->DeleteMarkedLabels(marker, 304);
    // Both replacements refer to local variables, so they are taken out as soon as the batch is
    // over.
    SetInfoMemoPresenter(memoBefore);
    run = before;
    exec("UPDATE LabelCategory SET OnDeleteScript = NULL WHERE Id = 1");
    // The script runs for 1303 before 1301 and not at all for 1302, whose links stop it earlier.
    // The bar still counts all three marked items.
    EXPECT_EQ(seen, (std::vector<std::string>{"1303 из 3", "1301 из 3"}));
    // The progress window has to be gone from the application's forms, not just hidden.
    for (qx::ui::Form* f : qx::ui::app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
    EXPECT_FALSE(marker.IsMarked(1301));
    // The refused item keeps its mark, so the user can find it and try again.
    EXPECT_TRUE(marker.IsMarked(1302));
    EXPECT_FALSE(marker.IsMarked(1303));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Label WHERE Id = :Id", 1302), 1);
    EXPECT_EQ(memoCaption, "Ошибки при удалении позиций из номенклатурного справочника");
    ASSERT_EQ(memo.size(), 1u);
    // A report line starts with the id, code and name of the item, followed by the same text that
    // a single delete would give.
    EXPECT_EQ(memo[0].find("IdLabel=1302  C1302 Товар  " + prefix(1302)), 0u) << memo[0];
}

TEST_F(ShopLabelListTest, CopyingPricesTakesOnlyPriceListColumnsAboveZero) {
    item(1401);
    item(1402);
    const TDateTime today = TDateTime::today();
    goods->SetPrice(1, 1401, "CENAPRICE1", Currency::fromDouble(10), today, "", true);
    // A price of zero and the retail column CENA_R below are the two cases that must not be
    // copied; CENAPRICE1 with 10 is the one that must.
    goods->SetPrice(1, 1401, "CENAPRICE2", Currency::fromDouble(0), today, "", true);
    goods->SetPrice(1, 1401, "CENA_R", Currency::fromDouble(5), today, "", true);
    goods->CopyLabelPrices(1, 1401, 1402);
    EXPECT_DOUBLE_EQ(value("SELECT CenaPrice1 FROM LabelCena WHERE IdLabel = 1402 AND IdShop = 1").asDouble(), 10);
    const qx::db::Value r = value("SELECT Cena_R FROM LabelCena WHERE IdLabel = 1402 AND IdShop = 1");
    // The target's row exists because of the copied price, so the other column may be empty or
    // zero; either shows that the 5 was not taken over.
    EXPECT_TRUE(r.isNull() || r.asDouble() == 0);
}

TEST_F(ShopLabelListTest, ARowRefreshTakesTheItemIntoAListButNotIntoAMemoryTable) {
    item(1501);
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, NameLabel) VALUES (15011, 1501, 1, 'старое')");
    exec("UPDATE Label SET FullName = 'Новое', Ed = 'кг' WHERE Id = 1501");
    // The card index keeps its own copy of the item's name, so a change in Label reaches it
    // through this call. The NameLabel_IND column gets the upper-case form.
    goods->UpdateKartLabelInfo(1501);
    EXPECT_EQ(value("SELECT NameLabel FROM Kart WHERE Id = 15011").asString(), "Новое");
    EXPECT_EQ(value("SELECT NameLabel_IND FROM Kart WHERE Id = 15011").asString(), "НОВОЕ");

    qx::db::ClientDataSet memory;
    memory.addFieldDef("ID", qx::db::FieldType::Integer);
    memory.addFieldDef("FULLNAME", qx::db::FieldType::String, 200);
    memory.createDataSet();
    memory.appendRecord({1501, std::string("старое")});
    // With the third argument true the row in memory keeps its old name, even though the item with
    // this id now has a new one.
    goods->RefreshRowFromLabel(1501, memory, true, "", {}, {});
    EXPECT_EQ(memory.fieldByName("FULLNAME").asString(), "старое");

    TcsQuery list;
    list.SetDatabaseName(MainConnectionName);
    list.SetSqlText("SELECT Id, IdLabel, NameLabel, Ed FROM Kart WHERE Id = 15011");
    list.open();
    // The value passed for NAMELABEL wins over the stored name.
    goods->RefreshRowFromLabel(1501, list, false, "", {}, {"NAMELABEL=из карточки"});
    EXPECT_EQ(list.fieldByName("ED").asString(), "кг");
    EXPECT_EQ(list.fieldByName("NAMELABEL").asString(), "из карточки");
}

// Without the card's values the row shows the names of referenced records
// by the list's lookups.
TEST_F(ShopLabelListTest, ARowRefreshShowsReferencedNamesByTheLookups) {
    item(1502);
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, CodeLabel, NameLabel) VALUES (15021, 1502, 1, '1', 'старое')");
    // In the first list a field names a table, its key and the column to show: CODELABEL holds 1,
    // which finds category 1 and its name. The second list fills a field from another one's
    // lookup, so NAMELABEL shows the name of the item's category although the query has no
    // IDCATEGORY column.
    const TLabelListLookups lookups{{"CODELABEL=LabelCategory,Id,Name", "IDCATEGORY=LabelCategory,Id,Name"},
                                    {"NAMELABEL=IDCATEGORY.NAME", "IDLABEL.=IDCATEGORY.NAME"}};
    TcsQuery list;
    list.SetDatabaseName(MainConnectionName);
    list.SetSqlText("SELECT Id, IdLabel, CodeLabel, NameLabel FROM Kart WHERE Id = 15021");
    list.open();
    goods->RefreshRowFromLabel(1502, list, false, "", {}, {}, lookups);
    EXPECT_EQ(list.fieldByName("CODELABEL").asString(), "Товары");
    EXPECT_EQ(list.fieldByName("NAMELABEL").asString(), "Товары");
    // The entry that starts with IDLABEL and a dot names no column after it, and the id in the row
    // must stay as it was.
    EXPECT_EQ(list.fieldByName("IDLABEL").asInteger(), 1502);
    // The card's values come first; the lookups are left alone then.
    exec("UPDATE Kart SET CodeLabel = '1' WHERE Id = 15021");
    // Reopening brings back the stored values, so the names shown by the first refresh cannot pass
    // for a result of the second.
    list.close();
    list.open();
    goods->RefreshRowFromLabel(1502, list, false, "", {}, {"NAMELABEL=из карточки"}, lookups);
    EXPECT_EQ(list.fieldByName("CODELABEL").asString(), "1");
    EXPECT_EQ(list.fieldByName("NAMELABEL").asString(), "из карточки");
}

TEST_F(ShopLabelListTest, ANewItemIsAppendedToAnEmptyListAndInsertedBeforeTheCurrentRow) {
    goods->UseEdListSpr = false;
    goods->MakeLabelCode = 0;
    user.Rights.SetText("304=,1,2,3,\r\n");
    // Prepares the answer to the next goods card: type the code and press OK. It has to be called
    // before InsertLabel, which opens the card and returns when it is closed.
    auto typeAndSave = [](const char* code) {
        qx::ui::Application::instance().responder().whenShown("frmLabelKart").action([code](qx::ui::Form& f) {
            auto& card = dynamic_cast<TfrmLabelKart&>(f);
            card.edtCode->setText(code);
            card.BtnOkClick();
        });
    };
    TcsQuery empty;
    empty.SetDatabaseName(MainConnectionName);
    // The condition matches no row, which gives an open list with its columns but no current
    // record to insert before.
    empty.SetSqlText("SELECT Id, Code, FullName, IdParent FROM Label WHERE Id < 0");
    empty.open();
    typeAndSave("NEW1");
    goods->InsertLabel(empty, true, "", "", 304, {});
    ASSERT_EQ(empty.recordCount(), 1);
    EXPECT_EQ(empty.fieldByName("CODE").asString(), "NEW1");
    // Only the code was typed, yet the full name comes out as the same text.
    EXPECT_EQ(empty.fieldByName("FULLNAME").asString(), "NEW1");
    // The new row must be finished and not left in insert mode, or the list would still hold an
    // unsaved record.
    EXPECT_EQ(empty.state(), qx::db::DataSetState::Browse);

    item(1601);
    item(1602);
    TcsQuery list;
    list.SetDatabaseName(MainConnectionName);
    list.SetSqlText("SELECT Id, Code, FullName, IdParent FROM Label WHERE Id IN (1601, 1602) ORDER BY Id");
    list.open();
    list.next();  // on 1602
    typeAndSave("NEW2");
    goods->InsertLabel(list, true, "", "", 304, {});
    ASSERT_EQ(list.recordCount(), 3);
    // The cursor stood on row 2, item 1602. The new row takes that place and becomes current, and
    // 1602 moves to row 3. The query itself asks for 1601 and 1602 alone, so a reopened list would
    // not hold the new row.
    EXPECT_EQ(list.recNo(), 2);
    EXPECT_EQ(list.fieldByName("CODE").asString(), "NEW2");
    list.next();
    EXPECT_EQ(list.fieldByName("ID").asInteger(), 1602);
}

TEST_F(ShopLabelListTest, EditingABatchItemRefreshesItsWholeFamily) {
    // 1701 is the parent, 1702 and 1703 are its children, and 1704 stands outside the family.
    for (const char* sql : {"INSERT INTO Label (Id, Code, FullName, IdParent) VALUES (1701, 'F', 'Старое', 0)",
                            "INSERT INTO Label (Id, Code, FullName, IdParent) VALUES (1702, 'F/1', 'Старое', 1701)",
                            "INSERT INTO Label (Id, Code, FullName, IdParent) VALUES (1703, 'F/2', 'Старое', 1701)",
                            "INSERT INTO Label (Id, Code, FullName, IdParent) VALUES (1704, 'G', 'Старое', 0)"})
        exec(sql);
    TcsQuery list;
    list.SetDatabaseName(MainConnectionName);
    list.SetSqlText("SELECT Id, Code, FullName, IdParent FROM Label WHERE Id BETWEEN 1701 AND 1704 ORDER BY Id");
    list.open();
    // All four names change in the table after the list was read, so the old name left in the last
    // row shows that its row was not read again.
    exec("UPDATE Label SET FullName = 'Новое' WHERE Id BETWEEN 1701 AND 1704");
    // The start is a child's row, so the refresh has to find the parent and the other child
    // through IdParent and then return to row 2.
    list.setRecNo(2);
    goods->RefreshBatchFamilyRows(list, "", {});
    EXPECT_EQ(list.recNo(), 2);
    std::vector<std::string> names;
    // This loop moves the cursor, so the check of the position has to come before it.
    for (list.first(); !list.eof(); list.next()) names.push_back(list.fieldByName("FULLNAME").asString());
    EXPECT_EQ(names, (std::vector<std::string>{"Новое", "Новое", "Новое", "Старое"}));
}

TEST_F(ShopLabelListTest, TheGoodsPanelsPickListMakesGoodsAndFiltersThroughTheGoodsCards) {
    using namespace qx::ui;
    goods->UseEdListSpr = false;
    goods->MakeLabelCode = 0;
    user.Rights.SetText("304=,1,2,3,\r\n");
    for (int id : {1201, 1202, 1203}) item(id);
    Form* form = Application::instance().createForm<Form>("frmDocRow");
    auto* panel = form->add<TShopLabelPanelCode>("pcLabel");
    // The panel borrows the fixture's service, which stays with the fixture.
    panel->ShopLabel = goods.get();
    panel->IdRight = 304;
    panel->SetupForLabel();
    panel->PrepareQueries();
    std::vector<int> counts;
    std::string filteredCaption;
    bool commandsShown = false;
    // All three window answers are prepared before the click, because OnButtonClick opens the list
    // and comes back only after it has closed.
    Application::instance().responder().whenShown("frmLabelKart").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        card.edtCode->setText("NEWP");
        card.BtnOkClick();
    });
    // The filter uses the same card class as a new item but under another form name, so the two
    // can be answered differently.
    Application::instance().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        card.edtCode->setText("C1202");
        card.BtnOkClick();
    });
    // This runs while the pick list is open and presses its buttons by calling their handlers; the
    // goods card and the filter card open from within it. Then the list is cancelled without a
    // choice.
    Application::instance().responder().whenShown("TcsFormSpr").action([&](Form&) {
        TFormSprList* list = panel->ListForm();
        TDBNavigator1* nav = list->Navigator;
        commandsShown = nav->OnBtnInsert && nav->OnBtnCopy && nav->OnBtnDelete && nav->OnBtnEdit;
        // A handler alone is not enough: each button must also have its bit set among the visible
        // ones.
        for (TNavigateBtn1 b : {nbInsert1, nbCopy1, nbDelete1, nbEdit1, nbFilter1, nbFilterOff1})
            commandsShown = commandsShown && (nav->VisibleButtons() & NavBit(b));
        // The data set is fetched and, if closed, opened at every count, so the figures do not
        // depend on how a command left it.
        auto rows = [&] {
            qx::db::DataSet* ds = list->DataSource.dataSet();
            if (!ds->active()) ds->open();
            return ds->recordCount();
        };
        counts.push_back(rows());
        nav->OnBtnInsert(nav);
        counts.push_back(rows());
        nav->OnBtnFilter(nav);
        counts.push_back(rows());
        // The caption is read while the filter is on, since the next step takes it off.
        filteredCaption = panel->Caption();
        nav->OnBtnFilterOff(nav);
        counts.push_back(rows());
    }).result(mr::Cancel);
    panel->OnButtonClick();
    EXPECT_TRUE(commandsShown);
    // The indexes below need all four counts; this also fails if the list was never shown.
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[1], counts[0] + 1);  // the new item joined the list
    EXPECT_EQ(counts[2], 1);
    // Taking the filter off brings back every row, including the item just added.
    EXPECT_EQ(counts[3], counts[1]);
    // The helper always binds Id, so the query needs a condition on it; with 0 it lets any
    // positive id through.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Label WHERE Code = 'NEWP' AND Id > :Id", 0), 1);
    EXPECT_EQ(filteredCaption.rfind("Прейскурант.  Фильтр: ", 0), 0u) << filteredCaption;
}

}  // namespace
