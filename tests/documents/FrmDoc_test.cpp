// The document form with the working copy of an edited draft: its row
// commands (quantity, deletion, a discount of the discount list) change the
// local rows, a cash-desk kind registers every change on the fiscal
// register first, and OK saves header and rows together.

#include "documents/forms/FrmDoc.h"
#include "documents/DocumentSettings.h"
#include "platform/ui/ListControls.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/DocRepairLocal.h"

#include "DocumentsFixture.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "documents/DocCashRows.h"
#include "documents/DocTerminalRows.h"
#include "documents/ShopDocSave.h"
#include "documents/SprEditWindow.h"
#include "documents/csDocument.h"
#include "documents/forms/DocRowKart.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/DocSaveRules.h"
#include "goods/ShopLabelPanelCode.h"
#include "documents/forms/DocSkidka.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/DBToolBar.h"
#include "equipment/ShopKKM.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/base/WaitMessage.h"
#include "costing/ModelCalc.h"
#include "platform/ui/ButtonControls.h"
#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "stock/KartByCellForm.h"
#include "ui/grids/csPanelFewCode.h"
#include "support/TempDir.h"
#include "users/User.h"
#include "users/UserPassword.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using namespace qx::ui;

namespace {

// Opens drafts through OpenDoc with a scripted responder in the user's place, then compares the
// form's rows, the database and the simulated register's tape. The suite set-up seeds goods,
// sections and movement kinds once; the set-up of a test empties the documents and builds a new
// register. A responder must be scripted before the window it answers is opened, because its
// action runs while that call is still in progress; what the action captures is compared after
// OpenDoc returns. Seeded kinds, goods and settings outlive a test, so a change to them reaches
// the next one unless it is put back.
class FrmDocTest : public DocumentsFixture {
protected:
    // Hides the base's static function of the same name, so the base has to be called by hand
    // first. The statements then run once for the whole suite, which is why the tests refer to
    // goods 100 and 101, sections 10 and 30 and kinds 3 to 6 without creating them.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The order of the statements matters: groups and sections come before the goods and
        // prices, and the two ALTER TABLE lines must stand before the UPDATE lines and kind 5 that
        // rely on the new columns. The prices to remember when tracing a test: goods 100 (code A1)
        // cost 10 and stand at 40 and 50 in the price list; goods 101 (code B2) cost 20 and stand
        // at 70 and 80.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, 'A1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, 'B2', 'Щетка', 0)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (100, 1, 10)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (101, 1, 20)",
            // A sale at the cash desk and a plain issue.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, IsKKM, "
            "KindChekKKM) VALUES (3, 'Продажа', '-', 0, 1, 7, 1, 1, 2, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop) "
            "VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1)",
            // A sale at the prices of the second price-list column, with
            // discounts typed by hand, and one at the accounting price.
            "ALTER TABLE LabelCena ADD CenaPrice1 NUMERIC(15,4)",
            "ALTER TABLE LabelCena ADD CenaPrice2 NUMERIC(15,4)",
            "UPDATE LabelCena SET CenaPrice1 = 40, CenaPrice2 = 50 WHERE IdLabel = 100",
            "UPDATE LabelCena SET CenaPrice1 = 70, CenaPrice2 = 80 WHERE IdLabel = 101",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
            "TypeCena1, NPriceCena1, CenaRound) VALUES (5, 'Отпуск по прайсу', '-', 0, 1, 7, 1, 1, 1, 3, 2, 2)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, CenaRound) "
            "VALUES (6, 'Продажа со скидкой', '-', 0, 1, 7, 1, 1, 2)",
        };
        // ASSERT leaves at the first refused statement and prints its text, so one wrong line of
        // the seed doesn't turn into dozens of puzzling failures later.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Points the program's globals at this test's shop, local database and register. What is
    // global here (MainShop, the DBTEMP registration, the document register, the responder) is
    // undone in TearDown, so a new global set here needs its counterpart there.
    void SetUp() override {
        DocumentsFixture::SetUp();
        // Remembered before MainShop is replaced; TearDown puts it back.
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        // Matches the two price columns that the suite set-up adds to LabelCena. The automatic
        // discount below its first step is expected at the last column, which is column 2 because
        // of this number.
        shop->NPrice = 2;
        // The working copies of documents live in this local database, in a directory that belongs
        // to the test alone, so a table left by one test isn't found by the next one's restore
        // dialog. The registration takes a plain pointer: ownership stays with the fixture.
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        shop->UseKKM = true;
        shop->ShopKKM = &shop->Service<TShop_KKM>();
        // The workstation's register: kind 3 on the ATOL driver's simulator.
        qx::devices::RegisterFiscalDriverSimulators();
        // Comes before the register gets its kind, because the cast further down expects the
        // driver behind that kind to be the simulator.
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
        cash = std::make_shared<TcsCash>();
        cash->CasherPassword = "1";
        cash->SetKind(3);
        cash->SetPresent(true);
        // A borrowed pointer into the register's driver, valid as long as the cash object keeps
        // that driver. Were the driver of another class the cast would give null and the tests
        // that script the register would crash on it.
        reg = dynamic_cast<qx::devices::AtolDriverSimulator*>(cash->Driver.get());
        shop->ShopKKM->Cash = cash;
        InstallShopKKMRegister();
        // These two states hang on the shop and not on the form. They are emptied so that a row
        // registered in an earlier test isn't taken for one already on the receipt of this one;
        // document and row ids such as 7 and 71 repeat across tests.
        DocSaveState(*shop).RegisteredCashRows.clear();
        DocCashState(*shop) = TDocCashState{};
        // The stock and its reservations too: the red stock check of a
        // test reads what an earlier one left there.
        for (const char* sql : {"DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM CashAction", "DELETE FROM EditedRecord",
                                "DELETE FROM Kart", "DELETE FROM TempKart"})
            exec(sql);
        // Restarts the DOC generator at a fixed number, so that ids drawn from it don't depend on
        // how many tests ran before.
        exec("SET GENERATOR DOC TO 1000");
    }
    // Undoes SetUp in an order that matters: windows still scripted are dropped first, then the
    // register and the local database are unhooked from the globals, and the base is torn down
    // last.
    void TearDown() override {
        // Without this a window scripted but not opened, for example after a failed ASSERT, would
        // answer the same window in the next test.
        app().responder().clear();
        SetDocCashRegister(nullptr);
        // The registration holds a plain pointer to the local database, so it is withdrawn before
        // the object is destroyed.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // A draft of the kind with rows (goods item, quantity, price).
    void draft(int IdDoc, int IdMoves, std::vector<std::array<double, 3>> Rows) {
        // The header is stored with a sum and a row count of 0 whatever the rows are. A right
        // total in Main after OK therefore comes from the save, and a count still at 0 shows that
        // the save was taken back. The date 01.03.2024 is what the currency rates and the payment
        // links are compared with.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, :M, 0, 0, 0)",
             {{"Id", qx::db::Value(IdDoc)}, {"M", qx::db::Value(IdMoves)}});
        // Row ids are the document id times ten plus the row's place: document 7 gets 71, 72, 73.
        // Tests use these ids directly in DeletedRowIds and in their UPDATE lines. Beyond nine
        // rows the ids run into the range of the next document, so a long draft must be alone in
        // the table.
        int n = 0;
        // The loop has no braces: its body is the one exec, and the counter grows inside the
        // parameter list. The sum is derived from the input, so {100, 2, 10} is stored with
        // quantity 2, typed quantity 2, price 10 and sum 20.
        for (const auto& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa) VALUES (:Id, :IdDoc, :L, :K, :K, :C, "
                 ":S)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(int(r[0]))},
                  {"K", qx::db::Value(r[1])},
                  {"C", qx::db::Value(r[2])},
                  {"S", qx::db::Value(r[1] * r[2])}});
    }
    // Rows of the form as "code:kol:cena" in row order.
    static std::string shown(TfrmDoc& f) {
        // Reads the form's own table and not a copy, so a row hidden by the fragment filter is
        // missing from the result and the form's cursor is moved by the call.
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string s;
        for (t.first(); !t.eof(); t.next())
            s += (s.empty() ? "" : " ") + Trim(t["Code"].asString()) + ":" + qx::db::formatNumber("0.##", t["kol"].asFloat()) +
                 ":" + qx::db::formatNumber("0.##", t["cena"].asFloat());
        // The cursor is left on the first row. A command for the current row that follows a call
        // of shown therefore acts on the first row unless the test moves the cursor itself.
        t.first();
        return s;
    }
    // Stored rows of a document as "goods id:quantity:sum" in the order of their ids; note that
    // the last figure is the sum, while shown gives the price. {100, 3, 10} reads "100:3:30.00".
    // The quantity is cast to a whole number, so a fraction wouldn't be seen here, and a document
    // without rows gives an empty string instead of null.
    static std::string saved(int IdDoc) {
        return value("SELECT COALESCE(LIST(r, ' '), '') FROM (SELECT IdLabel || ':' || CAST(Kol AS NUMERIC(9,0)) || ':' || "
                     "CAST(Summa AS NUMERIC(9,2)) AS r FROM Doc WHERE IdDoc = :Id ORDER BY Id)",
                     {{"Id", qx::db::Value(IdDoc)}})
            .asString();
    }
    // Makes one string of the register's tape or of the message boxes, so a failed comparison
    // prints the whole sequence at once.
    static std::string joined(const std::vector<std::string>& Lines) {
        std::string s;
        for (const std::string& l : Lines) s += (s.empty() ? "" : " | ") + l;
        return s;
    }

    // MainShop as it was before the test; owned elsewhere.
    TShop* previousShop = nullptr;
    // Declared before the local database on purpose: members are destroyed in reverse order, so
    // the directory outlives the database that keeps its files there.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    // Shared with the shop's cash-desk service, which gets the same pointer in SetUp, so a test
    // sees the very register the form works with.
    std::shared_ptr<TcsCash> cash;
    // The simulator inside the register's driver, not owned. Tests script its answers, switch its
    // link off and read its tape through it.
    qx::devices::AtolDriverSimulator* reg = nullptr;
};

// Takes two rows of a cash-desk sale through raising, lowering, a refusal and a deletion. The
// draft's own quantities were never registered, so the first change of a row sells its whole new
// quantity (2 to 5 sells 5), and later changes send the difference (5 to 3 cancels 2).
TEST_F(FrmDocTest, RowChangesOfACashDocumentReachTheRegisterBeforeTheyStay) {
    draft(1, 3, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([this](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.Document, nullptr);
        EXPECT_EQ(shown(f), "A1:2:10 B2:1:20");
        EXPECT_TRUE(f.itemDelRow->enabled());
        // The first row goes from 2 to 5, then back to 3.
        EXPECT_TRUE(f.ChangeRowKol(5));
        // Lowering goes to the register as a cancellation of 2 x 10.00, which is one of the two
        // CashAction rows counted at the end; the deletion of the second row makes the other.
        EXPECT_TRUE(f.ChangeRowKol(3));
        // A line the register refuses leaves the row as it was.
        reg->scriptResults("Registration", {-3810});
        EXPECT_FALSE(f.ChangeRowKol(7));
        EXPECT_EQ(shown(f), "A1:3:10 B2:1:20");
        // 3 x 10 and 1 x 20. The refused 7 must not have reached the totals either, or 90 would
        // stand here.
        EXPECT_EQ(f.RowsTotal().toString(), "50");
        // The second row raised to 2, then deleted: its whole quantity is
        // cancelled.
        f.Document->LocalTable()->last();
        EXPECT_TRUE(f.ChangeRowKol(2));
        // The answer the fixture's message handler gives to the question asked before a row is
        // deleted.
        answer = 1;  // "Да"
        EXPECT_TRUE(f.itemDelRowClick());
        EXPECT_EQ(shown(f), "A1:3:10");
        EXPECT_TRUE(f.BtnOkClick());
    });
    // True because the form was left by a successful OK. The action above has run completely by
    // now, so the tape and the tables can be read.
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    // The saved receipt is closed on the register after the commit.
    EXPECT_EQ(joined(reg->Tape), "продажа Мыло 5*10.00 отд.0 | сторно Мыло 2*10.00 отд.0 | продажа Щетка 2*20.00 отд.0 | "
                                    "сторно Щетка 2*20.00 отд.0 | закрыт чек 1");
    // The cancellations are in the cash log; header and rows are saved together.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CashAction WHERE IdDoc = 1").asInt64(), 2);
    EXPECT_EQ(saved(1), "100:3:30.00");
    // The draft was stored with sum 0 and no rows counted, so both figures were written by this
    // save: one row left, 3 x 10.
    EXPECT_EQ(value("SELECT CAST(Summa AS NUMERIC(9,2)) || ';' || CountRow FROM Main WHERE Id = 1").asString(), "30.00;1");
    // The mark that the document is being edited has to go with the form, after a save as well as
    // after a cancel.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

// The register refusing the second of three marked rows stops the deletion
// there: the first stays deleted and listed, the other two stay.
TEST_F(FrmDocTest, DeletingMarkedRowsStopsWhereTheRegisterRefuses) {
    // The row ids are 11, 12 and 13. Two rows share goods 100 but differ in price, so the
    // remaining rows can be told apart.
    draft(1, 3, {{100, 2, 10}, {101, 1, 20}, {100, 1, 5}});
    app().responder().whenShown("frmDoc").action([this](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Every row raised by one: all three are on the receipt.
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // Starts again from the first row on every pass, so the loop doesn't rely on where
        // ChangeRowKol leaves the cursor. The quantities become 3, 2 and 2.
        for (int i = 0; i < 3; ++i) {
            t.first();
            t.moveBy(i);
            EXPECT_TRUE(f.ChangeRowKol(t["kol"].asFloat() + 1));
        }
        f.itemSelectAllClick();
        // Two answers for two cancellations: the first succeeds, the second is refused. The third
        // row must not be tried after that.
        reg->scriptResults("Storno", {0, -3810});
        answer = 1;  // "Да"
        // Returns the number of rows really deleted, so a stop halfway gives 1 and not 3.
        EXPECT_EQ(f.itemDeleteAllRowClick(), 1);
        EXPECT_EQ(shown(f), "B2:2:20 A1:2:5");
        // Rows to be removed from the database at saving are listed by their ids; 11 is the first
        // row of document 1. The refused row 12 must not be in the list, or the save would drop a
        // row still on the receipt.
        EXPECT_EQ(f.DeletedRowIds, std::vector<int>{11});
        f.itemDeselectAllClick();
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_EQ(saved(1), "101:2:40.00 100:2:10.00");
}

// Two things about the link to the register: opening a sale opens a receipt at once, and a link
// lost during a change leaves the row at its last registered quantity, with a message to the user.
TEST_F(FrmDocTest, TheCashDeskStartsItsReceiptAndALostLinkIsTold) {
    draft(7, 3, {{100, 2, 10}});
    std::vector<std::string> shownBoxes;
    // Collects the text of the boxes and still passes each request on to the default answer. The
    // local name hides the fixture's helper saved, so stored rows can't be read with it inside
    // this test.
    MessageHandler saved = SetMessageHandler([&](const MessageRequest& r) {
        shownBoxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    // Emptied just before the form opens, so what the action finds in the trace was sent by the
    // opening itself.
    reg->Trace.clear();
    app().responder().whenShown("frmDoc").action([this](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Enabled, a sale receipt opened, no closing type chosen yet.
        const std::vector<std::string> start(reg->Trace.begin(), reg->Trace.end());
        EXPECT_NE(std::find(start.begin(), start.end(), "DeviceEnabled=True"), start.end());
        EXPECT_NE(std::find(start.begin(), start.end(), "CheckType=1"), start.end());
        // The opening ends with this call: the receipt type has to be set before it, and nothing
        // is sent to the register after it.
        EXPECT_EQ(reg->Calls().back(), "OpenCheck");
        EXPECT_EQ(reg->current().CheckState, 1);
        EXPECT_TRUE(cash->Connected());
        EXPECT_TRUE(f.ChangeRowKol(3));
        // The link goes while the next line is registered.
        reg->Online = false;
        // The change is refused as a whole: the quantity stays at the 3 which the register has
        // printed.
        EXPECT_FALSE(f.ChangeRowKol(4));
        EXPECT_FALSE(cash->Connected());
        EXPECT_EQ(shown(f), "A1:3:10");
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 7, false));
    // The handler above refers to a local list, so it has to be replaced before that list goes out
    // of scope.
    SetMessageHandler(saved);
    // Guards the index in the next line: an empty list would be read out of bounds.
    ASSERT_FALSE(shownBoxes.empty());
    EXPECT_EQ(shownBoxes[0], "Ошибка соединения с ККМ.");
    // Rows of the draft were never registered: the whole quantity goes.
    EXPECT_EQ(reg->Tape, std::vector<std::string>{"продажа Мыло 3*10.00 отд.0"});
    // The form is gone: the register no longer reports to it.
    EXPECT_FALSE(cash->OnCashConnectionError);
}

// A kind that prints its receipt after the document is closed opens none
// when the document is opened.
TEST_F(FrmDocTest, NoReceiptIsOpenedForAKindThatPrintsAfterClosing) {
    // The option is written into the shared kind 3 and has to be removed again, or the later
    // cash-desk tests would open no receipt.
    exec("UPDATE Moves SET SettingValues = 'KKM_PRINTCHECKAFTERCLOSE=1' WHERE Id = 3");
    draft(8, 3, {{100, 2, 10}});
    // Starts at a value the register isn't expected to report, so a form that never opened fails
    // the comparison with 0.
    int state = -1;
    bool letChange = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        // Read while the form is open. The same kind without the option shows a state of 1 at this
        // point, as the test of the receipt's start expects.
        state = reg->current().CheckState;
        letChange = dynamic_cast<TfrmDoc&>(form).IsLetDocChange();
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 8, false));
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 3");
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(letChange);
}

// The counterpart of the cash-desk tests: kind 4 has no register, so a change stays in the working
// copy alone, and leaving the form by Cancel throws it away. The second half opens the same
// document for viewing.
TEST_F(FrmDocTest, RowsOfAnotherKindChangeWithoutTheRegisterAndCancelLeavesThemSaved) {
    draft(2, 4, {{100, 2, 10}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.ChangeRowKol(4));
        EXPECT_EQ(f.RowsTotal().toString(), "40");
    }).result(mr::Cancel);
    // False stands for a form left without saving. The 4 typed above is gone, and the stored row
    // keeps its 2 x 10.
    EXPECT_FALSE(OpenDoc(*shop, 2, false));
    EXPECT_TRUE(reg->Tape.empty());
    EXPECT_EQ(saved(2), "100:2:20.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    // Viewing has no working copy and no row commands.
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Without a working copy the pointer is null, so code that reaches for the local table has
        // to ask first. ChangeRowKol does so and returns false.
        EXPECT_EQ(f.Document, nullptr);
        EXPECT_FALSE(f.itemDiscount->enabled());
        EXPECT_FALSE(f.ChangeRowKol(9));
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 2, true));
}

// A discount of the list works on the whole document, marked rows or not: 10 % turns the prices 10
// and 20 into 9 and 18.
TEST_F(FrmDocTest, TheDiscountCommandAppliesTheChosenDiscountOfTheList) {
    // The discounts reference is one of the built-in user-defined tables.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    // The table may hold rows of an earlier test; a single row makes it certain which one the list
    // stands on when Enter is pressed.
    exec("DELETE FROM DiscountList");
    exec("INSERT INTO DiscountList (Id, Name, nPrice, PercentSkid, Status) VALUES (1, 'Постоянный', 0, 10, 0)");
    draft(3, 4, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The list's window, in choose mode, read-only.
        app().responder().whenShown("frmSprEditForm").action([](Form& w) {
            auto& list = dynamic_cast<TfrmSprEditForm&>(w);
            EXPECT_EQ(list.caption(), "Справочник скидок");
            EXPECT_EQ(list.CurrentId(), 1);
        }).key(vk::Return);
        f.itemDiscount->click();
        EXPECT_EQ(shown(f), "A1:2:9 B2:1:18");
        // The percent is also kept for the document itself, apart from the changed row prices.
        EXPECT_DOUBLE_EQ(f.Move.PercentDiscount, 10);
        // Nothing chosen changes nothing.
        app().responder().whenShown("frmSprEditForm").result(mr::Cancel);
        // The command tells by its result whether something was applied; a cancelled list gives
        // false, and the prices stay at 9 and 18.
        EXPECT_FALSE(f.itemDiscountClick());
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 3, false));
    EXPECT_EQ(saved(3), "100:2:18.00 101:1:18.00");
}

// The command has two targets: the marked rows if there are some, otherwise the current row. The
// new price starts from the chosen price column and not from the row's present price, so a second
// discount doesn't pile up on the first.
TEST_F(FrmDocTest, TheHandDiscountPricesTheMarkedRowsOrElseTheCurrentRowFromTheChosenColumn) {
    draft(5, 5, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemSkidka->enabled());
        // No row marked: only the current (first) row, 10 % off column 2.
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            EXPECT_EQ(d.caption(), "Расчет цен: Скидка от цены прайса");
            // The kind's column is offered first.
            EXPECT_EQ(d.cmbPrice->GetItemCode(d.cmbPrice->itemIndex()), "CENAPRICE2");
            // Typed into the first percent edit of the dialog: 50 less 10 % is 45, while the row's
            // own price of 10 plays no part.
            d.PercentEdit(1)->setValue(10.0);
            d.BtnOk1->click();
        });
        f.itemSkidka->click();
        EXPECT_EQ(shown(f), "A1:2:45 B2:1:20");
        qx::db::LocalTable& t = *f.Document->LocalTable();
        EXPECT_EQ(Trim(t["Code"].asString()), "A1");
        // The column and the percent are kept in the row beside the price, so it can be seen later
        // how the price was made.
        EXPECT_EQ(t["nPrice"].asInteger(), 2);
        EXPECT_DOUBLE_EQ(t["Skidka"].asFloat(), 10);
        // The second row marked: it alone is priced, from column 1 less
        // 5 %, loses its mark, and the cursor goes to the first row.
        t.last();
        // Marks the row the way the form stores a mark, with a sign in the field Ins. The edit and
        // the post belong together: without the post the mark wouldn't be in the table when the
        // command looks for it.
        t.edit();
        t["Ins"].setAsString("*");
        t.post();
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            // Index 0 is the first price column: 70 less 5 % is 66.5. The unmarked first row keeps
            // its 45.
            d.cmbPrice->setItemIndex(0);
            d.PercentEdit(1)->setValue(5.0);
            d.BtnOk1->click();
        });
        EXPECT_TRUE(f.itemSkidkaClick());
        EXPECT_EQ(shown(f), "A1:2:45 B2:1:66.5");
        EXPECT_EQ(Trim(t["Code"].asString()), "A1");
        std::string marks;
        // A priced row loses its mark, so repeating the command doesn't price the same rows again
        // by accident.
        for (t.first(); !t.eof(); t.next()) marks += Trim(t["Ins"].asString());
        EXPECT_EQ(marks, "");
        // A cancelled dialog changes nothing.
        app().responder().whenShown("frmDocSkidka").result(mr::Cancel);
        EXPECT_FALSE(f.itemSkidkaClick());
        EXPECT_EQ(shown(f), "A1:2:45 B2:1:66.5");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 5, false));
    EXPECT_EQ(saved(5), "100:2:90.00 101:1:66.50");
}

// Spreads a sum over the rows as one percent, rounds the prices and then corrects one row by what
// the rounding left over, so that the document's total is exact to the kopeck.
TEST_F(FrmDocTest, ADiscountSumBringsTheDocumentToItsListTotalLessTheSum) {
    struct Case {
        std::vector<std::array<double, 3>> rows;
        double sum;
        const char* shown;  // rows after the discount
        const char* total;
    };
    // The second case in numbers: 50 less 0.07 is 49.93, a discount of 0.14 %. The prices 9.986
    // and 19.972 round to 9.99 and 19.97, which makes 29.97 + 19.97 = 49.94, so the row of
    // quantity 1 drops to 19.96. The third: 30 less 1 is 29, the price 9.67 would give 29.01, so
    // the row's sum is set to 29.00 and is no longer exactly quantity times price.
    const Case cases[] = {
        // 10 % exactly.
        {{{100, 2, 10}, {101, 1, 20}}, 4, "A1:2:9 B2:1:18", "36.00"},
        // Rounding leaves 0.01 short: the row with a quantity of 1 takes it.
        {{{100, 3, 10}, {101, 1, 20}}, 0.07, "A1:3:9.99 B2:1:19.96", "49.93"},
        // No row of quantity 1: the first row's sum takes it, its price follows.
        {{{100, 3, 10}}, 1, "A1:3:9.67", "29.00"},
        // No sum: the rows keep their list prices.
        {{{100, 2, 10}, {101, 1, 20}}, 0, "A1:2:10 B2:1:20", "40.00"},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        draft(++id, 6, c.rows);
        // Capturing the loop variable by reference is fine here because the action runs inside the
        // OpenDoc call of the same pass.
        app().responder().whenShown("frmDoc").action([&c](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // Called directly with the sum, without the question the menu command asks; the
            // command itself is tried after the loop.
            f.CalcDiscountBySumma(Currency::fromDouble(c.sum));
            EXPECT_EQ(shown(f), c.shown);
            EXPECT_EQ(f.RowsTotal().toFixed(2), c.total);
            EXPECT_TRUE(f.BtnOkClick());
        });
        EXPECT_TRUE(OpenDoc(*shop, id, false));
        // The total is read back from the header, in the same two-decimal form as the case gives
        // it, so the exact kopecks must survive the save.
        EXPECT_EQ(value("SELECT CAST(Summa AS NUMERIC(9,2)) || '' FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}})
                      .asString(),
                  c.total);
    }
    // The command asks for the sum; a cancelled question changes nothing.
    draft(70, 6, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The next window of this name is cancelled; the one scripted after it answers the second
        // call of the command.
        app().responder().whenShown("frmDocDiscountSum").result(mr::Cancel);
        f.itemDiscountSum->click();
        EXPECT_EQ(shown(f), "A1:2:10 B2:1:20");
        app().responder().whenShown("frmDocDiscountSum").action([](Form& w) {
            // The same 4 as in the first case, this time through the dialog, so the same prices of
            // 9 and 18 have to come out.
            dynamic_cast<TfrmDocDiscountSum&>(w).edSumma->setValue(4.0);
        }).result(mr::Ok);
        EXPECT_TRUE(f.itemDiscountSumClick());
        EXPECT_EQ(shown(f), "A1:2:9 B2:1:18");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 70, false));
    EXPECT_EQ(saved(70), "100:2:18.00 101:1:18.00");
}

// The percent comes from a scale of document sums. The document is first summed at the price
// column, and the step taken is the highest one strictly below that sum. A sum that equals a step
// doesn't reach it yet.
TEST_F(FrmDocTest, TheAutomaticDiscountTakesTheStepBelowTheDocumentSumAtItsPriceList) {
    // The scale is one of the built-in user-defined tables.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM SkidkaScaleByDocSum");
    // Steps of scale 1: above 100 it is 5 % and above 200 it is 10 %, both from column 2; above
    // 500 it is 20 % from column 1. A step thus decides the price column as well as the percent.
    exec("INSERT INTO SkidkaScaleByDocSum (Id, IdScale, SummaByDoc, Percent, nPrice) VALUES (1, 1, 100, 5, 2)");
    exec("INSERT INTO SkidkaScaleByDocSum (Id, IdScale, SummaByDoc, Percent, nPrice) VALUES (2, 1, 200, 10, 2)");
    exec("INSERT INTO SkidkaScaleByDocSum (Id, IdScale, SummaByDoc, Percent, nPrice) VALUES (3, 1, 500, 20, 1)");
    // Another scale's step is never taken.
    exec("INSERT INTO SkidkaScaleByDocSum (Id, IdScale, SummaByDoc, Percent, nPrice) VALUES (4, 2, 10, 50, 2)");
    // Kind 7 is inserted by this test alone and isn't removed at its end, so a leftover is deleted
    // first to keep the INSERT from meeting a duplicate id.
    exec("DELETE FROM Moves WHERE Id = 7");
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
         "TypeCena1, NPriceCena1, CenaRound, IdScaleForAutoSkidkaByDocSum) "
         "VALUES (7, 'Отпуск по шкале', '-', 0, 1, 7, 1, 1, 1, 3, 2, 2, 1)");
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> rows;
        // Such a row keeps its price but still counts towards the sum that chooses the step.
        bool secondShipped;  // the second row was shipped against an order
        const char* saved;
    };
    // Column 2 holds 50 for A1 (100) and 80 for B2 (101); column 1 40 and 70.
    const Case cases[] = {
        {"below the first step: 0 % at the last column", {{100, 1, 10}}, false, "100:1:50.00"},
        {"on the first step: none below it", {{100, 2, 10}}, false, "100:2:100.00"},
        {"on the second step: the first", {{100, 4, 10}}, false, "100:4:190.00"},
        {"between steps", {{100, 5, 10}}, false, "100:5:225.00"},
        {"above the last step: its column", {{100, 2, 10}, {101, 6, 20}}, false, "100:2:64.00 101:6:336.00"},
        {"a shipped row counts but keeps its price", {{100, 3, 10}, {101, 1, 20}}, true, "100:3:135.00 101:1:20.00"},
    };
    int id = 80;
    // Worked through: 4 x 50 = 200 stands on the second step, so the first applies, 47.50 x 4 =
    // 190. 2 x 50 + 6 x 80 = 580 is above 500, so column 1 less 20 % gives 32 x 2 = 64 and 56 x 6
    // = 336. With the shipped row the sum is 3 x 50 + 80 = 230, hence 10 % and 45 x 3 = 135;
    // counted at its own price of 20 it would be 170 and 5 %.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draft(++id, 7, c.rows);
        // Addresses the second row by the id rule of draft: document 86 has the row 862.
        if (c.secondShipped) exec("UPDATE Doc SET KolInvoiceOut = 1 WHERE Id = :Id", {{"Id", qx::db::Value(id * 10 + 2)}});
        // The save gives the discount itself.
        app().responder().whenShown("frmDoc").action([](Form& form) {
            EXPECT_TRUE(dynamic_cast<TfrmDoc&>(form).BtnOkClick());
        });
        // No discount command was used in the form: the price changes between the opening and the
        // stored row come from OK itself.
        EXPECT_TRUE(OpenDoc(*shop, id, false));
        EXPECT_EQ(saved(id), c.saved);
    }
    // The command takes the same route; the shipped row keeps its mark.
    draft(90, 7, {{100, 3, 10}, {101, 1, 20}});
    exec("UPDATE Doc SET KolInvoiceOut = 1 WHERE Id = 902");
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The column name that belongs to the kind's column number 2.
        EXPECT_EQ(f.PriceListField(), "CenaPrice2");
        // No discount dialog is scripted here, because with a scale bound to the kind the percent
        // isn't asked for.
        f.itemSkidka->click();
        EXPECT_EQ(shown(f), "A1:3:45 B2:1:20");
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string marks;
        for (t.first(); !t.eof(); t.next()) marks += Trim(t["Code"].asString()) + "=" + Trim(t["Ins"].asString()) + " ";
        // The test marked nothing itself: the command marks the rows it goes through and clears
        // the mark of those it prices. The shipped row isn't priced, so its sign is left.
        EXPECT_EQ(marks, "A1= B2=* ");
        t.first();
        EXPECT_DOUBLE_EQ(t["Skidka"].asFloat(), 10);
        EXPECT_EQ(t["nPrice"].asInteger(), 2);
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 90, false));
}

// A column kept in dollars gives 50 x 0.9 = 45 dollars. In a rouble document this is converted at
// the rate in force on the document's date, in a dollar document at the rate stored in its header.
TEST_F(FrmDocTest, APriceColumnInAForeignCurrencyIsConvertedAtTheRateOfTheDocument) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    // A local object whose address is given to the shop below. The shop's pointer has to be
    // cleared before the test ends, or later code would follow it to a destroyed object.
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    // Rates hold from their date on: 2 from 1 February, 5 from 2 March. The document of 1 March
    // falls one day before the second rate, so a conversion at today's or the latest rate would
    // show 225 instead of 90.
    ASSERT_TRUE(currency.SetRate(2, date(2024, 2, 1), 2));
    ASSERT_TRUE(currency.SetRate(2, date(2024, 3, 2), 5));
    shop->csCurrency = &currency;
    // The second column of the price list is kept in dollars.
    const char* spec = "TableName=CurrencyList\nFieldId=Id\nFieldCode=Code\nFieldName=Name";
    settings.ReadTableValue("ПРАЙС_2", "IDCURRENCY", spec, 0, "Валюта");
    // A setting of price column 2 and not of the kind, so it would change the price of later
    // discount tests that use this column; the end of the test writes it back.
    ASSERT_TRUE(settings.WriteValue("ПРАЙС_2", "IDCURRENCY", "2", "Валюта"));
    struct Case {
        int idCurrency;
        double cursV;
        const char* shown;
    };
    const Case cases[] = {
        // A document in roubles of 01.03: the rate of that day, 2 (not the later 5).
        {0, 0, "A1:2:90"},
        // A document in dollars: its own rate.
        {2, 3, "A1:2:135"},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        draft(++id, 5, {{100, 2, 10}});
        // The first case stores currency 0 and rate 0, which has to be read as a document in the
        // main currency and not as a rate of nothing. The second gives 45 x 3 = 135.
        exec("UPDATE Main SET IdCurrency = :C, CursV = :R WHERE Id = :Id",
             {{"C", qx::db::Value(c.idCurrency)}, {"R", qx::db::Value(c.cursV)}, {"Id", qx::db::Value(id)}});
        app().responder().whenShown("frmDoc").action([&c](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            app().responder().whenShown("frmDocSkidka").action([](Form& w) {
                auto& d = dynamic_cast<TfrmDocSkidka&>(w);
                EXPECT_EQ(d.cmbPrice->GetItemCode(d.cmbPrice->itemIndex()), "CENAPRICE2");
                d.PercentEdit(1)->setValue(10.0);
                d.BtnOk1->click();
            });
            EXPECT_TRUE(f.itemSkidkaClick());
            EXPECT_EQ(shown(f), c.shown);
        }).result(mr::Cancel);
        EXPECT_FALSE(OpenDoc(*shop, id, false));
    }
    ASSERT_TRUE(settings.WriteValue("ПРАЙС_2", "IDCURRENCY", "0", "Валюта"));
    // Cleared together with the column's currency, before the currency object above goes out of
    // scope.
    shop->csCurrency = nullptr;
}

// The list price includes the sales tax. With the box clear the tax is taken out by division, 50 /
// 1.25 = 40, and not by subtracting 25 % of 50, which would give 37.50.
TEST_F(FrmDocTest, TheSalesTaxComesOutOfTheListPriceWhenTheBoxIsClear) {
    exec("DELETE FROM Moves WHERE Id = 8");
    // Three things work together in this kind: the tax is used, it is contained in the price, and
    // the option in SettingValues lets the price change when the document is without it.
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
         "TypeCena1, NPriceCena1, CenaRound, UseNP, NPInCena, SettingValues) "
         "VALUES (8, 'Отпуск с налогом', '-', 0, 1, 7, 1, 1, 1, 3, 2, 2, 1, 1, 'CHANGECENAIFOUTNP=1')");
    // The tax rate belongs to the goods item, which other tests share, so it is set back to 0 at
    // the end.
    exec("UPDATE Label SET NP = 25 WHERE Id = 100");
    struct Case {
        int isNP;
        const char* shown;
    };
    // 50 with a tax of 25 % holds 10 of tax.
    const Case cases[] = {{0, "A1:1:40"}, {1, "A1:1:50"}};
    int id = 110;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isNP);
        draft(++id, 8, {{100, 1, 10}});
        // The box takes its state from the header, so it is stored before the form opens.
        exec("UPDATE Main SET IsNP = :N WHERE Id = :Id", {{"N", qx::db::Value(c.isNP)}, {"Id", qx::db::Value(id)}});
        app().responder().whenShown("frmDoc").action([&c](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            EXPECT_TRUE(f.chbIsNP->visible());
            EXPECT_EQ(f.chbIsNP->checked(), c.isNP == 1);
            app().responder().whenShown("frmDocSkidka").action([](Form& w) {
                // Confirmed without typing a percent: the difference between the two results is
                // due to the tax alone.
                dynamic_cast<TfrmDocSkidka&>(w).BtnOk1->click();
            });
            EXPECT_TRUE(f.itemSkidkaClick());
            EXPECT_EQ(shown(f), c.shown);
        }).result(mr::Cancel);
        EXPECT_FALSE(OpenDoc(*shop, id, false));
    }
    exec("UPDATE Label SET NP = 0 WHERE Id = 100");
}

// The column offered at first in the discount dialog can come from the parties of the document.
// The counterparty is asked first; 0 means it has none, and then the own section's column is
// taken.
TEST_F(FrmDocTest, TheCounterpartysOwnPriceColumnIsOfferedFirst) {
    exec("DELETE FROM Moves WHERE Id = 9");
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
         "TypeCena1, CenaRound) VALUES (9, 'Отпуск по прайсу клиента', '-', 0, 1, 7, 1, 1, 1, 4, 2)");
    struct Case {
        int counterpart, own;
        const char* start;
    };
    // The counterparty's column, else the own section's.
    const Case cases[] = {{1, 2, "CENAPRICE1"}, {0, 2, "CENAPRICE2"}};
    int id = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Both references are set on every pass, because the values of the previous case would
        // otherwise still be in force.
        exec("UPDATE CommonSpr SET NPrice = :N WHERE Id = 30", {{"N", qx::db::Value(c.counterpart)}});
        exec("UPDATE CommonSpr SET NPrice = :N WHERE Id = 10", {{"N", qx::db::Value(c.own)}});
        draft(++id, 9, {{100, 1, 10}});
        app().responder().whenShown("frmDoc").action([&c](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            app().responder().whenShown("frmDocSkidka").action([&c](Form& w) {
                auto& d = dynamic_cast<TfrmDocSkidka&>(w);
                EXPECT_EQ(d.cmbPrice->GetItemCode(d.cmbPrice->itemIndex()), c.start);
                // The dialog is confirmed with the column it offered, which is enough for the
                // command to succeed.
                d.BtnOk1->click();
            });
            EXPECT_TRUE(f.itemSkidkaClick());
        }).result(mr::Cancel);
        EXPECT_FALSE(OpenDoc(*shop, id, false));
    }
    // Sections and counterparties are shared by the suite, so their columns go back to 0.
    exec("UPDATE CommonSpr SET NPrice = 0");
}

// The markup starts from the last purchase price: 80 plus 25 % is 100. With nothing marked it
// prices the current row alone, as the hand discount does.
TEST_F(FrmDocTest, TheMarkupPricesRowsAtTheLastPurchasePricePlusThePercent) {
    exec("DELETE FROM Moves WHERE Id = 10");
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseNacenka, "
         "CenaRound) VALUES (10, 'Отпуск с наценкой', '-', 0, 1, 7, 1, 1, 1, 2)");
    exec("UPDATE LabelCena SET LastCena_P = 80 WHERE IdLabel = 100");
    exec("UPDATE LabelCena SET LastCena_P = 16 WHERE IdLabel = 101");
    draft(130, 10, {{100, 2, 10}, {101, 1, 20}});
    // Gives the rows a list price beforehand, so the 0 found after the command shows that the
    // markup clears it and not that it was empty from the start.
    exec("UPDATE Doc SET CenaPrice = 50 WHERE IdDoc = 130");
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemNakidka->enabled());
        // The dialog in markup mode: no price column, no group picker.
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            EXPECT_EQ(d.caption(), "Расчет цен: Наценка к цене последнего прихода");
            EXPECT_FALSE(d.cmbPrice->visible());
            EXPECT_FALSE(d.pnlNPrice->visible());
            EXPECT_EQ(d.PercentEdit(1)->hint(), "% наценки к цене последнего прихода");
            d.PercentEdit(1)->setValue(25.0);
            d.BtnOk1->click();
        });
        f.itemNakidka->click();
        // Only the current row.
        EXPECT_EQ(shown(f), "A1:2:100 B2:1:20");
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The row keeps its purchase price and its markup, while the traces of a list price and a
        // discount are wiped, since a price is made in one of the two ways.
        EXPECT_DOUBLE_EQ(t["CenaP"].asFloat(), 80);
        EXPECT_DOUBLE_EQ(t["Nakidka"].asFloat(), 25);
        EXPECT_DOUBLE_EQ(t["CenaPrice"].asFloat(), 0);
        EXPECT_DOUBLE_EQ(t["Skidka"].asFloat(), 0);
        app().responder().whenShown("frmDocSkidka").result(mr::Cancel);
        EXPECT_FALSE(f.itemNakidkaClick());
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 130, false));
    // 2 x 100 for the row with the markup; the other keeps its 20.
    EXPECT_EQ(saved(130), "100:2:200.00 101:1:20.00");
    exec("UPDATE LabelCena SET LastCena_P = 0");
}

// A document whose sums may not be changed by row (a script said so) keeps
// its prices: the markup command warns as the consignment command does and
// asks for no percent.
TEST_F(FrmDocTest, TheMarkupOfADocumentWhoseSumsAreFixedOnlyWarns) {
    // Replaces kind 10 by one that also has the consignment price, so that both commands are
    // offered in the same form.
    exec("DELETE FROM Moves WHERE Id = 10");
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseNacenka, "
         "UseKonsignCena, CenaRound) VALUES (10, 'Отпуск с наценкой', '-', 0, 1, 7, 1, 1, 1, 1, 2)");
    exec("UPDATE LabelCena SET LastCena_P = 80 WHERE IdLabel = 100");
    draft(131, 10, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([this](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The named value reaches the form through the handler a script's assignment goes through,
        // and it has to be accepted for the rest of the test to mean anything.
        ASSERT_TRUE(f.boxReestrFieldsOnSetValue("IsSummaEditedByRow", "0"));
        // The two commands share the same warning and the same refusal, so one loop tries both.
        // The boxes are emptied on each pass, or the second comparison would see two messages.
        for (MenuItem* item : {f.itemNakidka, f.itemKonsignCena}) {
            SCOPED_TRACE(item->caption());
            ASSERT_TRUE(item->visible() && item->enabled());
            boxes.clear();
            // The responder's log grows with each window shown. An unchanged size after the click
            // proves that no percent was asked for.
            const size_t modals = app().responder().log().size();
            item->click();
            EXPECT_EQ(joined(boxes), "Запрещено менять cумму по строкам в документе");
            EXPECT_EQ(app().responder().log().size(), modals);
            EXPECT_EQ(shown(f), "A1:2:10 B2:1:20");
        }
    }).result(mr::Cancel);
    OpenDoc(*shop, 131, false);
    exec("UPDATE LabelCena SET LastCena_P = 0");
}

// The dialog is tried by itself, without a document: created and FormShow are called in the order
// in which an opened form would go through them, and the properties that FormShow reads have to be
// set between the two.
TEST_F(FrmDocTest, TheDialogsGroupPickerMustHoldAGroupOnOk) {
    TfrmDocSkidka d;
    d.created();
    d.SkidkaMode = 1;
    // Shops holds group 1 alone, so 99 is the unknown id that has to be left out without an error.
    d.ShopIdList = "1;99";
    d.FormShow();
    // Offered groups are chosen at first; an unknown id is left out.
    EXPECT_TRUE(d.pnlShops->visible());
    EXPECT_TRUE(d.pnlNPrice->visible());
    EXPECT_EQ(d.ChosenShopIds(), std::vector<int>{1});
    // The button's handler sets the modal result itself, so the outcome can be read without
    // running the dialog modally.
    d.BtnOk1Click();
    EXPECT_EQ(d.modalResult(), mr::Ok);
    // Emptied: told, and the dialog closes as cancelled.
    d.pnlShops->SetIdList("");
    boxes.clear();
    // The result was Ok from the call before, so Cancel here was set by this refusal.
    d.BtnOk1Click();
    EXPECT_EQ(d.modalResult(), mr::Cancel);
    EXPECT_EQ(joined(boxes), "Укажите прайс для формирования цены");
    // Without groups nothing of the price panel is shown in markup mode.
    TfrmDocSkidka plain;
    plain.created();
    plain.SkidkaMode = 1;
    // A default percent is given on purpose: in markup mode it isn't offered, and the edit starts
    // at 0.
    plain.DefaultPercent = 7;
    plain.FormShow();
    EXPECT_FALSE(plain.pnlNPrice->visible());
    EXPECT_EQ(plain.PercentEdit(1)->valueOr0(), 0);
}

// The setting names a field of the goods card; goods with 1 in it are left out of discounts. They
// are still priced from the chosen column: with 10 % A1 goes to 45, while B2 gets the full 80 of
// column 2.
TEST_F(FrmDocTest, AGoodsItemAtAFixedPriceIsPricedFromTheListWithoutADiscount) {
    // The mark is a user field of the goods, as the field designer leaves it.
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABEL' AND "
              "RDB$FIELD_NAME = 'KX_FIXEDPRICE'")
            .asInt64() == 0)
        exec("ALTER TABLE Label ADD KX_FIXEDPRICE INTEGER");
    // The fixed id makes the description of the field replaceable: the old one is deleted before
    // the new one is inserted.
    exec("DELETE FROM DefineSprFields WHERE Id = 9201");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, Nomer, FieldType, IsVirtual, "
         "Status) VALUES (9201, 'LABEL', 0, 'KX_FIXEDPRICE', 'Фиксированная цена', 1, 9, 0, 0)");
    exec("UPDATE Label SET KX_FIXEDPRICE = 1 WHERE Id = 101");
    std::string field;
    settings.ReadString("КВАКСЕЛ_БОНУС", "FixedPriceFieldName", field, "", "");
    ASSERT_TRUE(settings.WriteValue("КВАКСЕЛ_БОНУС", "FixedPriceFieldName", "KX_FIXEDPRICE", ""));
    draft(140, 5, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // Both rows are marked, so the missing discount of the second can't be explained by its
        // not being chosen.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t["Ins"].setAsString("*");
            t.post();
        }
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            d.PercentEdit(1)->setValue(10.0);
            d.BtnOk1->click();
        });
        EXPECT_TRUE(f.itemSkidkaClick());
        EXPECT_EQ(shown(f), "A1:2:45 B2:1:80");
        // Goes back to B2, because shown has left the cursor on the first row.
        t.last();
        EXPECT_DOUBLE_EQ(t["Skidka"].asFloat(), 0);
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 140, false));
    ASSERT_TRUE(settings.WriteValue("КВАКСЕЛ_БОНУС", "FixedPriceFieldName", "", ""));
    // The values are emptied but the column stays in Label, which is why the test looks it up in
    // the system tables before adding it.
    exec("UPDATE Label SET KX_FIXEDPRICE = NULL");
}

// A calculation model takes over the pricing of the rows. Parameters are worked out in the order
// of their positions, B from A, and the model's script then writes the price into the row.
TEST_F(FrmDocTest, TheCalculationModelPricesTheRowsAndItsDialogChangesThePrice) {
    // The kind binds the model to the counterparty object with the button a
    // tab stop; the model's script prices a row at (2 x quantity + 1) x 10.
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO ModelCalc (Id, Name, AutoCalcScript) VALUES (1, 'Цена', 'begin\n  DOC.CENA := B * 10;\nend')");
    // For a quantity of 4: A = 8, B = A + 1 = 9, and the script's price is 90. A change of
    // quantity therefore changes the price too.
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (1, 1, 1, 'A', 'Основа', 'DOC.KOL * 2', 1, 2)");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (2, 1, 2, 'B', 'Итог', 'A + 1', 1, 2)");
    // Binds model 1 to kind 4, which most tests without a register use, so it must be taken off
    // again at the end.
    exec("UPDATE Moves SET ModelsCalc = '3=1,2;' WHERE Id = 4");
    draft(7, 4, {{100, 2, 10}});
    exec("UPDATE Main SET IdModelCalc = 1 WHERE Id = 7");
    // Scripted before the form opens but used later, when the model button opens the parameter
    // dialog from within the form's action.
    app().responder().whenShown("frmParamCalc").action([](Form& f) {
        auto* a = f.find<TEditNumber>("edtA");
        ASSERT_NE(a, nullptr);
        // SetValue alone is not what a user leaving the edit does; the exit handler is called by
        // hand so that B is worked out again from the typed A.
        a->SetValue(2);
        a->OnExit(a);
    }).result(mr::Ok);
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.ModelCalc, nullptr);
        // With a kind the model prices the rows: no button.
        EXPECT_FALSE(f.btnModelCalc->visible());
        // The second number of the binding "3=1,2;" comes back as the mode.
        EXPECT_EQ(f.ModelCalcMode, 2);
        // Changing the quantity is enough to run the model: no dialog is opened at this point.
        EXPECT_TRUE(f.ChangeRowKol(4));
        EXPECT_EQ(shown(f), "A1:4:90");
        // A = 2 typed in the dialog: B = 3, the price 30.
        EXPECT_TRUE(f.btnModelCalcClick());
        EXPECT_EQ(shown(f), "A1:4:30");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(saved(7), "100:4:120.00");
    // One manual value for row 71: the typed A is stored as typed, whereas B, worked out from it,
    // isn't marked so.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcValue WHERE IdMain = 7 AND IdDoc = 71 AND IsManualChange = 1")
                  .asInt64(),
              1);
    exec("UPDATE Moves SET ModelsCalc = NULL WHERE Id = 4");
}

// Without a kind of movement the model button hands the model the header as
// typed so far, and the model's document sum comes into the sum edit.
TEST_F(FrmDocTest, TheModelButtonOfADocumentWithoutAKindWorksOnTheHeader) {
    // Values and parameters are deleted before the models they belong to.
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO ModelCalc (Id, Name, AutoCalcScript) VALUES (2, 'Сумма', 'begin\n  MAIN.SUMMA := B * 10;\nend')");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (3, 2, 1, 'A', 'Наценка', 'MAIN.SUMMA2', 1, 2)");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (4, 2, 2, 'B', 'Итог', 'A + 1', 1, 2)");
    exec("UPDATE Type_oper SET ModelsCalc = '1=2,1;' WHERE Id = 3");
    // Kind 0 and no rows: the model has nothing but the header to work on.
    draft(98, 0, {});
    exec("UPDATE Main SET IdModelCalc = 2 WHERE Id = 98");
    app().responder().whenShown("frmParamCalc").result(mr::Ok);
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.ModelCalc, nullptr);
        // Here the button is offered, since no kind of movement prices rows with the model.
        EXPECT_TRUE(f.btnModelCalc->visible());
        // Typed into the form and not saved. The model reads it as MAIN.SUMMA2: A = 5, B = 6, and
        // the script makes a document sum of 60.
        f.edtSumma_nac->SetValue(5);
        EXPECT_TRUE(f.btnModelCalcClick());
        EXPECT_EQ(f.edtSumma->GetCurrencyValue(), Currency(60));
    }).result(mr::Cancel);
    OpenDoc(*shop, 98, false);
    // The binding was put on the counterparty's reference type and not on a kind, so this is the
    // place to clear it.
    exec("UPDATE Type_oper SET ModelsCalc = NULL WHERE Id = 3");
}

// The model button of the row card puts the model's price into the card
// only: cancelled, the row and the totals stay as they were.
TEST_F(FrmDocTest, TheRowCardsModelButtonChangesTheCardOnlyAndCancelLeavesRowAndTotals) {
    // The same model as in the pricing of rows: a price of ten times B, with B one more than A.
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO ModelCalc (Id, Name, AutoCalcScript) VALUES (1, 'Цена', 'begin\n  DOC.CENA := B * 10;\nend')");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (1, 1, 1, 'A', 'Основа', 'DOC.KOL * 2', 1, 2)");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (2, 1, 2, 'B', 'Итог', 'A + 1', 1, 2)");
    exec("UPDATE Moves SET ModelsCalc = '3=1,2;' WHERE Id = 4");
    draft(7, 4, {{100, 2, 10}});
    exec("UPDATE Main SET IdModelCalc = 1 WHERE Id = 7");
    double cardCena = -1, cardSumma = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Both are taken as text before the card opens and compared after it is cancelled, so a
        // change written through to the table or the totals would show.
        const std::string before = shown(f);
        const std::string total = f.RowsTotal().toString();
        app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            EXPECT_TRUE(card.btnModelCalc->visible());
            // A = 2 typed in the model's dialog: B = 3, the price 30.
            app().responder().whenShown("frmParamCalc").action([](Form& d) {
                auto* a = d.find<TEditNumber>("edtA");
                ASSERT_NE(a, nullptr);
                a->SetValue(2);
                // Leaves the edit, so that B follows the typed A before the dialog is confirmed.
                a->OnExit(a);
            }).result(mr::Ok);
            EXPECT_TRUE(card.btnModelCalcClick());
            // Copied out while the card exists; 30 is the model's price and 60 the sum for the
            // card's quantity of 2.
            cardCena = card.edtCena->GetValue();
            cardSumma = card.edtSumma->GetValue();
        }).result(mr::Cancel);
        EXPECT_FALSE(f.itemEditKolClick());
        EXPECT_EQ(shown(f), before);
        EXPECT_EQ(f.RowsTotal().toString(), total);
        // Saving after the cancelled card shows that the row is not left in an unfinished edit.
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(cardCena, 30);
    EXPECT_EQ(cardSumma, 60);
    exec("UPDATE Moves SET ModelsCalc = NULL WHERE Id = 4");
}

// An edited row set to 0 in the row card leaves the rows, the totals and is
// listed for deletion at saving.
TEST_F(FrmDocTest, AnEditedRowSetTo0InTheRowCardLeavesTheDocument) {
    draft(7, 4, {{100, 2, 10}, {101, 1, 5}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        t.first();
        // Read before the card opens, because the row is gone from the table afterwards.
        const int id = qx::db::intOf(t, "IdRow");
        app().responder().whenShown("frmDocRowKart").action([](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            // A quantity of 0 is accepted by OK and means deletion; it doesn't leave a row with
            // nothing in it.
            card.edtKol->SetValue(0);
            EXPECT_TRUE(card.BtnOk1Click());
        });
        f.itemEditKolClick();
        EXPECT_EQ(t.recordCount(), 1);
        EXPECT_EQ(f.RowsTotal().toString(), "5");
        // The row was already in the database, so its id has to be listed for the save to remove
        // it there.
        EXPECT_EQ(f.DeletedRowIds, std::vector<int>{id});
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(saved(7), "101:1:5.00");
}

// In the restricted cash-desk mode a user without right 22 may only raise a
// row's quantity in the row card.
TEST_F(FrmDocTest, InTheRestrictedCashModeTheRowCardOnlyRaisesAQuantity) {
    draft(7, 4, {{100, 2, 10}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.GetCanDeleteRow());
        // Set on the open form's copy of the kind, so the stored kind isn't changed. The right to
        // delete is asked again at each call and follows at once.
        f.Move.UseRestrictKPM = true;
        EXPECT_FALSE(f.GetCanDeleteRow());
        app().responder().whenShown("frmDocRowKart").action([](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            // OK with the quantity left at 2 is refused as well: nothing but a higher quantity
            // passes.
            EXPECT_FALSE(card.BtnOk1Click());
            card.edtKol->SetValue(3);
            EXPECT_TRUE(card.BtnOk1Click());
        });
        EXPECT_TRUE(f.itemEditKolClick());
        EXPECT_EQ(shown(f), "A1:3:10");
        f.Move.UseRestrictKPM = false;
        EXPECT_TRUE(f.BtnOkClick());
    });
    boxes.clear();
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    // Looks the warning up among all the boxes, since its place between other messages doesn't
    // matter.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Запрещено уменьшать количество и удалять строки в документе"),
              boxes.end());
    EXPECT_EQ(saved(7), "100:3:30.00");
}

// New rows come through the row card: an inserted one with the goods code
// typed, a copy with the goods item and price of the current row.
TEST_F(FrmDocTest, InsertedAndCopiedRowsComeThroughTheRowCard) {
    // Three ways into the row card: a new row from a typed code, a copy of the current row, and a
    // cancelled insert that must leave no half-made row behind.
    draft(7, 4, {{100, 2, 10}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocRowKart").action([](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            // Enter, text and exit are called in the order of a user at the keyboard; the typed
            // code is turned into the goods item when the panel is left.
            card.pnlLabelEnter();
            card.pnlLabel->SetCodeText("B2");
            card.pnlLabelExit();
            card.edtKol->SetValue(4);
            card.edtCena->SetValue(7);
            // Tells the card which edit was changed, so it works the sum out from the price: 4 x 7
            // = 28.
            card.RefreshForm(RowKartSender::Cena);
            EXPECT_TRUE(card.BtnOk1Click());
        });
        EXPECT_TRUE(f.InsertRowClick());
        // The copy takes the current row as its pattern, so the cursor is put back on A1 after the
        // insert.
        f.Document->LocalTable()->first();
        app().responder().whenShown("frmDocRowKart").action([](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            EXPECT_EQ(card.pnlLabel->CodeText(), "A1");
            // The price comes from the copied row and not from the price of the goods card.
            EXPECT_EQ(card.edtCena->GetValue(), 10);
            card.edtKol->SetValue(5);
            EXPECT_TRUE(card.BtnOk1Click());
        });
        EXPECT_TRUE(f.CopyRowClick());
        // A cancelled insert leaves nothing.
        app().responder().whenShown("frmDocRowKart").result(mr::Cancel);
        EXPECT_FALSE(f.InsertRowClick());
        // The draft's row, the inserted one and the copy; the cancelled insert isn't counted.
        EXPECT_EQ(f.Document->LocalTable()->recordCount(), 3);
        // Without quantities by row, no insert.
        f.State.IsKolEditedByRow = false;
        EXPECT_FALSE(f.InsertRowClick());
        f.State.IsKolEditedByRow = true;
        EXPECT_TRUE(f.BtnOkClick());
    });
    boxes.clear();
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Запрещено менять количество по строкам в документе"),
              boxes.end());
    // Sorted by goods and quantity, because the ids of the new rows aren't known to the test.
    EXPECT_EQ(value("SELECT LIST(r, ' ') FROM (SELECT IdLabel || ':' || CAST(Kol AS NUMERIC(9,0)) || ':' || "
                    "CAST(Summa AS NUMERIC(9,2)) AS r FROM Doc WHERE IdDoc = 7 ORDER BY IdLabel, Kol)")
                  .asString(),
              "100:2:20.00 100:5:50.00 101:4:28.00");
}

// Marked rows go together; a returned row stays although marked.
TEST_F(FrmDocTest, MarkedRowsAreDeletedButNotAReturnedOne) {
    // The third row is 73. A returned quantity on it is set before the form opens, so it is
    // already in the working copy.
    draft(7, 4, {{100, 2, 10}, {101, 1, 5}, {100, 3, 10}});
    exec("UPDATE Doc SET KolBack = 1 WHERE Id = 73");
    int deleted = -1;
    app().responder().whenShown("frmDoc").action([&deleted](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // With nothing marked the command tells the user and returns 0; it doesn't fall back on
        // the current row as the discount does.
        EXPECT_EQ(f.itemDeleteAllRowClick(), 0);
        f.itemSelectAllClick();
        deleted = f.itemDeleteAllRowClick();
        EXPECT_EQ(f.DeletedRowIds, (std::vector<int>{71, 72}));
        // Under the wait window; the row left is counted and numbered again.
        EXPECT_EQ(f.Wait().Text(), "Удаление строк документа");
        // Hidden again, although its text remains and can still be read.
        EXPECT_FALSE(f.Wait().Window()->visible());
        qx::db::LocalTable& t = *f.Document->LocalTable();
        t.first();
        // The row left had number 3 and now has 1: deletion renumbers the rows.
        EXPECT_EQ(qx::db::intOf(t, "nRow"), 1);
        EXPECT_EQ(f.State.Totals.CountRow, 1);
        f.itemDeselectAllClick();
        EXPECT_TRUE(f.BtnOkClick());
    });
    boxes.clear();
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(deleted, 2);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Не найдено отмеченных записей для обработки"), boxes.end());
    // The question speaks of 3 rows although 2 are deleted: it counts the marks, and the returned
    // row is passed over afterwards.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "Внимание !!! Предпринимается попытка удалить 3 строк в документе. Удалять ???"),
              boxes.end());
    EXPECT_EQ(saved(7), "100:3:30.00");
}

// Rows of one goods item at one price fold into the first; the document's
// money stays.
TEST_F(FrmDocTest, UnionRowsFoldsRowsOfOneItemAtOnePrice) {
    // Rows 71 and 72 agree in goods and price and fold; 73 has the same goods at 12 and has to
    // stay, or the money of the document would change.
    draft(7, 4, {{100, 2, 10}, {100, 3, 10}, {100, 1, 12}, {101, 1, 5}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        const std::string total = f.RowsTotal().toString();
        // The result is the number of rows that disappeared. The first row of a group takes over
        // the quantity, 2 + 3 = 5, and the other is listed for deletion.
        EXPECT_EQ(f.UnionRows(), 1);
        EXPECT_EQ(f.RowsTotal().toString(), total);
        EXPECT_EQ(f.DeletedRowIds, std::vector<int>{72});
        // A second call finds nothing to fold, so the command can be repeated without effect.
        EXPECT_EQ(f.UnionRows(), 0);
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(saved(7), "100:5:50.00 100:1:12.00 101:1:5.00");
}

// The last-purchase panel follows the current row: its suppliers and the
// percent of the row's price over the last purchase price, red below it.
TEST_F(FrmDocTest, TheLastPurchasePanelFollowsTheRows) {
    // Without this right the panel stays closed.
    user.Rights.SetValue("81", ",317,");
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    draft(7, 4, {{100, 2, 10}, {101, 1, 20}});
    exec("UPDATE LabelCena SET LastCena_P = 8 WHERE IdLabel = 100");
    exec("UPDATE LabelCena SET LastCena_P = 24 WHERE IdLabel = 101");
    // A supplier and its link to goods 100. Goods 101 gets no link, so the supplier's label has to
    // become empty when the cursor moves there.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (41, 3, '41', 'Опт')");
    exec("INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (100, 41)");
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        t.first();
        // Toggles the panel; the same command closes it at the end.
        f.itemShowLastCena_PClick();
        EXPECT_TRUE(f.pnlLastCena_P->visible());
        EXPECT_EQ(f.lblPost->caption(), "Опт");
        EXPECT_NE(f.lblLastCena_P->caption().find("8.00"), std::string::npos);
        // 10 against a purchase price of 8 is 25 % above it.
        EXPECT_NE(f.lblLastCena_P->caption().find("(25%)"), std::string::npos);
        EXPECT_NE(f.lblLastCena_P->font().color, qx::ui::color::Red);
        // Moving the cursor is enough: the panel is refreshed by the table's scrolling. 20 against
        // 24 is 16.67 % below, hence the minus sign and the red.
        t.next();
        EXPECT_EQ(f.lblPost->caption(), "");
        EXPECT_NE(f.lblLastCena_P->caption().find("(-16.67%)"), std::string::npos);
        EXPECT_EQ(f.lblLastCena_P->font().color, qx::ui::color::Red);
        f.itemShowLastCena_PClick();
        EXPECT_FALSE(f.pnlLastCena_P->visible());
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    exec("DELETE FROM LabelIn");
}

// Three scripted row cards answer three calls of the edit command in the order they were set up: a
// remark from the list, a free text, and a cancelled change.
TEST_F(FrmDocTest, TheRowCardTakesTheQuantityAndARemarkPickedFromTheListOrTyped) {
    shop->Service<TDocumentSettings>().UseDocRowPrim = true;
    // Remarks 91 and 92 have the type offered for rows, 93 has another type and must not appear.
    // The list is sorted by name, so it comes in the reverse of the order of insertion.
    exec("DELETE FROM SprPrim");
    exec("INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (91, 12, 'Хрупкое')");
    exec("INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (92, 12, 'Срочно')");
    exec("INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (93, 14, 'Пересорт')");
    draft(7, 4, {{100, 2, 10}});
    std::vector<std::string> offered;
    // First the quantity and a remark of the list.
    app().responder().whenShown("frmDocRowKart").action([&](Form& form) {
        auto& card = dynamic_cast<TfrmDocRowKart&>(form);
        EXPECT_TRUE(card.pnlInputPrim->visible());
        EXPECT_EQ(card.edtKol->GetValue(), 2);
        EXPECT_EQ(card.pnlLabel->CodeText(), "A1");
        card.edtKol->SetValue(3);
        // Has to be scripted before the button is pressed, because pressing it opens the list and
        // waits for its result.
        app().responder().whenShown("TcsFormSpr").action([&](Form&) {
            qx::db::DataSet* ds = card.pnlPrim->ListForm()->DataSource.dataSet();
            for (ds->first(); !ds->eof(); ds->next()) offered.push_back(Trim(ds->fieldByName("Name").asString()));
            // Puts the list on the wanted remark; confirming the list then takes the row the
            // cursor stands on.
            ASSERT_TRUE(ds->locate("NAME", qx::db::Value(std::string("Срочно"))));
        }).result(mr::Ok);
        card.pnlPrim->OnButtonClick();
        EXPECT_EQ(Trim(card.pnlPrim->CodeText()), "Срочно");
        EXPECT_TRUE(card.BtnOk1Click());
    });
    // Then a text of the user's own.
    app().responder().whenShown("frmDocRowKart").action([](Form& form) {
        auto& card = dynamic_cast<TfrmDocRowKart&>(form);
        EXPECT_EQ(Trim(card.pnlPrim->CodeText()), "Срочно");
        card.pnlPrim->SetCodeText("Не кантовать");
        EXPECT_TRUE(card.BtnOk1Click());
    });
    // A cancelled card leaves the row as it was.
    app().responder().whenShown("frmDocRowKart").action([](Form& form) {
        auto& card = dynamic_cast<TfrmDocRowKart&>(form);
        card.edtKol->SetValue(9);
        card.pnlPrim->SetCodeText("Забыть");
    }).result(mr::Cancel);
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemEditKol->enabled());
        qx::db::LocalTable& t = *f.Document->LocalTable();
        EXPECT_TRUE(f.itemEditKolClick());
        EXPECT_EQ(shown(f), "A1:3:10");
        EXPECT_EQ(Trim(t["Prim"].asString()), "Срочно");
        EXPECT_TRUE(f.itemEditKolClick());
        // False for the cancelled card. Its 9 and its remark stay out of the row, as the
        // comparisons below and the stored text show.
        EXPECT_FALSE(f.itemEditKolClick());
        EXPECT_EQ(shown(f), "A1:3:10");
        EXPECT_EQ(f.RowsTotal().toString(), "30");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(offered, (std::vector<std::string>{"Срочно", "Хрупкое"}));
    EXPECT_EQ(saved(7), "100:3:30.00");
    EXPECT_EQ(Trim(value("SELECT Prim FROM Doc WHERE IdDoc = 7").asString()), "Не кантовать");
}

// The chosen storage places are collected in a local table beside the rows and written to
// DocByCell together with the document, so the stored place 5 and the new place 6 are both there
// after OK.
TEST_F(FrmDocTest, TheOutgoingPlacesOfARowAreChosenInTheFormAndSavedWithTheDocument) {
    // The kind builds its cell documents: the places of rows are offered.
    exec("UPDATE Moves SET AutoDocByCell = 1 WHERE Id = 4");
    shop->UseKartByCell = true;
    draft(8, 4, {{100, 5, 10}});
    exec("DELETE FROM DocByCell");
    exec("DELETE FROM KartByCell");
    // The stock by cells: 9 pieces of goods 100 lie in cell 6 of section 10, the section of the
    // document. This is the place picked for the second line.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 100, 2, 1, 6, 0, 9)");
    exec("INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, IdStellage, IdCell, "
         "Kol) VALUES (1, 8, 10, '-', 81, 100, 2, 1, 5, 1)");
    // Kept outside the form, since the name is needed after the form has gone to see that its
    // table was dropped.
    std::string table;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.Document, nullptr);
        // Built from the name of the rows table by replacing its first two characters: the tail of
        // "d_..." follows "dbc_". The two tables of one working copy can thus be matched by name.
        table = f.Document->CellTableName;
        ASSERT_FALSE(table.empty());
        // Named after the rows table: its time stamp and user.
        EXPECT_EQ(table, "dbc_" + f.Document->LocalTableName.substr(2));
        EXPECT_TRUE(f.itemKartByCellOut->visible());
        EXPECT_TRUE(f.itemKartByCellOut->enabled());
        // The row's window lists its saved place; a second one is taken from
        // the item's card in the document's section.
        app().responder().whenShown("frmKartByCell").action([](Form& w) {
            auto& cells = static_cast<TfrmKartByCell&>(w);
            EXPECT_TRUE(cells.LocalDoc());
            // The place saved for row 81, cell 5 with a quantity of 1, was copied into the local
            // table when the form opened.
            EXPECT_EQ(cells.List().recordCount(), 1);
            // Two more windows are scripted before the insert: the item's card, where the place is
            // selected, and the one that asks for the quantity.
            app().responder().whenShown("frmKartByCellInsertFromKart").action([](Form& c) {
                static_cast<TfrmKartByCellInsertFromKart&>(c).BtnSelectClick();
            });
            app().responder().whenShown("frmKartByCellDocOutKart").action([](Form& d) {
                static_cast<TfrmKartByCellDocOutKart&>(d).edtKol->setValue(3.0);
                d.setModalResult(mr::Ok);
            });
            cells.BtnInsertClick();
            EXPECT_EQ(cells.List().recordCount(), 2);
        }).result(mr::Ok);
        f.itemKartByCellOutClick();
        // Until this point the second place exists in the local table alone.
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 8, false));
    EXPECT_EQ(value("SELECT LIST(r, ' ') FROM (SELECT IdRowDoc || ':' || TypeMove || ':' || IdSection || ':' || IdCell "
                    "|| ':' || CAST(Kol AS NUMERIC(9,0)) AS r FROM DocByCell WHERE IdDoc = 8 ORDER BY IdCell)")
                  .asString(),
              "81:-:10:5:1 81:-:10:6:3");
    // The working table goes with the form.
    EXPECT_FALSE(local->tableExists(table));
    exec("UPDATE Moves SET AutoDocByCell = 0 WHERE Id = 4");
    shop->UseKartByCell = false;
}

// Places shown from the document's own cell table need that table: without
// storage places kept the kind's setting is told to be wrong and switched
// off for the document; places shown from the server need no table.
TEST_F(FrmDocTest, PlacesShownFromTheCellTableOfADocumentWithoutOneAreRefused) {
    struct Case {
        const char* Setting;
        bool ByCell;
        // Empty when no message is expected, so the two allowed cases also prove that nothing was
        // said.
        std::string Told;
        int ShowCell;
    };
    const Case cases[] = {
        {"SHOWCELL=1", false, "Ошибка при показе мест хранения. Исправьте настройки", 0},
        {"SHOWCELL=1", true, "", 1},
        {"SHOWCELL=2", false, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Setting) + (c.ByCell ? " by cell" : ""));
        // Every case drafts document 8 again, so the previous one has to be deleted first.
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("UPDATE Moves SET SettingValues = :S WHERE Id = 4", {{"S", qx::db::Value(std::string(c.Setting))}});
        shop->UseKartByCell = c.ByCell;
        draft(8, 4, {{100, 5, 10}});
        boxes.clear();
        // The setting that the form works with, read from its own copy of the kind: in the refused
        // case it has become 0 although the stored kind still says 1.
        int showCell = -1;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            showCell = dynamic_cast<TfrmDoc&>(form).Move.ShowCell;
        }).result(mr::Cancel);
        OpenDoc(*shop, 8, false);
        EXPECT_EQ(joined(boxes), c.Told);
        EXPECT_EQ(showCell, c.ShowCell);
    }
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 4");
    shop->UseKartByCell = false;
}

// A pure calculation, tried without the form or the database. It returns the amount to take off
// and not the rounded sum, so 0.00 means the sum stays.
TEST(DocFormSaveRounding, TheKindsOptionTakesTheSumDownToItsStep) {
    struct Case {
        int option;
        const char* amount;  // taken off 12.37
    };
    // 12.37 at option 1 rounds to 12.4 and lies between 12.35 and that, so 0.02 comes off. Option
    // 2 goes down to 12.30, option 3 to 12.00 and option 5 to 10.00. Options 3 and 4 agree for
    // this sum, and 0 and 6 take nothing off.
    const Case cases[] = {{0, "0.00"}, {1, "0.02"}, {2, "0.07"}, {3, "0.37"}, {4, "0.37"}, {5, "2.37"}, {6, "0.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(DocSumRoundingAmount(Currency::fromDouble(12.37), c.option).toFixed(2), c.amount) << c.option;
    // Rounded up to the next step: 12.38 to one decimal is 12.4, five kopecks below it.
    EXPECT_EQ(DocSumRoundingAmount(Currency::fromDouble(12.38), 1).toFixed(2), "0.03");
}

// Header, rows, log and payment links are saved as one: a database error in one of them must undo
// the others, and the form must keep its working copy so that the user can press OK again.
TEST_F(FrmDocTest, AFailureAtAnyStepTakesTheWholeSaveBackAndASecondOkSaves) {
    // Each step of the save made to fail in turn by a trigger on its table.
    const struct {
        const char* step;
        const char* trigger;
    } cases[] = {
        {"header", "FOR Main BEFORE UPDATE"},
        {"rows", "FOR Doc BEFORE UPDATE"},
        {"log", "FOR DocAction BEFORE INSERT"},
        {"payment links", "FOR PlatByDoc BEFORE UPDATE"},
    };
    // Matches the kind of counterparty in the PlatByDoc rows below, so the save has payment links
    // to bring up to date.
    exec("UPDATE Type_oper SET TypeKontrAgent = 2 WHERE Id = 3");
    exec("CREATE EXCEPTION FrmDocSaveFail 'step refused'");
    int id = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        draft(++id, 4, {{100, 2, 10}});
        // DateDoc is left out and is therefore null: the save fills it, and a save taken back
        // leaves it null.
        exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (:Id, 900, :Id, 2, 5)",
             {{"Id", qx::db::Value(id)}});
        // One trigger name serves all the cases, since it is dropped within the case before the
        // next one creates it again on another table.
        exec(std::string("CREATE TRIGGER FrmDocSaveFail_T ") + c.trigger + " AS BEGIN EXCEPTION FrmDocSaveFail; END");
        // The log isn't emptied between tests, so it is compared with its size before this save
        // and not with zero.
        const qx::db::Value actionsBefore = value("SELECT COUNT(*) FROM DocAction");
        // The id is captured by value, the count by reference; both are still those of this pass,
        // because the action runs within OpenDoc.
        app().responder().whenShown("frmDoc").action([this, id, &actionsBefore](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            EXPECT_TRUE(f.ChangeRowKol(5));
            // A failed save returns false and the form stays open; otherwise nothing that follows
            // in this action could work.
            EXPECT_FALSE(f.BtnOkClick());
            // Nothing of the save stays: rows, header, log and links as before.
            EXPECT_EQ(saved(id), "100:2:20.00");
            EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asInt64(), 0);
            EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), actionsBefore.asInt64());
            EXPECT_TRUE(value("SELECT DateDoc FROM PlatByDoc WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).isNull());
            // The form keeps its rows; once the step works again OK saves them.
            EXPECT_EQ(shown(f), "A1:5:10");
            // Removes the cause while the form is still open, so the second OK meets a working
            // database with the same rows.
            exec("DROP TRIGGER FrmDocSaveFail_T");
            EXPECT_TRUE(f.BtnOkClick());
        });
        EXPECT_TRUE(OpenDoc(*shop, id, false));
        EXPECT_EQ(saved(id), "100:5:50.00");
        EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asInt64(), 1);
        // The date as one number for comparison: 2024 x 10000 + 3 x 100 + 1 = 20240301, the date
        // of the draft.
        EXPECT_EQ(value("SELECT EXTRACT(YEAR FROM DateDoc) * 10000 + EXTRACT(MONTH FROM DateDoc) * 100 + "
                        "EXTRACT(DAY FROM DateDoc) FROM PlatByDoc WHERE Id = :Id",
                        {{"Id", qx::db::Value(id)}})
                      .asInt64(),
                  20240301);
        EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    }
    // Possible once the last trigger that raises this exception is gone.
    exec("DROP EXCEPTION FrmDocSaveFail");
    exec("UPDATE Type_oper SET TypeKontrAgent = 0 WHERE Id = 3");
}

// Rows left on the disk by an interrupted session are appended to those of the open document; they
// don't replace them.
TEST_F(FrmDocTest, RowsOfALostWorkingCopyComeBackFromTheDisk) {
    draft(9, 4, {{100, 2, 10}, {101, 1, 20}, {100, 3, 10}});
    // The shape of a working table's name: a date, a time and the user's id at the end. The
    // restore dialog has to recognise it as a lost copy of this user.
    const std::string lost = "d_01012026_101010_" + std::to_string(user.UserId);
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The working copy of a session that never saved: a copy of these rows.
        local->copyTable(f.Document->LocalTableName, lost);
        EXPECT_EQ(f.itemReadDocFromDisk->caption(), "Восстановить с диска");
        EXPECT_TRUE(f.itemReadDocFromDisk->enabled());
        app().responder().whenShown("frmDocRepairLocal").action([&](Form& w) {
            auto& d = dynamic_cast<TfrmDocRepairLocal&>(w);
            // One file, although the working table of the open document lies in the same directory
            // under a name of the same shape.
            ASSERT_EQ(d.Files.size(), 1u);
            EXPECT_EQ(d.Files[0].TableName(), lost);
            // Setting the index doesn't by itself show the details; the click that follows fills
            // in the row count and the chosen table.
            d.FileList->setItemIndex(0);
            d.FileList->click();
            EXPECT_EQ(d.lblCountRow->caption(), "3");
            EXPECT_EQ(d.ChosenTable(), lost);
            d.SpeedButton1->click();
        });
        f.itemReadDocFromDisk->click();
        // The draft's three rows stand first and the restored ones after them in their own order.
        // Nothing is folded, although goods and prices repeat.
        EXPECT_EQ(shown(f), "A1:2:10 B2:1:20 A1:3:10 A1:2:10 B2:1:20 A1:3:10");
        // Leaving the dialog takes nothing.
        app().responder().whenShown("frmDocRepairLocal").result(mr::Cancel);
        EXPECT_FALSE(f.itemReadDocFromDiskClick());
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 9, false));
    // Six rows in the database: restored rows are saved as new ones beside the old and don't
    // overwrite them.
    EXPECT_EQ(saved(9), "100:2:20.00 101:1:20.00 100:3:30.00 100:2:20.00 101:1:20.00 100:3:30.00");
    // The restore leaves an entry in the log that names the table it read.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE Prim = :P",
                    {{"P", qx::db::Value("Восстановление накладной с локального диска <" + lost + ">")}})
                  .asInt64(),
              1);
}

// A rows file another program holds is refused at once, and the user is told.
TEST_F(FrmDocTest, ARowsFileHeldElsewhereIsRefusedAndSaid) {
    // The table can't be opened while someone holds it exclusively; the restore must report this
    // and leave the document as it is.
    draft(14, 4, {{100, 2, 10}});
    const std::string lost = "d_03012026_101010_" + std::to_string(user.UserId);
    std::vector<std::string> listed;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        local->copyTable(f.Document->LocalTableName, lost);
        // Holds the lost table open for the whole action, the final OK included, since it is a
        // local object of that block.
        qx::db::LocalTable holder(*local, lost);
        holder.setExclusive(true);
        holder.open();
        app().responder().whenShown("frmDocRepairLocal").action([&](Form& w) {
            auto& d = dynamic_cast<TfrmDocRepairLocal&>(w);
            ASSERT_EQ(d.Files.size(), 1u);
            d.FileList->setItemIndex(0);
            d.FileList->click();
            d.SpeedButton1->click();
        });
        // The messages about rows or files not restored appear in this window. Its lines are
        // copied out, because the window is gone when they are compared.
        app().responder().whenShown("TfrmInfoMemo").action([&](Form& m) {
            listed = static_cast<TfrmInfoMemo&>(m).Memo->lines();
            m.setModalResult(mr::Ok);
        });
        // False: not a single row was taken over. The document can still be saved with what it
        // had.
        EXPECT_FALSE(f.itemReadDocFromDiskClick());
        EXPECT_EQ(shown(f), "A1:2:10");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 14, false));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "Файл не прочитан: Таблица '" + lost + "' открыта монопольно");
    EXPECT_EQ(saved(14), "100:2:20.00");
}

// Restored rows of a cash-desk kind reach the register like typed ones: a
// line the register refuses is not restored and is listed.
TEST_F(FrmDocTest, RestoredRowsOfACashKindAreRegisteredOrRefused) {
    // Two rows, so that one can be accepted and the other refused in the same restore.
    draft(13, 3, {{100, 2, 10}, {101, 1, 20}});
    const std::string lost = "d_02012026_101010_" + std::to_string(user.UserId);
    std::vector<std::string> listed;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        local->copyTable(f.Document->LocalTableName, lost);
        app().responder().whenShown("frmDocRepairLocal").action([&](Form& w) {
            auto& d = dynamic_cast<TfrmDocRepairLocal&>(w);
            ASSERT_EQ(d.Files.size(), 1u);
            d.FileList->setItemIndex(0);
            d.FileList->click();
            d.SpeedButton1->click();
        });
        app().responder().whenShown("TfrmInfoMemo").action([&](Form& m) {
            listed = static_cast<TfrmInfoMemo&>(m).Memo->lines();
            m.setModalResult(mr::Ok);
        });
        // The answers for the two restored rows in turn. They are scripted here, after the form
        // has opened, so that the opening can't use them up.
        reg->scriptResults("Registration", {0, -3810});
        // True although one row was refused: what could be registered was restored.
        EXPECT_TRUE(f.itemReadDocFromDiskClick());
        EXPECT_EQ(shown(f), "A1:2:10 B2:1:20 A1:2:10");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 13, false));
    // The tape has a single sale. The rows of the draft itself aren't registered by a restore, and
    // the refused line leaves no trace before the receipt is closed.
    EXPECT_EQ(reg->Tape, (std::vector<std::string>{"продажа Мыло 2*10.00 отд.0", "закрыт чек 1"}));
    ASSERT_EQ(listed.size(), 1u);
    // Compares the beginning alone: a search that may start at position 0 only finds a prefix. The
    // rest is the register's own wording.
    EXPECT_EQ(listed[0].rfind("Строка 2 не восстановлена: Ошибка ККМ: ", 0), 0u) << listed[0];
    EXPECT_EQ(saved(13), "100:2:20.00 101:1:20.00 100:2:20.00");
}

// The check subtracts what other documents have reserved. Goods 100 have 2 in stock, 3 reserved by
// document 998 and 4 wanted here, which goes below zero; goods 101 have 9 for a quantity of 1.
TEST_F(FrmDocTest, TheRedStockCheckMarksTheRowThatGoesBelowZero) {
    draft(11, 4, {{100, 4, 10}, {101, 1, 20}});
    exec("DELETE FROM Kart");
    exec("DELETE FROM TempKart");
    // Both sides of the document get the same stock, so the result doesn't depend on which section
    // the check looks at.
    for (int section : {10, 30}) {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:Id, 100, :S, 0, 2)",
             {{"Id", qx::db::Value(2000 + section)}, {"S", qx::db::Value(section)}});
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:Id, 101, :S, 0, 9)",
             {{"Id", qx::db::Value(3000 + section)}, {"S", qx::db::Value(section)}});
    }
    // The reservations belong to another document. Those of the document being checked would be
    // its own quantity counted twice.
    exec("INSERT INTO TempKart (Id, IdRow, IdLabel, IdSection, Kol, IdDoc, DocIsOpen) VALUES (901, 77, 100, 10, 3, 998, 1)");
    exec("INSERT INTO TempKart (Id, IdRow, IdLabel, IdSection, Kol, IdDoc, DocIsOpen) VALUES (902, 78, 100, 30, 3, 998, 1)");
    std::string marks;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_EQ(f.itemCheckRedKol->caption(), "Проверка документа на \"Красные остатки\"");
        ASSERT_TRUE(f.itemCheckRedKol->visible());
        f.itemCheckRedKol->click();
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // Reads the marks from top to bottom: a row that falls short gets the grid's insert
        // symbol, the others stay empty.
        for (t.first(); !t.eof(); t.next()) marks += "[" + Trim(t["Ins"].asString()) + "]";
        f.BtnCancel1->click();
    });
    OpenDoc(*shop, 11, false);
    EXPECT_EQ(marks, "[" + TSymbolInGrid().GetInsSymbol() + "][]");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Внимание!!! Найдено 1 позиций с отрицательным количеством. \rПроверьте документ");
}

// Two things that depend on who is at the desk: the cash drawer needs its own right, and another
// user can lend their rights for a time, which a label at the bottom shows.
TEST_F(FrmDocTest, TheDrawerNeedsItsRightAndASubstituteUserShowsAtTheBottom) {
    draft(12, 3, {{100, 1, 10}});
    exec("DELETE FROM Users WHERE Id = 51");
    // A second user with a password of their own, stored as a hash, so the login below goes
    // through the real check.
    exec("INSERT INTO Users (Id, UserCode, UserName, PassHash, Status) VALUES (51, 'CHIEF', 'Старший', :H, 0)",
         {{"H", qx::db::Value(HashUserPassword("2", 2000))}});
    // Replaces the login window by a direct login; the previous one is kept and put back at the
    // end.
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("CHIEF", "2"); });
    const struct {
        const char* rights;
        bool drawer;
    } cases[] = {{"7=,1,2,3,4,5,6,14,\r\n345=,346,\r\n", true}, {"7=,1,2,3,4,5,6,14,\r\n", false}};
    for (const auto& c : cases) {
        user.Rights.SetText(c.rights);
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            EXPECT_EQ(f.itemOpenBox->visible(), c.drawer) << c.rights;
            // The command tests the right itself and doesn't rely on the hidden menu item.
            EXPECT_EQ(f.itemOpenBoxClick(), c.drawer) << c.rights;
            EXPECT_FALSE(f.lblTempUser->visible());
            // The same item starts and ends the substitution: the first click logs the other user
            // in, the second, further down, returns to the own rights.
            f.itemTempUser->click();
            EXPECT_TRUE(f.IsTimeUser);
            EXPECT_TRUE(f.lblTempUser->visible());
            EXPECT_EQ(f.lblTempUser->caption(), "Дополнительные права: Старший");
            f.itemTempUser->click();
            EXPECT_FALSE(f.IsTimeUser);
            EXPECT_FALSE(f.lblTempUser->visible());
            f.BtnCancel1->click();
        });
        OpenDoc(*shop, 12, false);
    }
    SetLoginDialog(previousLogin);
}

// Lines of the data terminal are "barcode;quantity". Lines of one barcode are added up, 2 + 3 = 5,
// and a barcode that no goods item has is left out. The price comes from the goods' price of 10.
TEST_F(FrmDocTest, TerminalLinesBecomeRowsOfTheOpenDocument) {
    draft(13, 4, {{101, 1, 20}});
    exec("UPDATE Label SET BarCode = '4600000000011' WHERE Id = 100");
    // The reader is a hook for the device. It is replaced by fixed lines and has to be restored,
    // since it isn't part of the form.
    const TerminalLinesReader previousReader = SetTerminalLinesReader([](std::vector<std::string>& Lines) {
        Lines = {"4600000000011;2", "999;1", "4600000000011;3"};
        return 2;
    });
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.itemLinkToTerminal->visible());
        boxes.clear();
        f.itemLinkToTerminal->click();
        // The new row comes after the row that was there.
        EXPECT_EQ(shown(f), "B2:1:20 A1:5:10");
        // The form's counter and the document's counter of row numbers must stay in step, or the
        // next row added by hand would get a number already in use.
        EXPECT_EQ(f.State.Totals.LastNRow, f.Document->LastNRow);
        // The cursor stands on B2 after shown; its number is one below the last given, which
        // belongs to the row just added.
        EXPECT_EQ(qx::db::intOf(*f.Document->LocalTable(), "NRow") + 1, f.State.Totals.LastNRow);
        f.BtnCancel1->click();
    });
    OpenDoc(*shop, 13, false);
    SetTerminalLinesReader(previousReader);
    exec("UPDATE Label SET BarCode = NULL WHERE Id = 100");
}

// The scanning window is a plug-in that works directly on the local table. The form has to read
// its rows again afterwards and append the goods found in addition.
TEST_F(FrmDocTest, ScannedCountsComeBackAndScannedGoodsAreAppended) {
    draft(14, 4, {{101, 1, 20}});
    // A copy of the whole set of plug-ins, so that putting it back at the end also removes the
    // function that refers to this test's variables.
    const TDocFormPlugIns previousPlugIns = DocFormPlugIns();
    const struct {
        bool accept;
        const char* rows;
    } cases[] = {{true, "B2:3:20 A1:2:10"}, {false, "B2:1:20"}};
    for (const auto& c : cases) {
        DocFormPlugIns().ScannerAccept = [&](const TDocScannerAccept& Request, bool& Accepted) {
            Accepted = c.accept;
            // Returning true with Accepted at false means that the plug-in ran and the user
            // declined; the rows must stay as they were.
            if (!c.accept) return true;
            // The stand-in scanning counted 3 of the row and found goods 100 twice.
            local->execSql("UPDATE \"" + Request.LocalTableName + "\" SET Kol = 3, InputKol = 3, Summa = 60");
            // The list of added goods is optional, so the pointer is looked at first. The pair is
            // a goods id and a count; the price of 10 is found by the form.
            if (Request.AddedGoods) Request.AddedGoods->push_back({100, 2});
            return true;
        };
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_TRUE(f.itemScannerAccept->visible());
            EXPECT_EQ(f.itemScannerAcceptClick(), c.accept);
            EXPECT_EQ(shown(f), c.rows);
            f.BtnCancel1->click();
        });
        OpenDoc(*shop, 14, false);
    }
    DocFormPlugIns() = previousPlugIns;
}

// Price groups are kept on the goods and not in the document: both commands write to Label at
// once, which is why their effect remains although the form is left by Cancel.
TEST_F(FrmDocTest, MarkedGoodsJoinThePriceGroupTheyShareAndLeaveItOnlyWhenConfirmed) {
    draft(15, 4, {{100, 1, 10}, {101, 1, 20}});
    exec("UPDATE Label SET IdPriceGroup = 7 WHERE Id = 100");
    exec("UPDATE Label SET IdPriceGroup = 12 WHERE Id = 101");
    shop->UsePriceGroups = true;
    user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n304=,1,\r\n");
    // Both groups in the order of the goods ids; a missing group reads as 0, so the list has two
    // entries in each state.
    auto groupsNow = [] {
        return value("SELECT LIST(COALESCE(IdPriceGroup, 0), ',') FROM (SELECT IdPriceGroup FROM Label "
                     "WHERE Id IN (100, 101) ORDER BY Id)")
            .asString();
    };
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.miPriceGroups->visible());
        // Nothing marked: nothing done.
        EXPECT_FALSE(f.miUnionInPriceGroupsClick());
        f.itemSelectAllClick();
        // The goods ids of the marked rows as a list with commas, in row order.
        EXPECT_EQ(f.GetMarkedLabelIds(), "100,101");
        f.miUnionInPriceGroups->click();
        // The goods came from the groups 7 and 12 and end up together in 12; no new group is made.
        EXPECT_EQ(groupsNow(), "12,12");
        // "Отмена" to the question writes nothing.
        answer = mr::Cancel;
        EXPECT_FALSE(f.miUnUnionInPriceGroupsClick());
        EXPECT_EQ(groupsNow(), "12,12");
        answer = mr::Ok;
        // Confirmed, both goods leave the group and read 0.
        EXPECT_TRUE(f.miUnUnionInPriceGroupsClick());
        EXPECT_EQ(groupsNow(), "0,0");
        f.BtnCancel1->click();
    });
    // Counted from what earlier tests of the suite logged for these goods.
    auto labelActions = [] {
        return value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABEL' AND IdDoc IN (100, 101)").asInt64();
    };
    // Taken before the form opens, so that the difference counts this form's entries alone.
    const std::int64_t actionsBefore = labelActions();
    OpenDoc(*shop, 15, false);
    answer = 1;
    shop->UsePriceGroups = false;
    // Two goods, each logged once for joining and once for leaving. The declined question adds
    // nothing.
    EXPECT_EQ(labelActions() - actionsBefore, 4);
}

// A saved document shown read-only: its rows are marked by their Doc ids
// (Space, "Отметить все строки"), the first column shows the mark, and the
// price groups take the goods of the marked rows from the server's rows.
TEST_F(FrmDocTest, AReadOnlyViewMarksItsRowsForThePriceGroups) {
    // Viewing has no working copy to hold a mark in, so the marks are kept by the form and the
    // rows come from the server's query.
    draft(16, 4, {{100, 1, 10}, {101, 1, 20}});
    exec("UPDATE Label SET IdPriceGroup = 0 WHERE Id IN (100, 101)");
    shop->UsePriceGroups = true;
    user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n304=,1,\r\n");
    std::string marked, allMarked, firstText;
    bool shownItems = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.IsViewOnly());
        shownItems = f.miPriceGroups->visible();
        EXPECT_EQ(f.GetMarkedLabelIds(), "");
        EXPECT_FALSE(f.miUnionInPriceGroupsClick());  // nothing marked
        f.RowsQuery()->first();
        // The key goes to the active control, so the grid needs the focus for Space to mark a row.
        f.setActiveControl(f.grdRows);
        f.pressKey(vk::Space);
        marked = f.GetMarkedLabelIds();
        // A cell is put together by hand and given to the drawing handler to see what text it
        // would paint, without a screen.
        GridCell cell;
        cell.row = 0;
        cell.column = 0;
        cell.text = "A1";
        // The handler may be empty, and calling an empty one would throw; the text would then stay
        // "A1" and the comparison below would fail with a clear message.
        if (f.grdRows->OnDrawCell) f.grdRows->OnDrawCell(*f.grdRows, cell);
        firstText = cell.text;
        f.itemSelectAllClick();
        allMarked = f.GetMarkedLabelIds();
        EXPECT_TRUE(f.miUnionInPriceGroupsClick());
        f.itemDeselectAllClick();
        EXPECT_EQ(f.GetMarkedLabelIds(), "");
    }).result(mr::Cancel);
    OpenDoc(*shop, 16, true);
    shop->UsePriceGroups = false;
    EXPECT_TRUE(shownItems);
    EXPECT_EQ(marked, "100");
    EXPECT_NE(firstText, "A1");
    // The mark is written in front of the code with a blank between them, so the code itself can
    // still be read.
    EXPECT_EQ(firstText.substr(firstText.size() - 3), " A1");
    EXPECT_EQ(allMarked, "100,101");
    const std::string groups = value("SELECT LIST(DISTINCT IdPriceGroup, ',') FROM Label WHERE Id IN (100, 101)").asString();
    EXPECT_NE(groups, "0");
    // Without a comma there is one distinct value, so both goods share a group; that it isn't 0 is
    // compared just before.
    EXPECT_EQ(groups.find(','), std::string::npos);
    exec("UPDATE Label SET IdPriceGroup = 0 WHERE Id IN (100, 101)");
}

// The filter matches the beginning of the code or the name, without regard to case. It narrows the
// view, and the save has to work on the whole table all the same.
TEST_F(FrmDocTest, TheFragmentFilterNarrowsTheRowsAndTheSaveSeesThemAll) {
    draft(96, 4, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        const struct {
            const char* typed;
            // A middle part such as "етка" finds nothing in a working copy, and "%" is an ordinary
            // character here, not a wildcard. An empty text shows the rows again.
            const char* rows;
        } cases[] = {{"щ", "B2:1:20"}, {"ЩЕТ", "B2:1:20"}, {"a", "A1:2:10"}, {"етка", ""}, {"%", ""}, {"", "A1:2:10 B2:1:20"}};
        // The navigator's filter toggle shows the edit and puts the caret
        // in it; up again, it empties and hides it and every row shows.
        EXPECT_FALSE(f.edtFilter->visible());
        // A reference to the navigator's button, kept because its pressed state is looked at once
        // more after the save.
        ToolButton& toggle = *f.DBNavigator11->Buttons(nbFilter1);
        ASSERT_TRUE(toggle.visible());
        toggle.click();
        EXPECT_TRUE(f.pnlFilter->visible());
        EXPECT_TRUE(f.edtFilter->visible());
        EXPECT_EQ(f.activeControl(), f.edtFilter);
        f.typeText("щ");
        EXPECT_EQ(shown(f), "B2:1:20");
        toggle.click();
        EXPECT_FALSE(f.edtFilter->visible());
        EXPECT_EQ(f.edtFilter->text(), "");
        EXPECT_EQ(shown(f), "A1:2:10 B2:1:20");
        toggle.click();
        for (const auto& c : cases) {
            f.edtFilter->setText(c.typed);
            EXPECT_EQ(shown(f), c.rows) << c.typed;
        }
        f.edtFilter->setText("щ");
        // Changes B2, the row the filter shows, while A1 is hidden.
        EXPECT_TRUE(f.ChangeRowKol(4));
        // OK takes the filter off before saving: afterwards the edit is empty, the toggle is up,
        // and the hidden A1 is in the database too.
        EXPECT_TRUE(f.BtnOkClick());
        EXPECT_EQ(f.edtFilter->text(), "");
        EXPECT_FALSE(toggle.down());
    });
    EXPECT_TRUE(OpenDoc(*shop, 96, false));
    EXPECT_EQ(saved(96), "100:2:20.00 101:4:80.00");
    // Viewing, the text is found anywhere in the name.
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Viewing uses the server's query, and there the middle part that found nothing before
        // does find B2.
        f.edtFilter->setText("етка");
        ASSERT_NE(f.grdRows->dataSource(), nullptr);
        qx::db::DataSet& rows = *f.grdRows->dataSource()->dataSet();
        std::string names;
        for (rows.first(); !rows.eof(); rows.next()) names += Trim(rows.fieldByName("Label_Code").asString()) + " ";
        EXPECT_EQ(names, "B2 ");
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 96, true));
}

// The totals, the numbering and the checks count every row, whatever the
// fragment filter shows.
TEST_F(FrmDocTest, WholeDocumentWorkSeesEveryRowWhateverTheFilterShows) {
    // A1 is hidden later on, yet it is the row in trouble: 2 in stock, 3 reserved elsewhere and 2
    // wanted here.
    draft(97, 4, {{100, 2, 10}, {101, 1, 20}});
    // The row the filter hides is short of stock: 2 left, 3 held by another document.
    for (int section : {10, 30}) {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:Id, 100, :S, 0, 2)",
             {{"Id", qx::db::Value(2000 + section)}, {"S", qx::db::Value(section)}});
        exec("INSERT INTO TempKart (Id, IdRow, IdLabel, IdSection, Kol, IdDoc, DocIsOpen) VALUES (:Id, 77, 100, :S, 3, 998, 1)",
             {{"Id", qx::db::Value(900 + section)}, {"S", qx::db::Value(section)}});
    }
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The line of totals as it was before the filter; it has to read the same after a recount
        // and a check with the filter on.
        const std::string total = f.lblRow->caption();
        EXPECT_NE(total.find("Строк: 2"), std::string::npos) << total;
        EXPECT_NE(total.find("Сумма: 40.00"), std::string::npos) << total;
        f.edtFilter->setText("щ");
        EXPECT_EQ(shown(f), "B2:1:20");
        f.RefreshRows(true);
        // The number of rows below zero. With the filter obeyed it would be 0, since the shown B2
        // isn't short.
        EXPECT_EQ(f.itemCheckRedKolClick(), 1);
        EXPECT_EQ(f.lblRow->caption(), total);
        // The check has marked A1 although it was hidden at that moment.
        EXPECT_EQ(f.GetMarkedLabelIds(), "100");
        // The filter is back on the row it showed.
        EXPECT_EQ(shown(f), "B2:1:20");
        f.edtFilter->setText("");
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string numbers;
        // Runs with the filter off, so that the numbers of both rows are seen. A recount of the
        // shown row alone would have given B2 the number 1.
        for (t.first(); !t.eof(); t.next())
            numbers += Trim(t["Code"].asString()) + "=" + std::to_string(qx::db::intOf(t, "nRow")) + " ";
        EXPECT_EQ(numbers, "A1=1 B2=2 ");
    }).result(mr::Cancel);
    OpenDoc(*shop, 97, false);
}

// The navigator's refresh button recounts the working copy as it is on the
// disk: a sum and a number changed there show in the totals, and the rows
// are numbered 1, 2, 3 again.
TEST_F(FrmDocTest, TheRefreshButtonRecountsTheTotalsAndRenumbersTheRows) {
    // The totals start at 20 + 20 + 10 = 50.
    draft(96, 4, {{100, 2, 10}, {101, 1, 20}, {100, 1, 10}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_NE(f.lblRow->caption().find("Сумма: 50.00"), std::string::npos) << f.lblRow->caption();
        qx::db::LocalTable& t = *f.Document->LocalTable();
        t.first();
        // Moves to the second row and returns its id; the cursor stays there, which is what the
        // refresh has to preserve.
        const int second = [&] {
            t.next();
            return qx::db::intOf(t, "IdRow");
        }();
        // Writes past the form into its table, so the totals in memory no longer agree with the
        // disk: 20 + 99 + 10 = 129 has to be found by reading.
        t.database().execSql("UPDATE \"" + f.Document->LocalTableName + "\" SET nRow = 7, Summa = 99 WHERE IdRow = " +
                             std::to_string(second));
        ASSERT_TRUE(f.DBNavigator11->Buttons(nbRefresh1)->visible());
        f.DBNavigator11->Buttons(nbRefresh1)->click();
        EXPECT_NE(f.lblRow->caption().find("Строк: 3"), std::string::npos) << f.lblRow->caption();
        EXPECT_NE(f.lblRow->caption().find("Сумма: 129.00"), std::string::npos) << f.lblRow->caption();
        // Still on the row it was on.
        EXPECT_EQ(qx::db::intOf(t, "IdRow"), second);
        std::string numbers;
        // Ordered by the row id so that the numbers are read in a fixed order, whatever order the
        // refresh left.
        t.setIndexFieldNames("IdRow");
        for (t.first(); !t.eof(); t.next()) numbers += std::to_string(qx::db::intOf(t, "nRow")) + " ";
        EXPECT_EQ(numbers, "1 2 3 ");
    }).result(mr::Cancel);
    OpenDoc(*shop, 96, false);
}

// A recount of a long document tells how far it is every 100 rows, then
// gives the keys back to the form; a percent discount set by a named value
// recounts without the window.
TEST_F(FrmDocTest, ARecountOfALongDocumentShowsItsProgressEveryHundredRows) {
    std::vector<std::array<double, 3>> rows;
    // Two goods in turn, 230 rows in all. Their ids run from 981 to 1210, which works because this
    // document is alone in the table.
    for (int i = 0; i < 230; ++i) rows.push_back({double(100 + i % 2), 1, 10});
    draft(98, 4, rows);
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.RefreshRows(true);
        // The last text shown: progress is told at 100 and 200, and the remaining 30 rows add
        // none.
        EXPECT_EQ(f.Wait().Text(), "Обновление данных: 200");
        EXPECT_FALSE(f.Wait().Window()->visible());
        // The wait window must not keep the focus once it is hidden, or the next key would go
        // nowhere.
        EXPECT_EQ(app().activeForm(), &f);
        EXPECT_NE(f.lblRow->caption().find("Строк: 230"), std::string::npos) << f.lblRow->caption();
        // Empties the text, so that a text found after the next recount would prove that the
        // window had been used.
        f.Wait().ShowMessage("");
        f.Wait().HideMessage();
        f.setActiveControl(f.grdRows);
        EXPECT_TRUE(f.boxReestrFieldsOnSetValue("PERCENTDISCOUNT", "0"));
        EXPECT_EQ(f.Wait().Text(), "");
        // The quiet mode lasts for that one recount and is switched off again.
        EXPECT_FALSE(f.IsQuietRefresh);
    }).result(mr::Cancel);
    OpenDoc(*shop, 98, false);
}

// An order row with nothing left to ship (10 ordered, 7 shipped, 3 refused)
// draws its quantity in the selection colour; one with 1 left does not.
TEST_F(FrmDocTest, AnOrderRowWithNothingLeftDrawsItsQuantityInTheSelectionColour) {
    // Inserts kind 48 or overwrites it if it exists, so the test can be repeated.
    exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, "
         "IsInvoice) VALUES (48, 'Заказ', '-', 0, 1, 7, 1, 1, 1) MATCHING (Id)");
    draft(97, 48, {{100, 10, 10}, {101, 10, 20}});
    // What is left is ordered less shipped less refused: 10 - 7 - 3 = 0 for this row, 10 - 7 - 2 =
    // 1 for the next.
    exec("UPDATE Doc SET KolInvoiceOut = 7, KolNoActual = 3 WHERE Id = 971");
    exec("UPDATE Doc SET KolInvoiceOut = 7, KolNoActual = 2 WHERE Id = 972");
    std::vector<bool> selection;
    app().responder().whenShown("frmDoc").action([&selection](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        int kol = -1;
        // The column is looked up by its field name, as its place in the grid is a matter of
        // layout. The ASSERT after the loop stops the test if it isn't there.
        for (int i = 0; i < f.grdRows->columnCount(); ++i)
            if (UpperCaseRus(f.grdRows->column(i)->fieldName()) == "KOL") kol = i;
        ASSERT_GE(kol, 0);
        for (int row = 0; row < 2; ++row)
            selection.push_back(f.grdRows->cellStyle(row, kol).background == qx::ui::color::Highlight);
    }).result(mr::Cancel);
    OpenDoc(*shop, 97, false);
    EXPECT_EQ(selection, (std::vector<bool>{true, false}));
}

// On the rows: the navigator's insert opens the row card on a new row with the
// focus on the goods; a code and a quantity typed key by key and then Esc
// leave no new row. Enter on a row opens the card on that row.
TEST_F(FrmDocTest, TheRowCardTypedIntoAndLeftByEscLeavesNoNewRow) {
    // The card is driven by keys and not by calls, so the tab order and the focus at the start are
    // part of what is tried.
    draft(7, 4, {{100, 2, 10}});
    double typedKol = -1;
    int typedLabel = -1, editedLabel = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.ActivePage = dpRows;
        // Steps run in the order they are chained: the values are read after the second Tab, when
        // the code has been resolved to goods 101, and Esc comes last.
        app()
            .responder()
            .whenShown("frmDocRowKart")
            .type("B2")
            .key(vk::Tab)
            .type("4")
            .key(vk::Tab)
            .action([&](Form& w) {
                auto& card = dynamic_cast<TfrmDocRowKart&>(w);
                typedLabel = card.pnlLabel->IdValue();
                typedKol = card.edtKol->GetValue();
            })
            .key(vk::Escape);
        // Opens the card and returns once Esc has closed it, so the count in the next line is that
        // of an abandoned insert.
        f.DBNavigator11->BtnClick(nbInsert1);
        EXPECT_EQ(f.Document->LocalTable()->recordCount(), 1);
        f.Document->LocalTable()->first();
        app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
            editedLabel = dynamic_cast<TfrmDocRowKart&>(w).pnlLabel->IdValue();
        }).result(mr::Cancel);
        // Enter opens the card from the grid, so the grid needs the focus first.
        f.grdRows->setFocus();
        f.dispatchKeyDown(vk::Return, shift::None);
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(typedLabel, 101);
    EXPECT_EQ(typedKol, 4);
    EXPECT_EQ(editedLabel, 100);
    // The count of rows and the sum of quantities in one text: nothing of the typed 4 was saved.
    EXPECT_EQ(value("SELECT COUNT(*) || ';' || CAST(SUM(Kol) AS INTEGER) FROM Doc WHERE IdDoc = 7").asString(), "1;2");
}

// With a model whose button is a tab stop (mode 2), a calculation the model
// finds invalid after OK keeps the card open although the row is written.
TEST_F(FrmDocTest, AnInvalidModelCalculationKeepsTheRowCardOpenAfterWriting) {
    // Clears the models of earlier tests. This one has no script and prices nothing; it merely
    // tests a value.
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO ModelCalc (Id, Name) VALUES (1, 'Проверка')");
    // The parameter is twice the quantity and valid below 5: a quantity of 4 gives 8 and is
    // refused, 1 gives 2 and passes.
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, ValidValue, DoStore, "
         "NDecimal) VALUES (1, 1, 1, 'A', 'Двойное', 'DOC.KOL * 2', 'A < 5', 1, 2)");
    exec("UPDATE Moves SET ModelsCalc = '3=1,2;' WHERE Id = 4");
    draft(7, 4, {{100, 2, 10}});
    exec("UPDATE Main SET IdModelCalc = 1 WHERE Id = 7");
    bool refused = true, accepted = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            card.edtKol->SetValue(4);
            // Lets the card work out what depends on the quantity, as leaving the edit would.
            card.RefreshForm(RowKartSender::Kol);
            // OK writes the row first and then asks the model, so a refusal here doesn't mean that
            // the row is unchanged.
            refused = !card.BtnOk1Click();
            // The row is in the table already; a valid quantity closes the card.
            f.Document->LocalTable()->edit();
            card.edtKol->SetValue(1);
            card.RefreshForm(RowKartSender::Kol);
            accepted = card.BtnOk1Click();
        });
        // True because the card closed with an accepted OK in the end; the refusal in between has
        // no bearing on it.
        EXPECT_TRUE(f.itemEditKolClick());
        EXPECT_TRUE(f.BtnOkClick());
    });
    boxes.clear();
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(accepted);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "Внимание !!! Произошла ошибка при расчете параметров. Проверьте калькуляцию"),
              boxes.end());
    EXPECT_EQ(value("SELECT CAST(Kol AS INTEGER) FROM Doc WHERE IdDoc = 7").asInt64(), 1);
    exec("UPDATE Moves SET ModelsCalc = NULL WHERE Id = 4");
}

// "Редактирование" from the popup keeps the row's goods item; the
// navigator's edit lets another be chosen unless the goods come from the
// contract.
TEST_F(FrmDocTest, OnlyTheNavigatorsEditLetsTheRowTakeAnotherGoodsItem) {
    draft(7, 4, {{100, 2, 10}});
    std::vector<bool> goodsEnabled;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Scripts the answer for the next row card alone, so it is called again before each of the
        // three openings.
        const auto look = [&] {
            app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
                goodsEnabled.push_back(dynamic_cast<TfrmDocRowKart&>(w).pnlLabel->Enabled());
            }).result(mr::Cancel);
        };
        look();
        f.itemEditKol->click();
        look();
        f.DBNavigator11->BtnClick(nbEdit1);
        // Switched on the form's state for the third opening, as if the goods were bound to a
        // contract, and off again after it.
        f.State.IsLabelFromContract = true;
        look();
        f.DBNavigator11->BtnClick(nbEdit1);
        f.State.IsLabelFromContract = false;
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    EXPECT_EQ(goodsEnabled, (std::vector<bool>{false, true, false}));
}

// A receipt document left without saving: its unfinished receipt is
// cancelled on the register when the form closes.
TEST_F(FrmDocTest, TheUnfinishedReceiptOfAnUnsavedDocumentIsCancelledOnClosing) {
    // The changed row has opened a sale on the register which can't stay there when the document
    // isn't saved.
    draft(98, 3, {{100, 2, 10}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        EXPECT_TRUE(dynamic_cast<TfrmDoc&>(form).ChangeRowKol(3));
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 98, false));
    // The whole new quantity of 3 was sold, then the receipt as a whole was cancelled; no
    // line-by-line cancellation is made.
    EXPECT_EQ(joined(reg->Tape), "продажа Мыло 3*10.00 отд.0 | чек аннулирован");
    EXPECT_EQ(saved(98), "100:2:20.00");
}

// Goods categories by section: the section's "1;2; 5" and the buyer's
// "2,5,7" allow 2 and 5, and the row card's goods panel takes them.
TEST_F(FrmDocTest, TheSectionsAndTheCounterpartysCategoriesLimitTheGoodsOfTheRowCard) {
    // Lists may be separated by semicolons, commas and blanks. The section's 1, 2, 5 and the
    // buyer's 2, 5, 7 have 2 and 5 in common.
    exec("UPDATE CommonSpr SET LabelCategories = '1;2; 5' WHERE Id = 10");
    exec("UPDATE CommonSpr SET LabelCategories = '2,5,7' WHERE Id = 30");
    exec("UPDATE Shops SET LabelCategories = '9' WHERE Id = 1");
    shop->UseCategoryBySection = true;
    draft(7, 4, {{100, 2, 10}});
    std::string list, where, cardList, shopOnly;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
            cardList = dynamic_cast<TfrmDocRowKart&>(w).pnlLabel->Categories();
        }).result(mr::Cancel);
        f.itemEditKolClick();
        list = f.CategoryList;
        where = f.CategoryWhere;
        // Categories with nothing in common fall back to the shop group's.
        exec("UPDATE CommonSpr SET LabelCategories = '7' WHERE Id = 30");
        // Works the lists out anew after the buyer's was changed to 7, which the section's 1, 2, 5
        // doesn't contain. An empty result isn't taken as a ban on all goods: the 9 of the shop
        // group applies.
        f.InitSQLWhereLabelCategories();
        shopOnly = f.CategoryList;
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    shop->UseCategoryBySection = false;
    exec("UPDATE CommonSpr SET LabelCategories = NULL");
    exec("UPDATE Shops SET LabelCategories = NULL WHERE Id = 1");
    EXPECT_EQ(list, "2,5,");
    EXPECT_EQ(where, "(Label.IdCategory = 2 OR Label.IdCategory = 5)");
    EXPECT_EQ(cardList, "2,5,");
    EXPECT_EQ(shopOnly, "9,");
}

// The totals under the rows follow the row card, a deletion and a merge
// without a recount; a deleted row's places leave the local cell table.
TEST_F(FrmDocTest, TheTotalsFollowTheRowsAndADeletedRowLeavesItsPlaces) {
    // Storage cells are switched on, so that the working copy has a cell table from which the
    // places of a deleted row can disappear.
    shop->UseKartByCell = true;
    draft(7, 4, {{100, 2, 10}, {101, 1, 20}, {100, 3, 10}});
    struct Seen {
        int count;
        double kol;
        std::string summa;
    };
    std::vector<Seen> seen;
    int64_t placesLeft = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Records the totals as the form keeps them at that moment, with no refresh asked for.
        const auto look = [&] {
            seen.push_back({f.State.Totals.CountRow, f.State.Totals.Kol, f.State.Totals.Summa.toString()});
        };
        look();
        qx::db::LocalTable& t = *f.Document->LocalTable();
        ASSERT_FALSE(f.Document->CellTableName.empty());
        // Puts the cursor on the second row, which both the card and the place written below refer
        // to.
        t.locate("IdRow", qx::db::Value(72));
        t.database().execute("INSERT INTO \"" + f.Document->CellTableName +
                             "\" (Id, IdRowDoc, IdLabel, IdPartSection, IdStellage, IdCell, Kol, TypeMove) "
                             "VALUES (1, 72, 101, 1, 1, 1, 1, '-')",
                             qx::db::Params());
        // The card raises the second row to 4.
        app().responder().whenShown("frmDocRowKart").action([](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            card.edtKol->SetValue(4);
            card.RefreshForm(RowKartSender::Kol);
            EXPECT_TRUE(card.BtnOk1Click());
        });
        f.itemEditKolClick();
        look();
        answer = 1;  // "Да"
        // The cursor is placed again before the deletion, which works on the current row.
        t.locate("IdRow", qx::db::Value(72));
        EXPECT_TRUE(f.itemDelRowClick());
        look();
        // The place of row 72 was the one line in the table, so 0 means it left with its row.
        placesLeft = t.database().selectValue("SELECT COUNT(*) FROM \"" + f.Document->CellTableName + "\"").asInt64();
        // The two rows of the first item fold into one.
        EXPECT_EQ(f.UnionRows(), 1);
        look();
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    shop->UseKartByCell = false;
    // The entries are read by index below, so a form that stopped early must end the test here.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].count, 3);
    // The stages in numbers: 2 + 1 + 3 = 6 pieces for 20 + 20 + 30 = 70; with the second row at 4
    // it is 9 and 130; without that row 5 and 50; after the merge still 5 and 50 in one row.
    EXPECT_EQ(seen[0].kol, 6);
    EXPECT_EQ(seen[0].summa, "70");
    EXPECT_EQ(seen[1].count, 3);
    EXPECT_EQ(seen[1].kol, 9);
    EXPECT_EQ(seen[1].summa, "130");
    EXPECT_EQ(seen[2].count, 2);
    EXPECT_EQ(seen[2].kol, 5);
    EXPECT_EQ(seen[2].summa, "50");
    EXPECT_EQ(placesLeft, 0);
    EXPECT_EQ(seen[3].count, 1);
    EXPECT_EQ(seen[3].kol, 5);
    EXPECT_EQ(seen[3].summa, "50");
}

// The rows sort by a column: by the goods code, then by the quantity.
TEST_F(FrmDocTest, TheRowsSortByTheGoodsCodeOrAnotherColumn) {
    // Entered with neither the codes nor the quantities in order, so each of the two sortings has
    // something to do.
    draft(7, 4, {{101, 1, 20}, {100, 3, 10}, {101, 2, 20}});
    std::string byCode, byKol;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // What the grid shows, top to bottom.
        const auto order = [&f](const char* field) {
            int col = -1;
            for (int i = 0; i < f.grdRows->columnCount(); ++i)
                if (UpperCaseRus(f.grdRows->column(i)->fieldName()) == UpperCaseRus(field)) col = i;
            // Reads the grid and not the table, since the order on the screen is in question. A
            // field without a column gives an empty text.
            std::string out;
            for (int row = 0; col >= 0 && row < f.grdRows->rowCount(); ++row)
                out += Trim(f.grdRows->cellText(row, col)) + " ";
            return out;
        };
        f.itemCodeClick();
        byCode = order("Code");
        EXPECT_TRUE(f.SortRowsBy("kol"));
        byKol = order("kol");
        // An unknown field is refused by the result and not by an exception.
        EXPECT_FALSE(f.SortRowsBy("NoSuchField"));
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    EXPECT_EQ(byCode, "A1 B2 B2 ");
    EXPECT_EQ(byKol, "1 2 3 ");
}

// "Редактирование карточки товара": after the goods card the row shows the
// goods as they are now.
TEST_F(FrmDocTest, TheGoodsCardFromTheRowsRefreshesTheRowsGoodsColumns) {
    // The right to open the goods card; without it the command does nothing.
    user.Rights.SetValue("304", ",1,");
    draft(7, 4, {{101, 1, 20}});
    std::string before, after;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        before = Trim(t.fieldByName("Name").asString());
        // Changes the name behind the form's back. The card is then cancelled, so the new name can
        // come into the row by the refresh alone.
        exec("UPDATE Label SET FullName = 'Щетка зубная' WHERE Id = 101");
        app().responder().whenShown("frmLabelKart").result(mr::Cancel);
        EXPECT_TRUE(f.itemLabelEditClick());
        after = Trim(t.fieldByName("Name").asString());
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    exec("UPDATE Label SET FullName = 'Щетка' WHERE Id = 101");
    EXPECT_EQ(before, "Щетка");
    EXPECT_EQ(after, "Щетка зубная");
}

// Without the rights the goods card is hidden and refused and the last
// purchase price stays closed; with them both are offered.
TEST_F(FrmDocTest, TheGoodsCardAndTheLastPurchasePriceFollowTheRights) {
    draft(7, 4, {{101, 1, 20}});
    const struct {
        bool granted;
    } cases[] = {{false}, {true}};
    // The rights are set before the form opens, because the menu items take their state from them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.granted);
        user.Rights.SetValue("304", c.granted ? ",1," : "");
        user.Rights.SetValue("81", c.granted ? ",317," : "");
        // Starts each flag at the opposite of what is expected, so a form that never opened can't
        // pass.
        bool labelShown = !c.granted, labelEnabled = !c.granted, lastEnabled = !c.granted, opened = !c.granted;
        bool card = !c.granted;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            labelShown = f.itemLabelEdit->visible();
            labelEnabled = f.itemLabelEdit->enabled();
            lastEnabled = f.itemShowLastCena_P->enabled();
            // Scripted in the granted case alone: without the right no card opens, and an unused
            // answer would wait for a later window.
            if (c.granted) app().responder().whenShown("frmLabelKart").result(mr::Cancel);
            card = f.itemLabelEditClick();
            // Called in spite of the disabled item: the command has to refuse by itself.
            f.itemShowLastCena_PClick();
            opened = f.pnlLastCena_P->visible();
        }).result(mr::Cancel);
        OpenDoc(*shop, 7, false);
        EXPECT_EQ(labelShown, c.granted);
        EXPECT_EQ(labelEnabled, c.granted);
        EXPECT_EQ(lastEnabled, c.granted);
        EXPECT_EQ(opened, c.granted);
        EXPECT_EQ(card, c.granted);
    }
}

// The rows show quantities without trailing zeros, sums as money (nothing
// for 0), discounts with a percent sign; typed values stay plain.
TEST_F(FrmDocTest, TheRowsShowQuantitiesSumsAndDiscountsInTheirFormats) {
    // A quantity with a fraction: 2.5 x 10 gives a sum of 25, shown as money with two decimals.
    draft(7, 4, {{100, 2.5, 10}});
    exec("UPDATE Doc SET Skidka = 12.5, CenaV = 0 WHERE IdDoc = 7");
    std::vector<std::string> shownTexts;
    std::string typed;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        for (const char* name : {"kol", "summa", "CenaV", "Skidka"})
            shownTexts.push_back(t.fieldByName(name).displayText());
        // The text for editing differs from the text for display: 25 and not 25.00, so that
        // formatting signs don't get into a typed value.
        typed = t.fieldByName("summa").text();
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"2.5", "25.00", "", "12.5%"}));
    EXPECT_EQ(typed, "25");
}

// With storage cells the place of the current row follows the scrolling,
// where the kind shows places (SHOWCELL): 1 from the document's cell table,
// 2 from the places reserved on the server; 0 shows none.
TEST_F(FrmDocTest, ThePlaceOfTheCurrentRowFollowsTheScrolling) {
    shop->UseKartByCell = true;
    const struct {
        const char* setting;
        bool shown;
        std::vector<std::string> places;
    } cases[] = {
        {"", false, {"", ""}},
        {"SHOWCELL=1", true, {"1 - 2 - 3", ""}},
        {"SHOWCELL=2", true, {"4 - 5 - 6", ""}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.setting);
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM TempKartByCell");
        exec("UPDATE Moves SET SettingValues = :S WHERE Id = 4", {{"S", qx::db::Value(std::string(k.setting))}});
        draft(7, 4, {{100, 2, 10}, {101, 1, 20}});
        // A place on the server for row 72 alone; row 71 has none in either table, and the label
        // has to become empty there.
        exec("INSERT INTO TempKartByCell (Id, IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, IdStellage, IdCell, Kol, "
             "TypeMove) VALUES (1, 30, 7, 101, 72, 4, 5, 6, 1, '-')");
        std::vector<std::string> places;
        // Starts opposite to the expected value, so a form that didn't open is noticed.
        bool shownLabel = !k.shown;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            qx::db::LocalTable& t = *f.Document->LocalTable();
            shownLabel = f.lblCell->visible();
            t.database().execute("INSERT INTO \"" + f.Document->CellTableName +
                                     "\" (Id, IdRowDoc, IdLabel, IdPartSection, IdStellage, IdCell, Kol, TypeMove) "
                                     "VALUES (1, 72, 101, 1, 2, 3, 1, '-')",
                                 qx::db::Params());
            // Moving the cursor is the event the label reacts to; no refresh is called. The place
            // was written before, so it is there to be found.
            t.locate("IdRow", qx::db::Value(72));
            places.push_back(f.lblCell->caption());
            t.locate("IdRow", qx::db::Value(71));
            places.push_back(f.lblCell->caption());
        }).result(mr::Cancel);
        OpenDoc(*shop, 7, false);
        EXPECT_EQ(shownLabel, k.shown);
        EXPECT_EQ(places, k.places);
    }
    shop->UseKartByCell = false;
    exec("DELETE FROM TempKartByCell");
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 4");
}

// A document in a currency: the row card shows the currency's price and sum
// captioned with its code, with the currency's decimals.
TEST_F(FrmDocTest, TheRowCardOfACurrencyDocumentShowsItsCurrencyEdits) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    // An earlier test may have left the same ids in the list.
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 3, 2)");
    draft(7, 4, {{100, 2, 10}});
    // The currency and its rate are stored in the header before the form opens; the row card takes
    // the code for its captions from there.
    exec("UPDATE Main SET IdCurrency = 2, CursV = 90 WHERE Id = 7");
    std::string caption, sumCaption;
    int decimals = -1;
    bool shown = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            shown = card.pnlCurrencyCena->visible() && card.pnlCurrencySum->visible();
            caption = card.lblCurrencyCena->caption();
            sumCaption = card.lblCurrencySum->caption();
            // The dollar is kept with 3 decimals for sums here, unlike the 2 of the rouble, so the
            // 3 shows that the edit follows the currency.
            decimals = card.edtCurrencyCena->DecimalCount();
        }).result(mr::Cancel);
        f.itemEditKolClick();
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    exec("DELETE FROM CurrencyList");
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, "Цена в USD");
    EXPECT_EQ(sumCaption, "Сумма в USD");
    EXPECT_EQ(decimals, 3);
}

// A kind that edits places as rows are written asks the place of a written
// row; the local cell table keeps it with the row's quantity.
TEST_F(FrmDocTest, AWrittenRowOfAKindThatEditsPlacesTakesThePlaceAsked) {
    shop->UseKartByCell = true;
    draft(7, 4, {{100, 2, 10}});
    std::string place;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Switched on in the open form's copy of the kind, so nothing has to be put back in the
        // database.
        f.Move.AutoEditDocByCell = true;
        qx::db::LocalTable& t = *f.Document->LocalTable();
        app().responder().whenShown("frmDocRowKart").action([](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            // Opened from within the card's OK once the row is written, so it has to be scripted
            // before that button is pressed.
            app().responder().whenShown("frmKartByCellDocIn").action([](Form& d) {
                dynamic_cast<TfrmKartByCellDocIn&>(d).SetPlace(4, 5, 6);
            }).result(mr::Ok);
            card.edtKol->SetValue(3);
            card.RefreshForm(RowKartSender::Kol);
            EXPECT_TRUE(card.BtnOk1Click());
        });
        f.itemEditKolClick();
        // Row 71, the place 4-5-6 as chosen, and 3, the quantity after the change and not the
        // draft's 2.
        place = t.database()
                    .selectValue("SELECT IdRowDoc || ':' || IdPartSection || '-' || IdStellage || '-' || IdCell || ':' "
                                 "|| CAST(Kol AS INTEGER) || TypeMove FROM \"" +
                                 f.Document->CellTableName + "\"")
                    .asString();
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    shop->UseKartByCell = false;
    EXPECT_EQ(place, "71:4-5-6:3+");
}

// The register refusing the row card's change: the card stays open and the
// row, its reservation and the totals are as they were.
TEST_F(FrmDocTest, TheRegisterRefusingTheRowCardsChangeLeavesRowReservationAndTotals) {
    draft(1, 3, {{100, 2, 10}});
    // Emptied so that a reservation found afterwards can only come from this card.
    exec("DELETE FROM TempKart");
    bool written = true;
    std::string totalsBefore, totalsAfter;
    int64_t reservations = -1;
    double kol = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // With this on, a changed row would normally be reserved in TempKart; a refused change
        // must leave nothing there.
        f.Move.WriteToTempKart = true;
        totalsBefore = f.State.Totals.Summa.toString() + "/" + std::to_string(f.State.Totals.CountRow);
        app().responder().whenShown("frmDocRowKart").action([&](Form& w) {
            auto& card = dynamic_cast<TfrmDocRowKart&>(w);
            card.edtKol->SetValue(5);
            card.RefreshForm(RowKartSender::Kol);
            // The next sale line is refused. Raising 2 to 5 is the first change of this row, so it
            // is the line that meets the refusal.
            reg->scriptResults("Registration", {-3810});
            written = card.BtnOk1Click();
            // Counted while the card is still open, straight after the refusal; a later count
            // could be the work of the cancel.
            reservations = value("SELECT COUNT(*) FROM TempKart").asInt64();
            totalsAfter = f.State.Totals.Summa.toString() + "/" + std::to_string(f.State.Totals.CountRow);
        }).result(mr::Cancel);
        f.itemEditKolClick();
        // The row in the table still has the draft's quantity, although the card showed 5.
        kol = f.Document->LocalTable()->fieldByName("kol").asFloat();
    }).result(mr::Cancel);
    OpenDoc(*shop, 1, false);
    EXPECT_FALSE(written);
    EXPECT_EQ(reservations, 0);
    EXPECT_EQ(totalsAfter, totalsBefore);
    EXPECT_EQ(kol, 2);
}

// The navigator's insert: goods and quantity typed into the row card, Ctrl+Enter
// presses OK, and the grid shows the new row.
TEST_F(FrmDocTest, ARowTypedIntoTheCardFromTheNavigatorShowsInTheGrid) {
    // The whole way of a new row by keyboard: code, quantity, then Ctrl+Enter in place of a click
    // on OK.
    draft(7, 4, {{100, 2, 10}});
    int gridRows = -1;
    std::string codes;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app()
            .responder()
            .whenShown("frmDocRowKart")
            .type("B2")
            .key(vk::Tab)
            .type("4")
            .key(vk::Tab)
            .key(vk::Return, shift::Ctrl);
        // Returns when the card has closed, so the grid can be read in the next line.
        f.DBNavigator11->BtnClick(nbInsert1);
        gridRows = f.grdRows->rowCount();
        int col = -1;
        for (int i = 0; i < f.grdRows->columnCount(); ++i)
            if (UpperCaseRus(f.grdRows->column(i)->fieldName()) == "CODE") col = i;
        for (int row = 0; col >= 0 && row < gridRows; ++row) codes += Trim(f.grdRows->cellText(row, col)) + " ";
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(gridRows, 2);
    EXPECT_EQ(codes, "A1 B2 ");
    // The price wasn't typed: 20 comes from the goods' price, and 4 x 20 makes 80.
    EXPECT_EQ(saved(7), "100:2:20.00 101:4:80.00");
}

// Marks: a viewed document's rows are marked in the grid only; the
// navigator changes no viewed row.
TEST_F(FrmDocTest, AViewedDocumentsRowsAreMarkedInTheGridAndTheNavigatorIsLocked) {
    // The same document is opened twice, first for editing and then for viewing, so the locks of
    // the navigator can be compared.
    draft(7, 4, {{100, 2, 10}, {101, 1, 20}});
    std::vector<int> viewedMarks;
    std::vector<bool> navigatorLocks;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Insert and delete are free while editing; the second opening adds the two locked ones to
        // the same list.
        navigatorLocks.push_back(f.DBNavigator11->Buttons(nbInsert1)->Locked());
        navigatorLocks.push_back(f.DBNavigator11->Buttons(nbDelete1)->Locked());
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, false);
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        navigatorLocks.push_back(f.DBNavigator11->Buttons(nbInsert1)->Locked());
        navigatorLocks.push_back(f.DBNavigator11->Buttons(nbDelete1)->Locked());
        // Marks the current row, then all the rows are marked and cleared: 1, 2 and 0 by the count
        // of the grid's own marks.
        f.itemInsClick();
        viewedMarks.push_back(f.ViewMarks->GetMarkedCount());
        f.itemSelectAllClick();
        viewedMarks.push_back(f.ViewMarks->GetMarkedCount());
        f.itemDeselectAllClick();
        viewedMarks.push_back(f.ViewMarks->GetMarkedCount());
    }).result(mr::Cancel);
    OpenDoc(*shop, 7, true);
    EXPECT_EQ(navigatorLocks, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(viewedMarks, (std::vector<int>{1, 2, 0}));
}

}  // namespace
