// The register of revisions: opened from the menu after the section dialog,
// its header card, rights, the duplicate-place check and the price check.

#include "warehouse/Revision.h"

#include "WarehouseFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrNavigator.h"
#include "goods/AskSection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ListControls.h"
#include "shell/RightsWindows.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"
#include "ui/base/csDbTreeView.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "warehouse/RevisionHeaderKart.h"
#include "warehouse/RevisionWrongCena.h"

#include "warehouse/RevisionLabel.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::ui;

namespace {

// Gives the register tests complete revision settings, the kinds and objects they refer to, and
// the rights to close and reopen. Single tests then take away or change one of these to see what
// the register does.
class RevisionRegisterTest : public WarehouseFixture {
protected:
    // These rows are added once for the whole suite, as adding them before each test would repeat
    // their Ids. The three kinds differ on purpose of the header card test: 21 has a default
    // object that the settings list, 22 has one they do not, and 23 belongs to another section
    // type.
    static void SetUpTestSuite() {
        WarehouseFixture::SetUpTestSuite();
        for (const char* sql : {
                 "UPDATE Setting SET MinDate = NULL",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (2, 'IZL', 'Излишки', 0, 0)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'NED', 'Недостача', 0, 0)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (4, 'ZZZ', 'Прочие', 0, 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, CorrOperDefault) "
                 "VALUES (21, 'Оприходование', '+', 0, 1, 3)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, CorrOperDefault) "
                 "VALUES (22, 'Списание', '-', 0, 1, 99)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (23, 'Другой склад', '+', 0, 5)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        WarehouseFixture::SetUp();
        exec("DELETE FROM Kart");
        exec("DELETE FROM ChangeCena_R");
        exec("DELETE FROM ChangeCena_H");
        exec("DELETE FROM LabelCena");
        exec("UPDATE Type_oper SET IdShopCena = 0 WHERE Id = 1");
        // Kind 23 is listed here although it does not fit section 10, so the card has something to
        // filter out. Objects 2 and 3 are allowed and 4 is not. DontLookCenaRev is set to no,
        // which keeps the price check on closing active.
        setting("РЕВИЗИЯ", "ID_MOVES_IN", skTableSet, "21,23");
        setting("РЕВИЗИЯ", "ID_MOVES_OUT", skTableSet, "22");
        setting("РЕВИЗИЯ", "ID_OPER_IN", skTableSet, "2,3");
        setting("РЕВИЗИЯ", "ID_OPER_OUT", skTableSet, "2,3");
        setting("РЕВИЗИЯ", "DontLookCenaRev", skBool, "Нет");
        user.Rights.SetText("3=,306,\r\n306=,1,2,3,5,6,\r\n");
        RegisterModuleSectionOpeners();
    }
    // A register of section 10 with its rights as given.
    TfrmRevision* open(std::function<bool(int, int)> Rights = nullptr) {
        TAskSectionChoice c;
        c.IdTypeOper = 1;
        c.IdSection = 10;
        TfrmRevision* w = OpenRevisionRegister(*shop, 306, 0, c);
        if (Rights) {
            // The register has already opened with the user's own rights by now. SetSection is
            // called again after the replacement, so that the buttons and menu items are set by
            // the new ones.
            w->Rights = Rights;
            w->SetSection(1, 10);
        }
        return w;
    }
    // Makes an open partial revision with the kinds and objects for surplus and shortage filled
    // in, so that a closing test need not go through the header card.
    static void draftWithKinds(int id) {
        revision(id, 10, "15.01.2024", 0, 1);
        exec("UPDATE Revision SET IdMovesIn = 21, IdMovesOut = 22, IdTypeOperIn = 2, IdTypeOperOut = 3, NPrice = 0 "
             "WHERE Id = :Id",
             {{"Id", qx::db::Value(id)}});
    }
};

TEST_F(RevisionRegisterTest, ClosingIsRefusedWhileAnItemIsCountedTwiceInOnePlace) {
    revision(1, 10, "15.01.2024", 0);
    struct Row {
        int id, label, part, stellage, cell;
    };
    // Rows 1 and 2 have the same item, part, rack and cell, so they are the one duplicate. Rows 3
    // and 4 share an item but have no place at all and are not reported. Rows 5 and 6 differ in
    // the cell, 2 against 3, which makes them two places.
    for (Row r : {Row{1, 1, 1, 1, 1}, Row{2, 1, 1, 1, 1}, Row{3, 2, 0, 0, 0}, Row{4, 2, 0, 0, 0}, Row{5, 3, 1, 1, 2},
                  Row{6, 3, 1, 1, 3}}) {
        row(r.id, 1, r.label, 1, 1);
        exec("UPDATE Revision_R SET IdPartSection = :P, IdStellage = :S, IdCell = :C WHERE Id = :Id",
             {{"P", qx::db::Value(r.part)}, {"S", qx::db::Value(r.stellage)}, {"C", qx::db::Value(r.cell)},
              {"Id", qx::db::Value(r.id)}});
    }
    const std::vector<std::string> lines = RevisionDuplicatePlaces(*shop, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Объедините эти строки в одну");
    EXPECT_EQ(lines[2], "#A1#Чай##2#");
    // The function above was called directly. For the closing by command the revision is also
    // marked as kept by cell and given its kinds and objects, so that the duplicates are what
    // stops it.
    exec("UPDATE Revision SET IsKartByCell = 1, IdMovesIn = 21, IdMovesOut = 22, IdTypeOperIn = 2, IdTypeOperOut = 3 "
         "WHERE Id = 1");
    TfrmRevision* w = open();
    std::vector<std::string> shown;
    w->ShowErrors = [&](const std::vector<std::string>& Lines, const std::string& Caption) {
        shown = Lines;
        EXPECT_EQ(Caption, "Обнаружены ошибки");
    };
    w->itemStatusClick();
    EXPECT_EQ(shown, lines);
    EXPECT_EQ(count("SELECT Status FROM Revision WHERE Id = 1"), 0);
}

TEST_F(RevisionRegisterTest, TheHeaderCardOffersTheSectionsKindsAndTheirDefaultObjects) {
    TfrmRevision* w = open();
    bool shown = false;
    app().responder().whenShown("frmRevisionHeaderKart").action([&](Form& f) {
        shown = true;
        auto& card = dynamic_cast<TfrmRevisionHeaderKart&>(f);
        EXPECT_EQ(card.caption(), "Ввод новой ревизионной ведомости");
        // Kind 23 belongs to another object of accounting.
        EXPECT_EQ(card.cbMovesIn->items(), (std::vector<std::string>{"Оприходование"}));
        // The surplus kind's default object is listed; the shortage kind's is not.
        EXPECT_EQ(TfrmRevisionHeaderKart::PickedId(*card.cbOperIn, card.Lists.OperIn), 3);
        // Both defaults come from the kinds. Kind 21 names object 3, which the settings allow, so
        // the surplus side starts with it. Kind 22 names 99, which they do not, so the shortage
        // side falls back to object 2.
        EXPECT_EQ(TfrmRevisionHeaderKart::PickedId(*card.cbOperOut, card.Lists.OperOut), 2);
        // Position 1 is the partial kind, stored as ISPARTIAL = 1 below. The number is left empty
        // here, and a new revision is given one when it is saved.
        EXPECT_EQ(card.cbKind->itemIndex(), 1);
        EXPECT_EQ(card.edtNDoc->text(), "");
        card.BtnOk1->click();
    });
    w->navBtnInsert();
    ASSERT_TRUE(shown);
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT * FROM Revision");
    ASSERT_EQ(r.Rows.size(), 1u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(r.Field(0, "ISPARTIAL").asInt64(), 1);
    EXPECT_EQ(r.Field(0, "IDSECTION").asInt64(), 10);
    EXPECT_EQ(r.Field(0, "IDMOVESIN").asInt64(), 21);
    EXPECT_EQ(r.Field(0, "IDTYPEOPERIN").asInt64(), 3);
    EXPECT_EQ(r.Field(0, "IDTYPEOPEROUT").asInt64(), 2);
    EXPECT_NE(Trim(r.Field(0, "NDOC").asString()), "");
    EXPECT_EQ(r.Field(0, "PRIM").asString(), " ");
    // An edited revision keeps an empty number.
    exec("UPDATE Revision SET NDoc = ''");
    // The number was emptied directly in the table, so the list is read again before the card
    // takes its values from the current row.
    w->RefreshList();
    app().responder().whenShown("frmRevisionHeaderKart").action([](Form& f) {
        auto& card = dynamic_cast<TfrmRevisionHeaderKart&>(f);
        EXPECT_EQ(card.caption(), "Редактирование ревизионной ведомости");
        card.BtnOk1->click();
    });
    w->itemEditHeaderClick();
    EXPECT_EQ(Trim(value("SELECT NDoc FROM Revision").asString()), "");
}

// A group priced by its price list closes without the price check, and the
// register logs the closing and the reopening once more.
TEST_F(RevisionRegisterTest, AGroupPricedByItsPriceListLogsClosingAndReopeningInTheRegisterToo) {
    // Remembers whether group 1 existed and what its KindCena was. The end of the test deletes the
    // row if it was not there before, and otherwise writes the old value back.
    const TSelectedRows before = SelectRows(MainConnectionName, "SELECT Id, KindCena FROM Shops WHERE Id = 1");
    exec("UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 1) MATCHING (Id)");
    exec("UPDATE Type_oper SET IdShopCena = 1 WHERE Id = 1");
    exec("DELETE FROM DocAction");
    draftWithKinds(1);
    user.WriteAction = true;
    TfrmRevision* w = open();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    w->setActiveControl(w->grd);
    // Ctrl+Enter runs the status command, which closes an open revision and reopens a closed one,
    // so the same key is pressed twice. DocAction was emptied above, which makes the counts of 2
    // for each direction exact.
    w->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(count("SELECT Status FROM Revision WHERE Id = 1"), 1) << (boxes.empty() ? "" : boxes.back());
    w->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(count("SELECT Status FROM Revision WHERE Id = 1"), 0) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 1 AND IdAction = 5 AND "
                    "Prim = 'Закрытие ревизионной ведомости'"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 1 AND IdAction = 6 AND "
                    "Prim = 'Открытие ревизионной ведомости'"),
              2);
    if (before.Rows.empty())
        exec("DELETE FROM Shops WHERE Id = 1");
    else
        exec("UPDATE Shops SET KindCena = :K WHERE Id = 1", {{"K", before.Rows[0][1]}});
}

TEST_F(RevisionRegisterTest, ANewRevisionOfAGroupPricedByColumnsIsCountedAtItsBaseColumn) {
    const TSelectedRows before = SelectRows(MainConnectionName, "SELECT Id, KindCena FROM Shops WHERE Id = 1");
    exec("UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 1) MATCHING (Id)");
    exec("UPDATE Type_oper SET IdShopCena = 1 WHERE Id = 1");
    setting("ПРАЙС", "NPrice", skInteger, "3");
    setting("ПРАЙС", "NPriceBasic", skChoice, "2");
    TfrmRevision* w = open();
    // Starts at -1, which is not a valid choice, so the check also fails if the card never
    // appears. The basic column 2 from the settings must be both offered by the card and stored
    // with the revision.
    int offered = -1;
    app().responder().whenShown("frmRevisionHeaderKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmRevisionHeaderKart&>(f);
        offered = card.cbPrice->itemIndex();
        card.BtnOk1->click();
    });
    w->navBtnInsert();
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(count("SELECT NPrice FROM Revision"), 2) << (boxes.empty() ? "" : boxes.back());
    if (before.Rows.empty())
        exec("DELETE FROM Shops WHERE Id = 1");
    else
        exec("UPDATE Shops SET KindCena = :K WHERE Id = 1", {{"K", before.Rows[0][1]}});
}

TEST_F(RevisionRegisterTest, TheRightsDecideWhatTheRegisterOffers) {
    struct Case {
        std::set<int> rights;
        bool printRights;
        bool status, printLocked, closes, reopens;
    };
    // Right 5 closes and right 6 reopens, and either of them is enough to enable the status item.
    // Print is locked only in the fourth case, where UseRightsOnPrint is on and right 24 is
    // absent; the fifth adds 24 and print is free again.
    const Case cases[] = {
        {{5}, false, true, false, true, false},
        {{6}, false, true, false, false, true},
        {{1, 2, 3}, false, false, false, false, false},
        {{5, 6}, true, true, true, true, true},
        {{5, 6, 24}, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        // SetUp is run by hand for each case, because a case leaves its revision closed or
        // reopened and the next one builds revision 1 again.
        SetUp();
        draftWithKinds(1);
        row(1, 1, 1, 10, 1);
        shop->UseRightsOnPrint = c.printRights;
        TfrmRevision* w = open([&](int, int Right) { return c.rights.count(Right) > 0; });
        EXPECT_EQ(w->itemStatus->enabled(), c.status);
        EXPECT_EQ(w->nav->Buttons(nbPrint1)->Locked(), c.printLocked);
        // The handler is called directly and not through the menu item, so a disabled item does
        // not stand in the way: with rights 1, 2 and 3 the handler itself must refuse and leave
        // the status at 0.
        w->itemStatusClick();
        EXPECT_EQ(count("SELECT Status FROM Revision WHERE Id = 1"), c.closes ? 1 : 0);
        if (c.closes) {
            exec("UPDATE Revision SET Status = 1 WHERE Id = 1");
            w->RefreshList();
            w->itemStatusClick();
            EXPECT_EQ(count("SELECT Status FROM Revision WHERE Id = 1"), c.reopens ? 0 : 1);
        }
        w->close();
        app().reset();
    }
}

TEST_F(RevisionRegisterTest, TheAccountingPriceIsTheEarliestLaterRevaluationsElseTheCurrentOne) {
    exec("UPDATE Type_oper SET IdShopCena = 1 WHERE Id = 1");
    draftWithKinds(1);
    row(1, 1, 1, 2, 10);   // Cena_R 12, a later revaluation from 11
    row(2, 1, 2, 3, 20);   // Cena_R 25, none later
    row(3, 1, 3, 1, 30);   // Cena_R 30: no difference
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (1, 1, 12)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (2, 1, 25)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (3, 1, 30)");
    // The revision is dated 15.01.2024. For item 1 the revaluation of 10.01 is too early, and of
    // the later ones that of 20.01 comes first, so its old price of 11 applies and not the current
    // 12. For item 2 the only later revaluation belongs to group 2, so the current 25 stands. Item
    // 3 was counted at its current 30 and is not reported.
    exec("INSERT INTO ChangeCena_H (Id, DateDoc, IdShop, Status) VALUES (1, '10.01.2024', 1, 1)");
    exec("INSERT INTO ChangeCena_H (Id, DateDoc, IdShop, Status) VALUES (2, '20.01.2024', 1, 1)");
    exec("INSERT INTO ChangeCena_H (Id, DateDoc, IdShop, Status) VALUES (3, '25.01.2024', 1, 1)");
    exec("INSERT INTO ChangeCena_H (Id, DateDoc, IdShop, Status) VALUES (4, '18.01.2024', 2, 1)");
    exec("INSERT INTO ChangeCena_R (Id, IdDoc, IdLabel, Cena_Was, Cena_Now) VALUES (1, 1, 1, 5, 11)");
    exec("INSERT INTO ChangeCena_R (Id, IdDoc, IdLabel, Cena_Was, Cena_Now) VALUES (2, 2, 1, 11, 13)");
    exec("INSERT INTO ChangeCena_R (Id, IdDoc, IdLabel, Cena_Was, Cena_Now) VALUES (3, 3, 1, 13, 12)");
    exec("INSERT INTO ChangeCena_R (Id, IdDoc, IdLabel, Cena_Was, Cena_Now) VALUES (4, 4, 2, 7, 8)");
    TShopRevision rev(*shop);
    rev.ReadSettings();
    const std::vector<TWrongCena> wrong = rev.FindWrongPrices(1);
    ASSERT_EQ(wrong.size(), 2u);
    EXPECT_EQ(wrong[0].IdRow, 1);
    EXPECT_DOUBLE_EQ(wrong[0].CenaUchet, 11);
    EXPECT_DOUBLE_EQ(wrong[0].CenaRev, 10);
    EXPECT_EQ(wrong[1].IdRow, 2);
    EXPECT_DOUBLE_EQ(wrong[1].CenaUchet, 25);
    // A difference stops closing, also when it is corrected.
    for (ModalResult answer : {mr::Cancel, mr::Ok}) {
        // Cancel comes first and changes nothing, so the second pass still finds both rows; Ok
        // then corrects them. Both return false, which means that closing has to be started again
        // after a correction. Only the next call, with no differences left, returns true.
        app().responder().whenShown("frmRevisionWrongCena").action([](Form& f) {
            auto& w = dynamic_cast<TfrmRevisionWrongCena&>(f);
            EXPECT_EQ(w.Rows.recordCount(), 2);
            EXPECT_EQ(w.BtnOk1->caption(), "Исправить");
        }).result(answer);
        EXPECT_FALSE(rev.CheckWrongPrices(1));
    }
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT CenaReal, SummaReal, CenaTek FROM Revision_R WHERE Id = 1");
    // Row 1 has a count of 2, so the corrected price of 11 brings the sum to 22, while CenaTek
    // reads 10, the price it was counted at.
    EXPECT_DOUBLE_EQ(r.Rows[0][0].asDouble(), 11);
    EXPECT_DOUBLE_EQ(r.Rows[0][1].asDouble(), 22);
    EXPECT_DOUBLE_EQ(r.Rows[0][2].asDouble(), 10);
    EXPECT_TRUE(rev.CheckWrongPrices(1));
    setting("РЕВИЗИЯ", "DontLookCenaRev", skBool, "Да");
    // A price of 1 differs from all three accounting prices, so the check can pass only because
    // the setting turns it off. ReadSettings is needed first, since rev works with the values it
    // read earlier.
    exec("UPDATE Revision_R SET CenaReal = 1");
    rev.ReadSettings();
    EXPECT_TRUE(rev.CheckWrongPrices(1));
}

// While the differences are shown, another workstation scans three more
// into the row, or closes the revision: the correction values the row's
// count as it is then, and a closed revision is left as it was.
TEST_F(RevisionRegisterTest, ThePriceCorrectionValuesTheCountStoredWhenItWrites) {
    exec("UPDATE Type_oper SET IdShopCena = 1 WHERE Id = 1");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (1, 1, 12)");
    const struct {
        const char* there;
        double cena, summa;
        const char* box;
    } cases[] = {{"UPDATE Revision_R SET InputKol = InputKol + 3, KolReal = KolReal + 3 WHERE Id = 1", 12, 60, ""},
                 {"UPDATE Revision SET Status = 1 WHERE Id = 1", 10, 20, "Ревизия закрыта на другой рабочей станции"}};
    for (const auto& c : cases) {
        exec("DELETE FROM Revision_R");
        exec("DELETE FROM Revision");
        draftWithKinds(1);
        row(1, 1, 1, 2, 10);
        SecondWorkstation other(*conn);
        TShopRevision rev(*shop);
        rev.ReadSettings();
        // Stands in for the window and plays both sides: the other workstation commits its change
        // while the differences are on screen, then the user agrees to correct by returning true.
        // The change thus falls between finding the prices and writing them.
        rev.ShowWrongPrices = [&](const std::vector<TWrongCena>& Rows) {
            EXPECT_EQ(Rows.size(), 1u);
            other.connection.StartGlobalTransaction();
            TcsViewQuery q;
            q.SetSQLConnection(&other.connection);
            // Setting Status to itself changes no value but makes the transaction hold the header
            // row until it commits. The header is taken before the row is touched, and both
            // changes become visible together.
            q.SetSQL("UPDATE Revision SET Status = Status WHERE Id = 1");
            q.ExecSQL();
            q.SetSQL(c.there);
            q.ExecSQL();
            other.connection.CommitGlobalTransaction();
            return true;
        };
        boxes.clear();
        // In the first case the stored count is 2 + 3 = 5 by the time of writing, so the sum is 5
        // * 12 = 60 and not 24. In the second the price of 10 and the sum of 20 must stay, with a
        // message.
        EXPECT_FALSE(rev.CheckWrongPrices(1));
        EXPECT_EQ(boxes.empty() ? "" : boxes.back(), c.box);
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT CenaReal, SummaReal FROM Revision_R WHERE Id = 1");
        EXPECT_DOUBLE_EQ(r.Rows.at(0)[0].asDouble(), c.cena) << c.there;
        EXPECT_DOUBLE_EQ(r.Rows.at(0)[1].asDouble(), c.summa) << c.there;
    }
}

TEST_F(RevisionRegisterTest, ARevisionIsEnteredClosedAndReopenedFromTheMenu) {
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 1, 10, 4, 4)");
    // The section dialog is modal, so its answers are queued before the menu command runs. Tab
    // leaves the code field, so that the typed 10 is taken as the section before OK is clicked.
    app().responder()
        .whenShown("frmAskSection")
        .action([](Form& f) { f.setActiveControl(f.findControl("CodeEdit")); })
        .type("10")
        .key(vk::Tab)
        .action([](Form& f) { dynamic_cast<TfrmAskSection&>(f).btnOk->click(); });
    // Follows the menu's own path: the item is resolved to the name of an opener, and the opener
    // registered under that name in SetUp is then run.
    const TSectionTarget t = ResolveSection(306, "Ревизии", "itemRevision", TSectionModules{}, TSectionLookups{});
    ASSERT_EQ(t.Opener, "itemRevisionClick");
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmRevision* w = nullptr;
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmRevision*>(f)) w = r;
    ASSERT_TRUE(w) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(w->name(), "frmRevision");
    EXPECT_EQ(w->caption(), "Ревизии Склад Склад А");
    app().responder().whenShown("frmRevisionHeaderKart").action([](Form& f) {
        auto& card = dynamic_cast<TfrmRevisionHeaderKart&>(f);
        card.cbKind->setItemIndex(0);
        card.BtnOk1->click();
    });
    w->nav->Buttons(nbInsert1)->click();
    ASSERT_EQ(w->qRevision.recordCount(), 1);
    const int id = w->CurrentId();
    // Nothing was counted: a full revision writes the stock of item 1 off.
    w->setActiveControl(w->grd);
    w->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(count("SELECT Status FROM Revision WHERE Id = :Id", {{"Id", qx::db::Value(id)}}), 1)
        << (boxes.empty() ? "" : boxes.back());
    // The 4 of item 1 in stock against no count leaves a shortage, so one write-off document is
    // made with the revision as its parent. Reopening must delete it, as the count of 0 further
    // down shows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = :Id AND Type1 = 2 AND Status = 3",
                    {{"Id", qx::db::Value(id)}}),
              1);
    EXPECT_EQ(w->qRevision["STATUS"].text(), "Закрыт");
    w->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(count("SELECT Status FROM Revision WHERE Id = :Id", {{"Id", qx::db::Value(id)}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = :Id", {{"Id", qx::db::Value(id)}}), 0);
}

// The register comes back where the user left it, by the window's name.
TEST_F(RevisionRegisterTest, TheRegisterOpensAtThePlaceStoredUnderItsName) {
    struct Profile : TLayoutUser {
        std::string Folder;
        int LayoutUserId() const override { return 1; }
        std::string LayoutProfilePath() const override { return Folder; }
    } profile;
    qx::test::TempDir dir;
    profile.Folder = dir.path().string();
    // The four numbers stand for left, top, height and width, in that order: 500 and 800 come back
    // as a height of 500 and a width of 800. The unnamed stream is destroyed at the end of the
    // statement, so the file is written before the window reads it.
    std::ofstream(dir.path() / "User_1.prf") << "[FORMS]\r\nfrmRevision=211;107;500;800;wsNormal;\r\n";
    // The default layout user is a global pointer, aimed here at a local object. It has to be put
    // back before the test returns, so the checks use EXPECT and an if instead of ASSERT, which
    // would leave early.
    TLayoutUser* const kept = FormLayoutDefaultUser;
    FormLayoutDefaultUser = &profile;
    app().setScreen({1920, 1080, 96});
    app().responder()
        .whenShown("frmAskSection")
        .action([](Form& f) { f.setActiveControl(f.findControl("CodeEdit")); })
        .type("10")
        .key(vk::Tab)
        .action([](Form& f) { dynamic_cast<TfrmAskSection&>(f).btnOk->click(); });
    const TSectionTarget t = ResolveSection(306, "Ревизии", "itemRevision", TSectionModules{}, TSectionLookups{});
    EXPECT_TRUE(RunSectionOpener(t.Request));
    TfrmRevision* w = nullptr;
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmRevision*>(f)) w = r;
    EXPECT_TRUE(w) << (boxes.empty() ? "" : boxes.back());
    if (w) {
        EXPECT_EQ((std::vector<int>{w->left(), w->top(), w->width(), w->height()}),
                  (std::vector<int>{211, 107, 800, 500}));
        // The window goes while its profile is still there.
        w->free();
    }
    FormLayoutDefaultUser = kept;
}

// The server drops the workstation's connection: the refresh restores it and
// reads the list again.
TEST_F(RevisionRegisterTest, TheRefreshReadsTheListAgainAfterTheConnectionIsRestored) {
    draftWithKinds(1);
    draftWithKinds(2);
    TfrmRevision* w = open();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    // The number of the current connection is kept for two uses: the second workstation ends
    // exactly this one, and at the end a different number proves that a new connection was made.
    const int64_t attachment = count("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    {
        SecondWorkstation other(*conn);
        TcsViewQuery cut;
        cut.SetSQLConnection(&other.connection);
        // Deleting a row of MON$ATTACHMENTS makes Firebird end that connection. The block closes
        // the second workstation before the refresh, which then has to recover alone, without a
        // message, and return to row 1.
        cut.SetSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :Id");
        cut.ParamByName("Id") = attachment;
        cut.ExecSQL();
    }
    boxes.clear();
    w->nav->Buttons(nbRefresh1)->click();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(w->qRevision.active());
    EXPECT_EQ(w->qRevision.recordCount(), 2);
    EXPECT_EQ(w->CurrentId(), 1);
    EXPECT_NE(count("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), attachment);
}

// Without the lists of kinds the register does not open, and the warning
// says where the lists are set and which are missing.
TEST_F(RevisionRegisterTest, AnUnsetRevisionNamesTheSettingsItLacks) {
    // Two of the four lists are emptied, and the warning must name these two and no others. The
    // opener still returns true, as the command was handled although no register opened.
    setting("РЕВИЗИЯ", "ID_MOVES_OUT", skTableSet, "");
    setting("РЕВИЗИЯ", "ID_OPER_IN", skTableSet, "");
    boxes.clear();
    const TSectionTarget t = ResolveSection(306, "Ревизии", "itemRevision", TSectionModules{}, TSectionLookups{});
    ASSERT_TRUE(RunSectionOpener(t.Request));
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmRevision*>(f), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Настройте параметры ввода ревизии\n\nВ \"Настройка\" > \"Общие параметры системы\", раздел "
                         "\"РЕВИЗИЯ\", не заданы:\n<Виды движения документов списания ТМЦ>\n<Объекты учета документов "
                         "оприходования ТМЦ>"});
}

// "Назначить группы ревизиям" of a selective revision lists the categories
// its section allows, and the ones ticked become the revision's groups.
// A revision closed on another workstation while its header card or its
// groups were being edited here keeps the header it was closed with: its
// documents were made from its kinds and its groups.
TEST_F(RevisionRegisterTest, AHeaderEditedWhileTheRevisionIsClosedElsewhereIsNotWritten) {
    InstallRightsWindows();
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (501, 'Напитки', 0)");
    exec("UPDATE CommonSpr SET LabelCategories = ',501,' WHERE Id = 10");
    revision(41, 10, "15.01.2024", 0, 1);
    exec("UPDATE Revision SET NDoc = 'Р-1', LabelGrups = NULL WHERE Id = 41");
    TfrmRevision* w = open();
    ASSERT_EQ(w->CurrentId(), 41);
    // The revision is closed while the card is open, after the list and the card have read it as
    // open. Only a look at the stored status on saving can notice that. boxes is emptied just
    // before OK, so the single message comes from the click.
    app().responder().whenShown("frmRevisionHeaderKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmRevisionHeaderKart&>(f);
        card.edtNDoc->setText("Р-2");
        exec("UPDATE Revision SET Status = 1 WHERE Id = 41");
        boxes.clear();
        card.BtnOk1->click();
    });
    w->itemEditHeaderClick();
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kRevisionClosedElsewhere)});
    EXPECT_EQ(Trim(value("SELECT NDoc FROM Revision WHERE Id = 41").asString()), "Р-1");
    // Opened again directly in the table, so that the second half, with the groups, starts from
    // the same state as the first.
    exec("UPDATE Revision SET Status = 0 WHERE Id = 41");
    w->RefreshList();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(41)));
    app().responder().whenShown("TfrmSetUser").action([&](Form& f) {
        auto& list = dynamic_cast<TfrmSetUser&>(f);
        TcsDbTreeView* t = list.csDbTreeView1;
        // All categories are ticked, so there is something to save, and LabelGrups staying null
        // shows that the write was refused.
        for (int i = 0; i < t->ItemCount(); ++i) t->SetItemChecked(i, true);
        exec("UPDATE Revision SET Status = 1 WHERE Id = 41");
        boxes.clear();
        list.BtnOk1->click();
    });
    w->itemGroups->click();
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kRevisionClosedElsewhere)});
    EXPECT_TRUE(value("SELECT LabelGrups FROM Revision WHERE Id = 41").isNull());
    exec("UPDATE CommonSpr SET LabelCategories = NULL WHERE Id = 10");
    exec("DELETE FROM Revision WHERE Id = 41");
    exec("DELETE FROM LabelCategory WHERE Id = 501");
}

TEST_F(RevisionRegisterTest, TheGroupsOfASelectiveRevisionArePickedFromTheSectionsCategories) {
    InstallRightsWindows();
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (501, 'Напитки', 0)");
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (502, 'Хлеб', 0)");
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (503, 'Посуда', 0)");
    // The section allows 501 and 502 but not 503, so the tree must offer two of the three
    // categories. Only 502 is ticked, and the revision must store just that one.
    exec("UPDATE CommonSpr SET LabelCategories = ',501,502,' WHERE Id = 10");
    revision(41, 10, "15.01.2024", 0, 1);
    TfrmRevision* w = open();
    ASSERT_EQ(w->CurrentId(), 41);
    std::vector<std::string> offered;
    app().responder().whenShown("TfrmSetUser").action([&](Form& f) {
        auto& list = dynamic_cast<TfrmSetUser&>(f);
        EXPECT_EQ(list.caption(), "Перечень категорий ТМЦ");
        TcsDbTreeView* t = list.csDbTreeView1;
        for (int i = 0; i < t->ItemCount(); ++i) {
            offered.push_back(t->ItemNode(i)->text());
            if (t->ItemKey(i) == "502") t->SetItemChecked(i, true);
        }
        list.BtnOk1->click();
    });
    w->itemGroups->click();
    EXPECT_EQ(offered, (std::vector<std::string>{"Напитки", "Хлеб"})) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(IdList::Parse(SelectOneValue(MainConnectionName, "SELECT LabelGrups FROM Revision WHERE Id = 41")
                                .asString())
                  .Joined(),
              "502");
    exec("UPDATE CommonSpr SET LabelCategories = NULL WHERE Id = 10");
    exec("DELETE FROM Revision WHERE Id = 41");
    exec("DELETE FROM LabelCategory WHERE Id IN (501, 502, 503)");
}

} // namespace
