/*
 * Splits the quantities of a document's rows over batch cards and checks the split in memory, in
 * the database and in the window that edits it. The suite setup writes the reference data once,
 * while SetUp rebuilds the cards and empties the document tables before each test, so a test that
 * changes reference data puts it back itself. TAssignDocByBatch holds the split, WriteDocByBatch
 * stores it under section and shop keys, and TfrmAssignDocByBatch drives both through key presses.
 * Window tests register their responder action first, because the action runs inside the call that
 * shows the window.
 */
#include "stock/AssignDocByBatch.h"

#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"

#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Application.h"
#include "platform/value/Keys.h"
#include "stock/KartByBatchEdit.h"
#include "stock/LabelKartByBatch.h"
#include "stock/ShopKartByBatch.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

namespace {

// A store (section 10, group 1) and a supplier; goods item 100 (piece
// goods) and 101 (weighed, three decimals) of categories with batch lists 9
// and 8; cards 501, 502 of item 100 and 601 of item 101.
class BatchWindowsTest : public TradeCoreFixture {
protected:
    // The two categories differ in KolRound: 0 for the piece goods of item 100, 3 for the weighed
    // goods of item 101. The ALTER TABLE lines add the columns that the DefineSprFields rows then
    // name, so a field defined here needs its column in LabelByBatch as well. QTY and DOUBLED both
    // derive from DOC.KOL, one through a bracketed reference and one through an expression.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (1, 'S1', 'Склад', 1, 1, 41)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (3, 'P', 'Поставщики', 0, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 41, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (99, 0, '99', 'Поставщик')",
            "INSERT INTO BatchList (Id, Name, FieldName) VALUES (9, 'Партии', 'SERTNUM')",
            "INSERT INTO BatchList (Id, Name, FieldName) VALUES (8, 'Без полей', 'SERTNUM')",
            "INSERT INTO LabelCategory (Id, Name, IdBatchList, KolRound) VALUES (71, 'Штучные', 9, 0)",
            "INSERT INTO LabelCategory (Id, Name, IdBatchList, KolRound) VALUES (72, 'Весовые', 9, 3)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory) VALUES (100, '1', 'Мыло', 'МЫЛО', 0, 71)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory) VALUES (101, '2', 'Сыр', 'СЫР', 0, 72)",
            "ALTER TABLE LabelByBatch ADD SERTNUM VARCHAR(30)",
            "ALTER TABLE LabelByBatch ADD DATEPROD DATE",
            "ALTER TABLE LabelByBatch ADD QTY VARCHAR(20)",
            "ALTER TABLE LabelByBatch ADD DOUBLED VARCHAR(20)",
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, Nomer) "
            "VALUES (1, 'LABELBYBATCH', 9, 'SERTNUM', 0, 1)",
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, DefaultValue, Nomer) "
            "VALUES (2, 'LABELBYBATCH', 9, 'DATEPROD', 4, '[MAIN.DATEDOC]', 2)",
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, DefaultValue, IsFormula, Nomer) "
            "VALUES (3, 'LABELBYBATCH', 9, 'QTY', 0, '[DOC.KOL]', 1, 3)",
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, DefaultValue, IsFormula, Nomer) "
            "VALUES (4, 'LABELBYBATCH', 9, 'DOUBLED', 0, 'DOC.KOL * 2', 2, 4)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdRights) VALUES (5, 'Приход', '+', 0, 555)",
        };
        // ASSERT leaves the function at the first statement that fails, and the failing SQL is
        // printed, so later statements do not pile up follow-on errors.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base SetUp has to run first, because MainShop borrows the pointer that shop owns.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        // Document rows go before their headers, batch distributions before both. The cards are
        // then inserted again with fixed ids, so tests can name 501, 502 and 601 whatever an
        // earlier test wrote.
        for (const char* t : {"DocByBatch", "Doc", "Main", "LabelByBatch"}) exec(std::string("DELETE FROM ") + t);
        for (const char* sql : {"INSERT INTO LabelByBatch (Id, IdLabel, SERTNUM, Status) VALUES (501, 100, 'A', 0)",
                                "INSERT INTO LabelByBatch (Id, IdLabel, SERTNUM, Status) VALUES (502, 100, 'B', 0)",
                                "INSERT INTO LabelByBatch (Id, IdLabel, SERTNUM, Status) VALUES (601, 101, 'C', 0)"})
            exec(sql);
        // Batch accounting is switched on in the shop's service, the same one the tests ask for
        // through shop->Service.
        TShopKartByBatch& b = shop->Service<TShopKartByBatch>();
        b.UseKartByBatch = true;
        b.KartByBatchScheme = 1;
    }
    // MainShop is cleared before the base class tears down, so that the global does not outlive
    // the shop it points to. The rights are emptied because a test may have granted some.
    void TearDown() override {
        MainShop = nullptr;
        user.Rights.SetText("");
        TradeCoreFixture::TearDown();
    }
    // A draft receipt into section 10: row 11 of 10 of item 100, row 12 of
    // 3 of item 101.
    static void receipt(int Status = 0) {
        // The Status parameter decides whether the document is a draft (0, the default) or posted
        // (1). Side 1 is the store's section 10, side 2 the supplier 99, and move 5 is the
        // incoming one from the setup.
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status) "
             "VALUES (1, '05.03.2024', 1, 10, 3, 99, 5, '+', :St)",
             {{"St", qx::db::Value(Status)}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (11, 1, 100, 10)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (12, 1, 101, 3)");
    }
    // Gives the whole DocByBatch table as one string of row:card:section:quantity, sorted by
    // section, row and card, so that one comparison also catches extra rows. Row 11 with 10 pieces
    // on card 502 in section 10 reads "11:502:10:10". The cast to INTEGER keeps no fraction, so it
    // suits whole quantities.
    static std::string batchRows() {
        return value("SELECT LIST(R, ',') FROM (SELECT IdRowDoc || ':' || IdLabelByBatch || ':' || IdSection || ':' || "
                     "CAST(Kol AS INTEGER) AS R FROM DocByBatch ORDER BY IdSection, IdRowDoc, IdLabelByBatch)")
            .asString();
    }
};

// The show logic of the batch values window on an unshown window: header
// defaults keep a value the row holds unless the field is a formula, the
// row's values feed "[DOC.x]" fields and formulas.
TEST_F(BatchWindowsTest, TheValuesWindowCompletesARowsValues) {
    TShopKartByBatch& b = shop->Service<TShopKartByBatch>();
    struct Case {
        std::vector<std::string> card;
        int dateIsFormula;
        std::string date;
    };
    // The three cases cover an empty field that takes the document date, a filled field that keeps
    // 01.02.2024, and the same filled field overwritten with 05.03.2024 once the definition is
    // marked as a formula.
    const Case cases[] = {
        {{"SERTNUM=A"}, 0, "05.03.2024"},
        {{"SERTNUM=A", "DATEPROD=01.02.2024"}, 0, "01.02.2024"},
        {{"SERTNUM=A", "DATEPROD=01.02.2024"}, 1, "05.03.2024"},
    };
    for (const Case& c : cases) {
        // The definition changes in the database between calls, so the expected dates also require
        // that each call sees the current definition.
        exec("UPDATE DefineSprFields SET IsFormula = :F WHERE Id = 2", {{"F", qx::db::Value(c.dateIsFormula)}});
        // CalcBatchCardValues completes the list it is given, so each case works on a copy of its
        // constant input.
        std::vector<std::string> card = c.card;
        std::string text;
        // The row's values carry the DOC. prefix, the header's do not: DATEDOC here is what the
        // default [MAIN.DATEDOC] finds. With DOC.KOL=10, QTY becomes 10 and DOUBLED becomes 10 * 2
        // = 20.
        ASSERT_TRUE(b.CalcBatchCardValues(9, card, text, {"DOC.KOL=10", "DOC.ID=11"}, {"DATEDOC=05.03.2024"}));
        // Looks a field up by its "Name=" prefix. A missing field yields "?", which no expectation
        // below equals, so it cannot pass as an empty value.
        auto valueOf = [&](const std::string& Name) {
            for (const std::string& l : card)
                if (l.rfind(Name + "=", 0) == 0) return l.substr(Name.size() + 1);
            return std::string("?");
        };
        EXPECT_EQ(valueOf("SERTNUM"), "A");
        EXPECT_EQ(valueOf("DATEPROD"), c.date) << c.dateIsFormula;
        EXPECT_EQ(valueOf("QTY"), "10");
        EXPECT_EQ(valueOf("DOUBLED"), "20");
        EXPECT_NE(text.find("SERTNUM=A;"), std::string::npos) << text;
    }
    // Field definitions are written once for the suite, so the changed flag goes back to 0 for the
    // tests that follow.
    exec("UPDATE DefineSprFields SET IsFormula = 0 WHERE Id = 2");
    // A list without fields still runs its checks and its write script.
    exec("UPDATE BatchList SET OnWriteDataScript = :S WHERE Id = 8",
         {{"S", qx::db::Value(std::string("begin\n  FR.BATCHWRITTEN := 1;\nend"))}});
    qx::ui::Watch<TfrmKartByBatchEdit> w(qx::ui::app().createForm<TfrmKartByBatchEdit>("frmKartByBatchEditTest"));
    // The list id has to be set before FormShow, which loads the field definitions and takes the
    // caption from the list's name. The test calls FormShow directly because the window is never
    // shown.
    w->IdBatchList = 8;
    w->FormShow();
    EXPECT_TRUE(w->FieldDefs.empty());
    EXPECT_EQ(w->caption(), "Без полей");
    EXPECT_TRUE(w->BtnOkClick());
    // The write script left its mark in the report variables, which proves that BtnOkClick ran it
    // although there were no fields to fill.
    EXPECT_EQ(ReportVariables().Get("BATCHWRITTEN").toString(), "1");
    w->free();
    // A failing script of the batch list fails the values.
    exec("UPDATE BatchList SET OnActivateScript = :S WHERE Id = 9",
         {{"S", qx::db::Value(std::string("begin\n  x := ;\nend"))}});
    // The script "x := ;" does not parse. The responder has to be ready beforehand, because the
    // failure opens a TfrmInfoMemo window that needs an answer before the call can return false.
    std::vector<std::string> card{"SERTNUM=A"};
    std::string text;
    qx::ui::app().responder().whenShown("TfrmInfoMemo").result(qx::ui::mr::Ok);
    EXPECT_FALSE(b.CalcBatchCardValues(9, card, text, {}, {}));
    // The broken script would otherwise fail later calculations on list 9.
    exec("UPDATE BatchList SET OnActivateScript = NULL WHERE Id = 9");
}

// Formulas of the batch card read the chosen goods item as FORM.LABEL.x.
TEST_F(BatchWindowsTest, TheCardAnswersTheGoodsItemsFields) {
    qx::ui::Watch<TfrmLabelKartByBatch> card(qx::ui::app().createForm<TfrmLabelKartByBatch>("frmLabelKartByBatchTest"));
    // Choosing the goods item comes first, since the lookups below read the fields of the item
    // held by the panel.
    card->PanelLabel->SetIdValue(100);
    ::Variant v;
    card->GetInterpretatorValue("FORM.LABEL.CODE", v);
    EXPECT_EQ(v.toString(), "1");
    boxes.clear();
    ::Variant none;
    // The prefix matches in mixed case too. An unknown field is reported in a box that keeps the
    // name as it was asked for, without "Form.".
    card->GetInterpretatorValue("Form.Label.NOSUCH", none);
    EXPECT_EQ(boxes, std::vector<std::string>{"Поле <Label.NOSUCH> не найдено"});
    card->free();
}

// An edited card shows its goods item even when the item is closed since
// (also after the window offered a new card of other categories); a new
// card offers open goods items only.
TEST_F(BatchWindowsTest, AnEditedCardShowsItsClosedGoodsItem) {
    // Status -1 closes the item; the filter for new cards, "Status >= 0", would leave it out.
    exec("UPDATE Label SET Status = -1 WHERE Id = 100");
    qx::ui::Watch<TfrmLabelKartByBatch> card(qx::ui::app().createForm<TfrmLabelKartByBatch>("frmLabelKartByBatchTest"));
    card->LabelEnabled = true;
    // First the window is shown as a new card limited to category 72. Item 100 belongs to category
    // 71, so a filter left over from this step would hide it in the second FormShow.
    card->InsertMode = true;
    card->Categories = "72";
    card->FormShow();
    card->IdBatchList = 9;
    // Card 501 belongs to item 100. InsertMode has to be off before FormShow runs again, as the
    // window then has to drop both the category and the status filter.
    card->ReadId = card->WriteId = 501;
    card->LabelEnabled = false;
    card->InsertMode = false;
    card->FormShow();
    EXPECT_EQ(card->PanelLabel->IdValue(), 100);
    EXPECT_EQ(card->PanelLabel->FilterText(), "");
    card->free();
    qx::ui::Watch<TfrmLabelKartByBatch> fresh(qx::ui::app().createForm<TfrmLabelKartByBatch>("frmLabelKartByBatchTest"));
    fresh->IdBatchList = 9;
    // 9001 is not the id of any card in the setup, so this is a card still to be created.
    fresh->ReadId = fresh->WriteId = 9001;
    fresh->LabelEnabled = true;
    fresh->InsertMode = true;
    fresh->FormShow();
    EXPECT_EQ(fresh->PanelLabel->FilterText(), "Status >= 0");
    fresh->free();
    // Goods items are not rebuilt by SetUp, so the item is opened again here.
    exec("UPDATE Label SET Status = 0 WHERE Id = 100");
}

// The distribution as the keys change it.
TEST_F(BatchWindowsTest, TheDistributionFollowsTheKeys) {
    // The object works without a database: it needs just the rows with their quantity and
    // decimals.
    TAssignDocByBatch a;
    a.Rows = {{.Id = 11, .IdLabel = 100, .Kol = 10, .Decimals = 0}, {.Id = 12, .IdLabel = 101, .Kol = 3, .Decimals = 3}};
    a.Load(11, 501, 100, 3);
    a.Load(11, 501, 100, 1);  // rows of one pair add up
    EXPECT_DOUBLE_EQ(a.Pair(11, 501), 4);
    // Space gives a pair what the row still has: 10 minus the 4 on card 501 leaves 6 for card 502,
    // and the rest falls to 0.
    a.Space(11, 502, 100);
    EXPECT_DOUBLE_EQ(a.Pair(11, 502), 6);
    EXPECT_DOUBLE_EQ(a.Rest(11), 0);
    // The limit is the row's rest plus what the pair already holds, here 0 + 4. That is why 8 is
    // refused while entering 4 again passes.
    EXPECT_EQ(a.Enter(11, 501, 100, 8), std::optional<std::string>("Количество не может быть больше, чем 4"));
    EXPECT_EQ(a.Enter(11, 501, 100, 4), std::nullopt);
    // Card 999 holds nothing and the rest is 0, so there is nothing to enter and the refusal comes
    // before a quantity is asked for.
    EXPECT_EQ(a.EnterRefusal(11, 999), std::optional<std::string>("Нет свободного количества для ввода"));
    // A weighed item keeps its decimals; a piece item whole numbers.
    EXPECT_EQ(a.Enter(12, 601, 101, 2.5), std::nullopt);
    EXPECT_DOUBLE_EQ(a.Pair(12, 601), 2.5);
    a.Clear(11);
    EXPECT_DOUBLE_EQ(a.Rest(11), 10);
    // With 0 decimals 2.4 is accepted and stored as 2, so rounding is not reported as a refusal.
    EXPECT_EQ(a.Enter(11, 502, 100, 2.4), std::nullopt);
    EXPECT_DOUBLE_EQ(a.Pair(11, 502), 2);
    a.Clear(11);
    // Row 11 has just been cleared, so just the 2.5 of row 12 makes a row to write. Pairs without
    // a quantity must not reach the table.
    const auto rows = a.BatchRows(1, {10, 1});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].IdRowDoc, 12);
    // The map names a card for each goods item: item 100 goes to card 501, which receives the full
    // 10 of row 11.
    a.AutoDistribute({{100, 501}, {101, 0}});
    EXPECT_DOUBLE_EQ(a.Pair(11, 501), 10);
}

// OK replaces only the rows of the keys given, refuses a posted document,
// and a failure leaves the old rows.
TEST_F(BatchWindowsTest, WritingReplacesOnlyTheKeysRows) {
    receipt();
    // Two old distributions of the same document row, one in section 10 and one in section 20. The
    // writes below name the key of section 10 and shop 1, so the second row has to survive all of
    // them.
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, IdSection, IdShop) "
         "VALUES (1, 1, 11, 501, 100, 10, 10, 1)");
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, IdSection, IdShop) "
         "VALUES (2, 1, 11, 502, 100, 10, 20, 1)");
    TShopKartByBatch& b = shop->Service<TShopKartByBatch>();
    TAssignDocByBatch a;
    a.Rows = {{.Id = 11, .IdLabel = 100, .Kol = 10}, {.Id = 12, .IdLabel = 101, .Kol = 3, .Decimals = 3}};
    // The new split moves row 11 from card 501 to 502 and puts the 3 of row 12 on card 601.
    a.Space(11, 502, 100);
    a.Space(12, 601, 101);
    std::string error;
    const std::string before = batchRows();
    exec("CREATE EXCEPTION E_ASSIGN_REFUSED 'assign refused'");
    // The trigger refuses row 12 alone, so the old rows may already be deleted and row 11 inserted
    // when the error comes. Comparing with the earlier contents shows that the whole write is
    // undone.
    exec("CREATE TRIGGER DocByBatch_AssignRefuse FOR DocByBatch BEFORE INSERT AS BEGIN "
         "IF (NEW.IdRowDoc = 12) THEN EXCEPTION E_ASSIGN_REFUSED; END");
    EXPECT_FALSE(WriteDocByBatch(b, 1, {{10, 1}}, a, error));
    EXPECT_NE(error.find("assign refused"), std::string::npos) << error;
    EXPECT_EQ(batchRows(), before);
    exec("DROP TRIGGER DocByBatch_AssignRefuse");
    // The old rows that cannot go are named as such.
    exec("CREATE TRIGGER DocByBatch_DeleteRefuse FOR DocByBatch BEFORE DELETE AS BEGIN EXCEPTION E_ASSIGN_REFUSED; END");
    EXPECT_FALSE(WriteDocByBatch(b, 1, {{10, 1}}, a, error));
    // rfind from position 0 tests a prefix: the message starts with the step that failed, and the
    // server's text may follow.
    EXPECT_EQ(error.rfind("Ошибка при удалении строк документа по партиям\r", 0), 0u) << error;
    EXPECT_EQ(batchRows(), before);
    exec("DROP TRIGGER DocByBatch_DeleteRefuse");
    // The exception is dropped last, after both triggers that use it.
    exec("DROP EXCEPTION E_ASSIGN_REFUSED");
    // The two failures left the distribution untouched, so the same object can be written again.
    ASSERT_TRUE(WriteDocByBatch(b, 1, {{10, 1}}, a, error)) << error;
    // Card 501 is gone from section 10, the two new rows are there, and the row of section 20 is
    // unchanged.
    EXPECT_EQ(batchRows(), "11:502:10:10,12:601:10:3,11:502:20:10");
    exec("UPDATE Main SET Status = 1 WHERE Id = 1");
    // Clearing row 11 makes the distribution differ from the table, so a write to the posted
    // document would show in the comparison.
    a.Clear(11);
    EXPECT_FALSE(WriteDocByBatch(b, 1, {{10, 1}}, a, error));
    EXPECT_EQ(error, "Данный режим применим только к документам со статусом <Черновик>");
    EXPECT_EQ(batchRows(), "11:502:10:10,12:601:10:3,11:502:20:10");
}

// The register's command on a draft opens the window; the lists' commands
// run by their keys and OK writes what they distributed.
TEST_F(BatchWindowsTest, TheWindowWritesWhatSpaceDistributes) {
    receipt();
    // 555 is the IdRights of move 5, so these rights concern the receipt's own kind of movement.
    user.Rights.SetText("555=,1,\r\n");
    int shown = 0;
    // The action is stored now and runs while ShowAssignDocByBatch has the window open. An ASSERT
    // in it leaves just the action, not the test; the checks after the call still run.
    qx::ui::app().responder().whenShown("frmAssignDocByBatch").action([&](qx::ui::Form& f) {
        ++shown;
        auto& w = static_cast<TfrmAssignDocByBatch&>(f);
        EXPECT_EQ(w.caption(), "Распределение ТМЦ по партиям");
        ASSERT_TRUE(w.qDoc.locate("Id", qx::db::Value(11)));
        // The test calls the scroll handler itself after locate, so that the batch list shows the
        // cards of row 11's goods item before one of them is looked up.
        w.DocAfterScroll();
        ASSERT_TRUE(w.qBatch.locate("Id", qx::db::Value(502)));
        // The focused list decides which commands the keys reach, which hints the status bar shows
        // and which list the navigator serves. Each group of key presses is therefore preceded by
        // setFocus.
        w.grdBatch->setFocus();
        // The batch list's commands, named in the status bar by their keys.
        std::vector<std::string> hints;
        for (const qx::ui::StatusPanel& p : w.StatusBar->panels())
            if (!p.text.empty()) hints.push_back(p.text);
        EXPECT_EQ(hints, (std::vector<std::string>{"Enter: Ввести количество по партии",
                                                   "Space: Распределить остаток ТМЦ по строке"}));
        f.pressKey(qx::ui::vk::Space);
        // Both the distribution and the visible Kol column have to change, as the grid shows the
        // dataset and not the object.
        EXPECT_DOUBLE_EQ(w.Distribution.Pair(11, 502), 10);
        EXPECT_DOUBLE_EQ(w.qBatch.fieldByName("Kol").asFloat(), 10);
        // Ctrl+Del clears the row, Ctrl+Space in the rows list gives every
        // row's rest to the first card of its goods item.
        f.pressKey(qx::ui::vk::Delete, qx::ui::shift::Ctrl);
        EXPECT_DOUBLE_EQ(w.Distribution.Pair(11, 502), 0);
        w.grdDoc->setFocus();
        // The navigator moves, refreshes, prints and exports the list that
        // has the focus; the card commands only the batch list's.
        EXPECT_EQ(w.DBNavigator11->GetDataSource(), &w.dsDoc);
        EXPECT_FALSE(w.DBNavigator11->Buttons(nbInsert1)->visible());
        for (TNavigateBtn1 b : {nbFirst1, nbLast1, nbRefresh1, nbPrint1, nbPreview1, nbExcel1})
            EXPECT_TRUE(w.DBNavigator11->Buttons(b)->visible()) << int(b);
        f.pressKey(qx::ui::vk::Space, qx::ui::shift::Ctrl);
        // Card 501 is the first card of item 100. The same key press also gave the 3 of row 12 to
        // card 601, which the final comparison relies on.
        EXPECT_DOUBLE_EQ(w.Distribution.Pair(11, 501), 10);
        ASSERT_TRUE(w.qDoc.locate("Id", qx::db::Value(11)));
        w.DocAfterScroll();
        w.grdBatch->setFocus();
        EXPECT_EQ(w.DBNavigator11->GetDataSource(), &w.dsBatch);
        for (TNavigateBtn1 b : {nbInsert1, nbCopy1, nbEdit1}) EXPECT_TRUE(w.DBNavigator11->Buttons(b)->visible()) << int(b);
        std::vector<std::string> previewed;
        // The hooks are shared by the program, so they are saved and put back at once. The
        // replacement also refers to the local previewed list and must not outlive this action.
        const TGridPrintHooks savedHooks = GridPrintHooks();
        GridPrintHooks().Preview = [&](qx::ui::DataGrid& g, const std::string& title) {
            previewed.push_back(g.name() + " " + title);
        };
        w.DBNavigator11->BtnClick(nbPreview1);
        GridPrintHooks() = savedHooks;
        EXPECT_EQ(previewed, std::vector<std::string>{"grdBatch Распределение ТМЦ по партиям"});
        // Takes the 10 off card 501 again so that Space can give them to card 502; without it the
        // row would have no rest.
        f.pressKey(qx::ui::vk::Delete, qx::ui::shift::Ctrl);
        ASSERT_TRUE(w.qBatch.locate("Id", qx::db::Value(502)));
        f.pressKey(qx::ui::vk::Space);
        w.BtnOk1->click();
    });
    std::string error;
    ASSERT_TRUE(shop->Service<TShopKartByBatch>().ShowAssignDocByBatch(1, 10, error)) << error;
    EXPECT_EQ(shown, 1);
    // Row 11 comes from the last Space, row 12 from the earlier Ctrl+Space, both written by the OK
    // button.
    EXPECT_EQ(batchRows(), "11:502:10:10,12:601:10:3");
    // Not a section of a stock-keeping object.
    EXPECT_FALSE(shop->Service<TShopKartByBatch>().ShowAssignDocByBatch(1, 99, error));
    EXPECT_EQ(error, "<Поставщик> (IdSection=99) не является секцией (складом)");
}

} // namespace
