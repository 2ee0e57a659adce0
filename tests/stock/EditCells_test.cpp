/*
 * Assigns storage places to document rows and checks the free quantities, the editor windows and
 * the report functions that open them. Stock per place stands in KartByCell and what documents
 * take or bring in TempKartByCell; SetUp empties both and refills the stock, while the documents
 * and the place reference are written once, so tests that change those restore them. TEditCells
 * describes one document row and writes its places, and TfrmEditCells puts dialogs around it. Some
 * tests open a second database connection to act as another workstation between a look and a
 * write.
 */
#include "stock/EditCells.h"

#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "stock/KartByCellForm.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/qxDbGrid.h"
#include "support/FirebirdDatabase.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>

namespace {

// Section 10 with places 7 and 8 of the place reference, goods item 100,
// a draft document 1 with rows 11 (10) and 12 (4), a posted document 2
// with row 21.
class EditCellsTest : public TradeCoreFixture {
protected:
    // Place 7 belongs to section 10 and place 8 to no section (0), which decides later what is
    // offered. Documents 1 and 2 differ in status, so one accepts places and the other refuses
    // them.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (7, 'A1', 'Полка 1', 0, 10)",
            "INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (8, 'A2', 'Полка 2', 0, 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdRights) VALUES (5, 'Расход', '-', 0, 555)",
            "INSERT INTO Main (Id, DateDoc, Status, IdMoves) VALUES (1, '05.03.2024', 0, 5)",
            "INSERT INTO Main (Id, DateDoc, Status, IdMoves) VALUES (2, '05.03.2024', 1, 5)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (11, 1, 100, 10)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (12, 1, 100, 4)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (21, 2, 100, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        user.Rights.SetText("555=,1,\r\n");
        // Reservations are cleared before the stock is rebuilt. Each test starts with 10 of item
        // 100 in place 7 and 5 in place 8, the numbers that the expectations below count from.
        exec("DELETE FROM TempKartByCell");
        exec("DELETE FROM KartByCell");
        exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
             "VALUES (1, 10, 100, 0, 0, 7, 10)");
        exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
             "VALUES (2, 10, 100, 0, 0, 8, 5)");
    }
    // The global pointer and the rights are reset before the base class tears down, so that
    // neither carries over to another test.
    void TearDown() override {
        MainShop = nullptr;
        user.Rights.SetText("");
        TradeCoreFixture::TearDown();
    }
    // Writes a reservation straight into the table, past the checks of SetPlace. It stands for
    // document 9 and by default row 99, neither of which is among the test's own rows, so it
    // counts as taken by others.
    static void reserve(int IdSection, const char* TypeMove, int IdCell, double Kol, int IdRowDoc = 99) {
        exec("INSERT INTO TempKartByCell (IdDoc, IdSection, IdLabel, TypeMove, IdRowDoc, IdCell, Kol) "
             "VALUES (9, :S, 100, :T, :R, :C, :K)",
             {{"S", qx::db::Value(IdSection)},
              {"T", qx::db::Value(std::string(TypeMove))},
              {"R", qx::db::Value(IdRowDoc)},
              {"C", qx::db::Value(IdCell)},
              {"K", qx::db::Value(Kol)}});
    }
    // Returns a new object on each call, so a quantity read through row11() comes from the table
    // and not from an earlier object's memory. RowKol repeats the 10 of document row 11.
    static TEditCells row11() {
        TEditCells e;
        e.IdSection = 10;
        e.IdLabel = 100;
        e.IdDoc = 1;
        e.IdRowDoc = 11;
        e.TypeMove = "-";
        e.RowKol = 10;
        return e;
    }
};

// Free places subtract only what other rows take out of the same section.
TEST_F(EditCellsTest, FreePlacesSubtractOnlyOutgoingReservationsOfTheSection) {
    // Place 7 has 10 in stock, and just the outgoing 3 of section 10 counts: 10 - 3 = 7. The
    // incoming 4 and the 2 of section 20 change nothing. Place 8 has 5 - 5 = 0 free and drops out
    // of the list.
    reserve(10, "-", 7, 3);
    reserve(10, "+", 7, 4);
    reserve(20, "-", 7, 2);
    reserve(10, "-", 8, 5);
    const std::vector<TFreePlace> free = FreePlacesOfItem(10, 100);
    // ASSERT rather than EXPECT, because the next lines index the first element.
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0].IdCell, 7);
    EXPECT_EQ(free[0].Code, "A1");
    EXPECT_DOUBLE_EQ(free[0].Free(), 7);
}

// Insert on an outgoing row lists the free places with their stock and
// what documents take, and the place chosen prefills the quantity.
TEST_F(EditCellsTest, TheFreePlacesListShowsStockAndReservationsAndPrefillsTheQuantity) {
    reserve(10, "-", 7, 3);
    std::vector<std::string> titles;
    std::string free;
    // InsertClick opens two dialogs in turn, the list of places and then the quantity. Both need
    // their responders before the click, as the call does not return until they are answered.
    qx::ui::app().responder().whenShown("frmEditCellsSelect").action([&](qx::ui::Form& f) {
        auto* grid = f.find<TqxDBGrid>("grdPlaces");
        ASSERT_NE(grid, nullptr);
        for (int i = 0; i < grid->columnCount(); ++i) titles.push_back(grid->column(i)->title());
        qx::db::DataSet* d = grid->dataSource()->dataSet();
        // Leaves the list standing on place A1, so that Ok chooses it and the quantity dialog is
        // opened for place 7.
        ASSERT_TRUE(d->locate("CODE", qx::db::Value(std::string("A1"))));
        // Packs the three quantities into one string, free=stock-outgoing: "7.000=10-3" shows that
        // the free column is the difference of the other two.
        free = d->fieldByName("KOLTEK").displayText() + "=" + d->fieldByName("KOLINKART").displayText() + "-" +
               d->fieldByName("KOLINOUT").displayText();
    }).result(qx::ui::mr::Ok);
    // Starts at -1, which is no valid prefill, so a quantity dialog that never opens fails the
    // test.
    double prefilled = -1;
    qx::ui::app().responder().whenShown("frmEditCellsKol").action([&](qx::ui::Form& f) {
        prefilled = static_cast<TfrmKartByCellDocOutKart&>(f).edtKol->GetValue();
    }).result(qx::ui::mr::Cancel);
    qx::ui::Watch<TfrmEditCells> w(qx::ui::app().createForm<TfrmEditCells>("frmEditCellsTest"));
    w->Shop = shop.get();
    // The editor works on the row described by Places, so shop and row are set before the click.
    w->Places = row11();
    w->InsertClick();
    w->free();
    EXPECT_EQ(titles, (std::vector<std::string>{"Код м.х.", "Наименование м.х.", "Свободное количество", "Кол. в картотеке",
                                                "Кол. в документах"}));
    EXPECT_EQ(free, "7.000=10-3");
    EXPECT_DOUBLE_EQ(prefilled, 7);
}

// The row list of EDITCELLSBYROWS is parsed, never spliced.
TEST_F(EditCellsTest, TheRowListIsParsedIntoIds) {
    struct Case {
        const char* list;
        std::vector<int> ids;
        const char* refusal;
    };
    // Commas at either end are accepted, and a list without ids gets the same refusal whether it
    // is empty or a lone comma. The last list starts with a valid 12 but is refused whole, with
    // its text quoted in the message.
    const Case cases[] = {
        {",12,15,", {12, 15}, nullptr},
        {"11", {11}, nullptr},
        {",", {}, "Не указан перечень строк документа (Параметр 3)"},
        {"", {}, "Не указан перечень строк документа (Параметр 3)"},
        {"12,0) OR (1=1", {}, "Неверный перечень строк документа (Параметр 3): 12,0) OR (1=1"},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        const auto refusal = ParseRowIdList(c.list, ids);
        EXPECT_EQ(refusal.value_or(""), c.refusal ? c.refusal : "") << c.list;
        // After a refusal the ids are not compared, since the list is not meant to be used then.
        if (c.refusal) continue;
        EXPECT_EQ(ids, c.ids) << c.list;
    }
    std::string error;
    // Each row goes to the place with its full quantity: 10 for row 11 and 4 for row 12. The
    // string below reads row:place:quantity:document.
    ASSERT_TRUE(SetCellForRows(*shop, 10, "-", {11, 12}, 7, error)) << error;
    EXPECT_EQ(value("SELECT LIST(IdRowDoc || ':' || IdCell || ':' || CAST(Kol AS INTEGER) || ':' || IdDoc, ',') FROM "
                    "(SELECT * FROM TempKartByCell ORDER BY IdRowDoc)")
                  .asString(),
              "11:7:10:1,12:7:4:1");
    // Row 21 belongs to the posted document 2; the status is found from the row, as no document id
    // is passed.
    EXPECT_FALSE(SetCellForRows(*shop, 10, "-", {21}, 7, error));
    EXPECT_EQ(error, "Данный режим применим только к документам со статусом <Черновик>");
}

// The editor's writes: the same place twice merges with a warning; the
// closing question when the places do not add up; a place card held by
// another workstation fails the write whole.
TEST_F(EditCellsTest, TheEditorMergesAPlaceAndAsksOnClosing) {
    qx::ui::Watch<TfrmEditCells> w(qx::ui::app().createForm<TfrmEditCells>("frmEditCellsTest"));
    w->Shop = shop.get();
    w->Places = row11();
    // A first quantity of 3, then 4 more for the same place, gives one place with 7 and a warning
    // instead of a second line.
    w->TakePlace(7, 3);
    boxes.clear();
    w->TakePlace(7, 4);
    EXPECT_EQ(boxes, std::vector<std::string>{"Такое место хранения уже выбрано. Можете исправить количество."});
    EXPECT_DOUBLE_EQ(w->Places.PlaceKol(7), 7);
    // 7 placed against the 10 of the row leaves 3 open, so there is a question. When the sums
    // agree CloseQuestion has no text, and value_or turns that into an empty string.
    EXPECT_EQ(w->Places.CloseQuestion().value_or(""),
              "Количество по местам хранения (7) меньше, чем в строке документа (10). Продолжить редактирование мест "
              "хранения?");
    // answer is what the question box returns. 1 agrees to go on editing, so the window refuses to
    // close; 2 lets it close and keeps the 7 already placed.
    answer = 1;
    EXPECT_FALSE(w->closeQuery());
    answer = 2;
    EXPECT_TRUE(w->closeQuery());
    EXPECT_DOUBLE_EQ(w->Places.PlaceKol(7), 7);
    w->free();

    // Another workstation holds the place card.
    qx::db::Attachment other = db->attachAnother();
    qx::db::Transaction holder(other);
    // Setting KolTek to itself changes no value but makes the open transaction hold the stock row,
    // as another workstation's unfinished write would.
    qx::db::Statement(other, "UPDATE KartByCell SET KolTek = KolTek WHERE Id = 1").execute(holder);
    std::string error;
    EXPECT_FALSE(row11().SetPlace(7, 9, error));
    EXPECT_FALSE(error.empty());
    // The row is released before the next checks. The place still has 7, so the failed write left
    // nothing half done.
    holder.rollback();
    EXPECT_DOUBLE_EQ(row11().PlaceKol(7), 7);
    // The same call passes once the row is free: the new total of 9 is within the stock of 10,
    // because the row's own 7 does not count against it.
    EXPECT_TRUE(row11().SetPlace(7, 9, error)) << error;
    EXPECT_DOUBLE_EQ(row11().PlaceKol(7), 9);
}

// Two windows opened on the 10 free of place 7: what the other workstation
// reserves there first is not free for this one, whose reservation beyond
// the rest is refused; a document the other posts after this window looked
// at it, or is posting while its rows get a place, takes no place.
TEST_F(EditCellsTest, WhatAnotherWorkstationReservedOrPostedMeanwhileTakesNoPlace) {
    ASSERT_DOUBLE_EQ(FreePlacesOfItem(10, 100).at(0).Free(), 10);
    qx::db::Attachment other = db->attachAnother();
    // Runs one statement on the second connection and commits at once, so this workstation meets
    // finished work and not an open transaction.
    auto otherWrites = [&](const char* Sql) {
        qx::db::Transaction t(other);
        qx::db::Statement(other, Sql).execute(t);
        t.commit();
    };
    otherWrites("INSERT INTO TempKartByCell (IdDoc, IdSection, IdLabel, TypeMove, IdRowDoc, IdCell, Kol) "
                "VALUES (9, 10, 100, '-', 99, 7, 8)");
    std::string error;
    // Another document has taken 8 of the 10, so 2 are left and 10 is refused. The check uses the
    // numbers at the moment of writing, not the 10 free seen at the start, and nothing is stored.
    EXPECT_FALSE(row11().SetPlace(7, 10, error));
    EXPECT_EQ(error, "Свободное количество на месте хранения (2) меньше указанного (10)");
    EXPECT_DOUBLE_EQ(row11().PlaceKol(7), 0);
    EXPECT_TRUE(row11().SetPlace(7, 2, error)) << error;
    // The document's other row finds the rest taken by row 11; less is
    // always written.
    TEditCells row12 = row11();
    // Same document, other row. The 8 of document 9 and the 2 of row 11 use up the 10 in place 7,
    // so even 1 is too much.
    row12.IdRowDoc = 12;
    EXPECT_FALSE(row12.SetPlace(7, 1, error));
    EXPECT_TRUE(row11().SetPlace(7, 1, error)) << error;
    // 8 of the other document plus the 1 that row 11 was lowered to.
    EXPECT_DOUBLE_EQ(value("SELECT SUM(Kol) FROM TempKartByCell WHERE IdCell = 7").asNumber(), 9);

    // Refusal finds the document still a draft here. The posting comes after this look, so
    // SetPlace has to check the status again when it writes.
    ASSERT_FALSE(row11().Refusal(*shop));
    otherWrites("UPDATE Main SET Status = 1 WHERE Id = 1");
    // Place 8 has 5 in stock and 2 would fit, so the document's status is the only reason left to
    // refuse.
    EXPECT_FALSE(row11().SetPlace(8, 2, error));
    EXPECT_EQ(error, "Данный режим применим только к документам со статусом <Черновик>");
    exec("UPDATE Main SET Status = 0 WHERE Id = 1");
    {
        qx::db::Transaction posting(other);
        // The new status is not committed yet when the rows are to get their place. The
        // transaction stays open across the call, which has to fail on the pending change;
        // committing earlier would just repeat the previous case.
        qx::db::Statement(other, "UPDATE Main SET Status = 1 WHERE Id = 1").execute(posting);
        EXPECT_FALSE(SetCellForRows(*shop, 10, "-", {11, 12}, 8, error));
        posting.commit();
    }
    // Neither the refused SetPlace nor the refused SetCellForRows left a reservation in place 8.
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKartByCell WHERE IdCell = 8").asInt64(), 0);
    // Document 1 is shared by the whole suite and has to be a draft again.
    exec("UPDATE Main SET Status = 0 WHERE Id = 1");
}

// EDITCELLSBYROW through the report functions opens the editor on the row
// that the report variables name.
TEST_F(EditCellsTest, TheReportFunctionOpensTheEditor) {
    // The function's two arguments give the section and the direction. Goods item, document, row
    // and quantity come from these report variables, so they must be set before the call.
    ReportVariables().Set("IDLABEL", ::Variant(100));
    ReportVariables().Set("IDDOC", ::Variant(1));
    ReportVariables().Set("IDROWDOC", ::Variant(11));
    ReportVariables().Set("KOLBYROW", ::Variant(10.0));
    int shown = 0;
    qx::ui::app().responder().whenShown("frmEditCells").action([&](qx::ui::Form& f) {
        ++shown;
        auto& w = static_cast<TfrmEditCells&>(f);
        EXPECT_EQ(w.Places.IdRowDoc, 11);
        EXPECT_EQ(w.Places.TypeMove, "-");
        EXPECT_EQ(w.caption(), "Редактирование мест хранения по строке документа");
        // Nothing has been placed in this test, so a row quantity of 0 matches the sum and the
        // window closes without a question.
        w.Places.RowKol = 0;  // nothing to ask on closing
    }).result(qx::ui::mr::Cancel);
    std::vector<::Variant> args{::Variant(10), ::Variant(std::string("-"))};
    ::Variant result;
    qx::report::TfrReport report;
    ASSERT_TRUE(report.CallFunction("EDITCELLSBYROW", args, result));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result.toString(), "1");
    boxes.clear();
    args = {::Variant(10), ::Variant(std::string("x"))};
    // A direction other than "+" or "-" is answered with a box, and the editor does not open.
    report.CallFunction("EDITCELLSBYROW", args, result);
    EXPECT_EQ(boxes, std::vector<std::string>{"Параметр TypeMove функции  EditCellsByRow может иметь одно из двух значений "
                                              "\"+\" или \"-\""});
    // The viewer names itself twice.
    boxes.clear();
    report.CallFunction("SHOWCELLSBYROW", args, result);
    EXPECT_EQ(boxes, std::vector<std::string>{"Параметр ShowCellsByRow функции  ShowCellsByRow может иметь одно из двух "
                                              "значений \"+\" или \"-\""});
}

// SHOPMAKEDOCOUTBYCELL spreads a draft over the places that hold its goods;
// a posted document is left alone with an information box.
TEST_F(EditCellsTest, TheReportFunctionSpreadsADraftAndTellsAboutAPostedOne) {
    // Makes section 10 the second side of both documents; the setup leaves IdSpr2 empty.
    exec("UPDATE Main SET IdSpr2 = 10");
    std::vector<int> icons;
    // The previous handler is kept, since this one refers to the local icons list and must be
    // replaced before the test ends. Recording the icon checks the kind of box besides its text.
    const MessageHandler outer = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        icons.push_back(r.icon);
        return 1;
    });
    qx::report::TfrReport report;
    ::Variant result;
    std::vector<::Variant> args{::Variant(2), ::Variant(1)};
    report.CallFunction("SHOPMAKEDOCOUTBYCELL", args, result);
    EXPECT_EQ(boxes, std::vector<std::string>{"Данный режим применим только к документам со статусом <Черновик>"});
    EXPECT_EQ(icons, std::vector<int>{0});
    // Document 2 is posted, so apart from the box nothing may have been written for it.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocByCell WHERE IdDoc = 2").asInt64(), 0);
    boxes.clear();
    args = {::Variant(1), ::Variant(1)};
    ASSERT_TRUE(report.CallFunction("SHOPMAKEDOCOUTBYCELL", args, result));
    EXPECT_TRUE(boxes.empty());
    // The rows ask for 10 + 4 = 14 and the places hold 10 + 5 = 15, so the draft fits. Just the
    // sum is checked, not which place serves which row.
    EXPECT_EQ(value("SELECT SUM(Kol) FROM DocByCell WHERE IdDoc = 1 AND TypeMove = '-'").asNumber(), 14);
    // The reservations have to agree with the document's places, or the free quantities would be
    // wrong for other rows.
    EXPECT_EQ(value("SELECT SUM(Kol) FROM TempKartByCell WHERE IdDoc = 1").asNumber(), 14);
    SetMessageHandler(outer);
    // SetUp does not empty DocByCell or reset IdSpr2, so both are put back here.
    exec("DELETE FROM DocByCell");
    exec("UPDATE Main SET IdSpr2 = NULL");
}

// The editor's popup carries its commands and keys: "Указать место хранения"
// and its separator only for incoming goods, Edit and Delete disabled when
// viewing, Insert always. The quantity dialog offers incoming goods the open
// places of the goods item's place section (the setting's query) and those
// of no section, outgoing goods every open place.
TEST_F(EditCellsTest, ThePopupFollowsTheDirectionAndThePlacesTheSectionOffers) {
    // Place 9 lies in section 20. Place 6 is closed (Status -1) and of no section, so it would be
    // offered to incoming goods if the status were ignored; it appears in none of the expected
    // lists.
    exec("INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (9, 'B1', 'Полка 3', 0, 20)");
    exec("INSERT INTO SprCells (Id, Code, Name, Status, IdSection) VALUES (6, 'B0', 'Закрыта', -1, 0)");
    struct Case {
        bool view;
        const char* typeMove;
        const char* placeSql;
        bool setPlace, edit;
        std::vector<int> offered;
    };
    // Without a query incoming goods get place 7 of the document's section 10 and place 8 of none.
    // A query giving 20 replaces 7 by 9. For outgoing goods the same query makes no difference and
    // 7, 8 and 9 are all offered.
    const Case cases[] = {
        {false, "+", "", true, true, {7, 8}},
        {true, "+", "SELECT 20 FROM RDB$DATABASE", false, false, {8, 9}},
        {false, "-", "SELECT 20 FROM RDB$DATABASE", false, true, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        shop->CELLGETIDSECTIONSQLTEXT = c.placeSql;
        exec("DELETE FROM TempKartByCell");
        std::vector<std::string> state;
        std::vector<int> offered;
        // Registered before the editor's own responder action, because the Ins key pressed there
        // opens this dialog while the editor is still on screen.
        qx::ui::app().responder().whenShown("frmEditCellsKol").action([&](qx::ui::Form& f) {
            auto& kol = static_cast<TfrmKartByCellDocOutKart&>(f);
            offered = kol.CellIds;
            // Place 8 is on offer in each case. The combo box is set by position, so its items
            // must stand in the same order as CellIds.
            kol.cmbCell->setItemIndex(int(std::find(kol.CellIds.begin(), kol.CellIds.end(), 8) - kol.CellIds.begin()));
            kol.edtKol->SetValue(2);
        }).result(qx::ui::mr::Ok);
        qx::ui::app().responder().whenShown("frmEditCells").action([&](qx::ui::Form& f) {
            auto& w = static_cast<TfrmEditCells&>(f);
            // Builds one string per menu item, such as "Изменить disabled", so that caption,
            // visibility and enabled state are compared together and in order.
            for (qx::ui::MenuItem* i : {w.itemInsert, w.itemSetPlace, w.itemSetPlaceSep, w.itemEdit, w.itemDelete})
                state.push_back(i->caption() + (i->visible() ? "" : " hidden") + (i->enabled() ? "" : " disabled"));
            // Ctrl+Ins where there is no such command opens nothing; Ins adds.
            if (!c.setPlace) f.pressKey(qx::ui::vk::Insert, qx::ui::shift::Ctrl);
            // offered is filled by the quantity dialog alone, so an empty list shows that Ctrl+Ins
            // opened none.
            EXPECT_TRUE(offered.empty());
            if (c.typeMove == std::string("+")) f.pressKey(qx::ui::vk::Insert, qx::ui::shift::None);
            // Makes the row quantity equal to what is placed, so that closing raises no question.
            w.Places.RowKol = w.Places.Sum();
        }).result(qx::ui::mr::Cancel);
        (c.view ? ShowCellsByRow : EditCellsByRow)(100, 10, 1, 11, c.typeMove, 10);
        const std::string suffix = c.setPlace ? "" : " hidden";
        const std::string edit = c.edit ? "" : " disabled";
        EXPECT_EQ(state, (std::vector<std::string>{"Добавить", "Указать место хранения" + suffix, "-" + suffix,
                                                   "Изменить" + edit, "Удалить" + edit}))
            << c.typeMove << c.view;
        // Ins was pressed for incoming goods, also in the viewing case, so the 2 entered for place
        // 8 have to be in the table.
        if (c.typeMove == std::string("+")) {
            EXPECT_EQ(offered, c.offered) << c.placeSql;
            EXPECT_EQ(value("SELECT SUM(Kol) FROM TempKartByCell WHERE IdRowDoc = 11 AND IdCell = 8").asNumber(), 2);
        } else {
            // Ins is not pressed for outgoing goods, where it lists free places instead. The
            // quantity dialog is therefore reached below by editing an existing place.
            EXPECT_TRUE(offered.empty());
            // The dialog for outgoing goods offers every open place.
            qx::ui::Watch<TfrmEditCells> w(qx::ui::app().createForm<TfrmEditCells>("frmEditCellsTest"));
            w->Shop = shop.get();
            w->Places = row11();
            // The place section is set by hand to show that it does not narrow the places of
            // outgoing goods.
            w->Places.PlaceSection = 20;
            qx::ui::app().responder().whenShown("frmEditCellsKol").action([&](qx::ui::Form& f) {
                offered = static_cast<TfrmKartByCellDocOutKart&>(f).CellIds;
            }).result(qx::ui::mr::Cancel);
            // EditClick needs a place to edit. The row is written straight to the table, and
            // Refresh then loads it into the window opened before.
            exec("INSERT INTO TempKartByCell (IdDoc, IdSection, IdLabel, TypeMove, IdRowDoc, IdCell, Kol) "
                 "VALUES (1, 10, 100, '-', 11, 7, 1)");
            w->Refresh();
            w->EditClick();
            w->Places.RowKol = w->Places.Sum();
            w->free();
            EXPECT_EQ(offered, c.offered);
        }
    }
    shop->CELLGETIDSECTIONSQLTEXT.clear();
    exec("DELETE FROM TempKartByCell");
    // The place reference is filled once for the suite, so the two extra places are removed again.
    exec("DELETE FROM SprCells WHERE Id IN (6, 9)");
}

} // namespace
