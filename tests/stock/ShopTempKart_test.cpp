#include "stock/ShopTempKart.h"

#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdControls.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/forms/DataDiagnosticsForm.h"
#include "core/data/csDialog.h"
#include "ui/base/ProgressFormU.h"
#include "support/RepaintRecorder.h"
#include "platform/ui/EditControls.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>
#include <cstdio>

namespace {

class ShopTempKartTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"TempKart", "TempKartByBatch", "Doc", "Main", "Moves", "DocInvoice", "DocByBatch"})
            exec(std::string("DELETE FROM ") + t);
        shop->ComputerName = "PC1";
        // The kinds: 1 an order kind that neither keeps nor reserves, 2 a
        // kind whose drafts keep their reservations, 3 one that reserves in
        // posted orders.
        exec("INSERT INTO Moves (Id, RememberTempKartByExit, DoReserveInInvoice, TypeKart) VALUES (1, 0, 0, 1)");
        exec("INSERT INTO Moves (Id, RememberTempKartByExit, DoReserveInInvoice, TypeKart) VALUES (2, 1, 0, 1)");
        exec("INSERT INTO Moves (Id, RememberTempKartByExit, DoReserveInInvoice, TypeKart) VALUES (3, 0, 1, 1)");
    }
    void TearDown() override {
        other.reset();
        TradeCoreFixture::TearDown();
    }
    // A second workstation on the same database.
    TShop& otherShop() {
        if (!other) {
            other = std::make_unique<TShop>();
            other->SetDatabaseName(MainConnectionName);
            other->MainDatabase = conn;
            other->GenId = &gen;
            other->User = &user;
            other->csCommonSetting = &settings;
            other->ComputerName = "PC2";
        }
        return *other;
    }
    static void header(int Id, int Status, int IdMoves, int IsInvoice) {
        exec("INSERT INTO Main (Id, DateDoc, Status, IdMoves, IsInvoice, IdSpr2) VALUES (:Id, '05.03.2024', :Status, "
             ":IdMoves, :IsInvoice, 7)",
             {{"Id", qx::db::Value(Id)},
              {"Status", qx::db::Value(Status)},
              {"IdMoves", qx::db::Value(IdMoves)},
              {"IsInvoice", qx::db::Value(IsInvoice)}});
    }
    static void row(int Id, int IdDoc, double Kol, int IdDocInvoice = 0, int IdRowInvoice = 0, double Shipped = 0,
                    double NoActual = 0) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, IdDocInvoice, IdRowInvoice, KolInvoiceOut, KolNoActual) "
             "VALUES (:Id, :IdDoc, 500, :Kol, :IdDocInvoice, :IdRowInvoice, :Shipped, :NoActual)",
             {{"Id", qx::db::Value(Id)},
              {"IdDoc", qx::db::Value(IdDoc)},
              {"Kol", qx::db::Value(Kol)},
              {"IdDocInvoice", qx::db::Value(IdDocInvoice)},
              {"IdRowInvoice", qx::db::Value(IdRowInvoice)},
              {"Shipped", qx::db::Value(Shipped)},
              {"NoActual", qx::db::Value(NoActual)}});
    }
    // The reservations as "doc/row kol order/orderRow machine open", in order.
    static std::vector<std::string> reservations() {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdDoc, IdRow, Kol, IdDocInvoice, IdRowInvoice, IdMachine, DocIsOpen "
                                           "FROM TempKart ORDER BY IdDoc, IdRow, IdMachine, Kol");
        std::vector<std::string> out;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            char line[160];
            std::snprintf(line, sizeof line, "%lld/%lld %g %lld/%lld %s %lld", (long long)r.Field(i, "IdDoc").asInt64(),
                          (long long)r.Field(i, "IdRow").asInt64(), r.Field(i, "Kol").asNumber(),
                          (long long)r.Field(i, "IdDocInvoice").asInt64(),
                          (long long)r.Field(i, "IdRowInvoice").asInt64(), r.Field(i, "IdMachine").asString().c_str(),
                          (long long)r.Field(i, "DocIsOpen").asInt64());
            out.emplace_back(line);
        }
        return out;
    }
    using Lines = std::vector<std::string>;
    std::unique_ptr<TShop> other;
};

// An order of 10 with 3 shipped and 1 no longer actual, and a draft shipment
// of 4 that reserves nothing yet: the shipment takes 4 of the order row and
// the order keeps 2; a second run finds everything in place.
TEST_F(ShopTempKartTest, AnOrderGivesItsDraftShipmentsTheirShareAndKeepsTheRest) {
    header(10, 1, 1, 1);
    row(100, 10, 10, 0, 0, 3, 1);
    header(20, 0, 1, 0);
    row(200, 20, 4, 10, 100);
    header(30, 1, 1, 0);
    row(300, 30, 3, 10, 100);
    TShopTempKart& temp = shop->Service<TShopTempKart>();
    const Lines expected = {"10/100 2 0/0  0", "20/200 4 10/100  0"};
    ASSERT_TRUE(temp.RebuildForDoc(10, 7, 0, false, true, true)) << temp.LastError;
    EXPECT_EQ(reservations(), expected);
    ASSERT_TRUE(temp.RebuildForDoc(10, 7, 0, false, true, true)) << temp.LastError;
    EXPECT_EQ(reservations(), expected);

    // An order with nothing left to reserve succeeds with nothing written.
    header(11, 1, 1, 1);
    row(110, 11, 5, 0, 0, 5, 0);
    EXPECT_TRUE(temp.RebuildForDoc(11, 7, 0, false, true, true)) << temp.LastError;
    EXPECT_EQ(reservations(), expected);
}

// A row of 5 made from an order row with 3 open: the order's share is
// reserved by the row unless the order holds it itself.
TEST_F(ShopTempKartTest, RowsMadeFromOrdersReserveWhatTheOrderDoesNotHold) {
    struct Case {
        int orderStatus, orderKind;
        Lines expected;
    };
    const Case cases[] = {
        // A posted order whose kind does not reserve in orders.
        {1, 1, {"40/400 2 0/0  0", "40/400 3 50/500  0"}},
        // A draft order whose kind keeps its reservations.
        {0, 2, {"40/400 2 0/0  0"}},
        // A posted order of a kind that reserves in orders.
        {1, 3, {"40/400 2 0/0  0"}},
    };
    for (const Case& c : cases) {
        for (const char* t : {"TempKart", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        header(50, c.orderStatus, c.orderKind, 1);
        row(500, 50, 3);
        header(40, 0, 2, 0);
        row(400, 40, 5, 50, 500);
        row(401, 40, 1.5);
        TShopTempKart& temp = shop->Service<TShopTempKart>();
        ASSERT_TRUE(temp.RebuildForDoc(40, 7, 0, false, false, true)) << temp.LastError;
        Lines expected = c.expected;
        expected.push_back("40/401 1.5 0/0  0");
        EXPECT_EQ(reservations(), expected) << c.orderStatus << "/" << c.orderKind;
        // Without the order rows only the plain row.
        ASSERT_TRUE(temp.RebuildForDoc(40, 7, 0, false, false, false)) << temp.LastError;
        EXPECT_EQ(reservations(), Lines{"40/401 1.5 0/0  0"});
    }
}

// An order's own row of 10 whose shipments reserve 4 of it reserves 6.
TEST_F(ShopTempKartTest, AnOrdersOwnRowNetsWhatItsShipmentsReserve) {
    TShopTempKart& temp = shop->Service<TShopTempKart>();
    ASSERT_TRUE(temp.InsertRow(20, 7, 500, 200, 0, 4, 0, 10, 100)) << temp.LastError;
    ASSERT_TRUE(temp.InsertRow(10, 7, 500, 100, 0, 10, 1, 10, 100)) << temp.LastError;
    ASSERT_TRUE(temp.InsertRow(12, 7, 500, 120, 0, 10, 1, 12, 120)) << temp.LastError;
    EXPECT_EQ(reservations(), (Lines{"10/100 6 0/0 PC1 1", "12/120 10 0/0 PC1 1", "20/200 4 10/100 PC1 0"}));
}

// Unsaved rows (document 0) belong to their workstation: one row id on two
// workstations never touch each other; the sums count everybody.
TEST_F(ShopTempKartTest, UnsavedRowsOfTwoWorkstationsStayApart) {
    TShopTempKart& mine = shop->Service<TShopTempKart>();
    TShopTempKart& theirs = otherShop().Service<TShopTempKart>();
    ASSERT_TRUE(mine.InsertRow(0, 7, 500, 1, 0, 5, 1, 0, 0));
    ASSERT_TRUE(theirs.InsertRow(0, 7, 500, 1, 0, 3, 1, 0, 0));
    ASSERT_TRUE(mine.UpdateRow(0, 7, 500, 1, 0, 8, 1));
    EXPECT_EQ(reservations(), (Lines{"0/1 8 0/0 PC1 1", "0/1 3 0/0 PC2 1"}));
    ASSERT_TRUE(mine.DeleteRow(0, 500, 1));
    EXPECT_EQ(reservations(), Lines{"0/1 3 0/0 PC2 1"});
    ASSERT_TRUE(mine.InsertRow(0, 7, 500, 2, 0, 1, 1, 0, 0));
    ASSERT_TRUE(mine.DeleteByDoc(0, 1));
    EXPECT_EQ(reservations(), Lines{"0/1 3 0/0 PC2 1"});

    // A saved document's row is found by its document.
    ASSERT_TRUE(mine.InsertRow(30, 7, 500, 1, 0, 2, 0, 0, 0));
    ASSERT_TRUE(mine.UpdateRow(30, 7, 500, 1, 0, 2.5, 0));
    EXPECT_EQ(reservations(), (Lines{"0/1 3 0/0 PC2 1", "30/1 2.5 0/0 PC1 0"}));
    EXPECT_DOUBLE_EQ(mine.GetReservedKol(7, 500), 5.5);
    EXPECT_DOUBLE_EQ(theirs.GetReservedKol(7, 500), 5.5);
    EXPECT_DOUBLE_EQ(mine.GetReservedKolInDoc(7, 500, 30), 2.5);
    EXPECT_DOUBLE_EQ(mine.GetReservedKolExceptRow(7, 500, 1), 0);
    EXPECT_DOUBLE_EQ(mine.GetReservedKol(7, 501), 0);
    EXPECT_DOUBLE_EQ(mine.GetReservedKol(8, 500), 0);

    // DocIsOpen -1 takes what shipments took from the document as an order.
    ASSERT_TRUE(mine.InsertRow(31, 7, 500, 9, 0, 1, 0, 30, 1));
    ASSERT_TRUE(mine.DeleteByDoc(30, -1));
    EXPECT_EQ(reservations(), Lines{"0/1 3 0/0 PC2 1"});
}

// With the parallel card index on, a row with a batch card reserves the card
// too; the batch sums leave out the row asked about.
TEST_F(ShopTempKartTest, BatchCardsAreReservedWithTheParallelCardIndex) {
    TShopTempKart& temp = shop->Service<TShopTempKart>();
    ASSERT_TRUE(temp.InsertRow(30, 7, 500, 1, 900, 2, 1, 0, 0));
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKartByBatch").asInt64(), 0);
    shop->Service<TShopKartByBatch>().UseKartByBatch = true;
    ASSERT_TRUE(temp.InsertRow(30, 7, 500, 2, 900, 3, 1, 0, 0));
    ASSERT_TRUE(temp.InsertRow(30, 7, 500, 3, 0, 4, 1, 0, 0));
    ASSERT_TRUE(temp.InsertRow(31, 7, 500, 4, 900, 5, 1, 0, 0));
    EXPECT_DOUBLE_EQ(temp.GetReservedKolByBatch(7, 900, 0), 8);
    EXPECT_DOUBLE_EQ(temp.GetReservedKolByBatch(7, 900, 4), 3);
    ASSERT_TRUE(temp.UpdateRow(30, 7, 500, 2, 901, 6, 1));
    EXPECT_DOUBLE_EQ(temp.GetReservedKolByBatch(7, 901, 0), 6);
    ASSERT_TRUE(temp.SetDocIsOpen(30, 0));
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKartByBatch WHERE DocIsOpen = 0").asInt64(), 1);
    ASSERT_TRUE(temp.DeleteByDoc(30, 0));
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKartByBatch").asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart").asInt64(), 1);
}

// A statement failing in the middle of a rebuild leaves the reservations as
// they were; inside a caller's transaction the failure raises.
TEST_F(ShopTempKartTest, AFailedRebuildLeavesTheReservationsAsTheyWere) {
    header(10, 1, 1, 1);
    row(100, 10, 10);
    row(101, 10, 5);
    row(102, 10, 7);
    TShopTempKart& temp = shop->Service<TShopTempKart>();
    ASSERT_TRUE(temp.RebuildForDoc(10, 7, 0, false, true, true)) << temp.LastError;
    exec("UPDATE Doc SET Kol = Kol + 1");
    const Lines before = reservations();
    exec("CREATE EXCEPTION E_TEMPKART_REFUSED 'refused'");
    exec("CREATE TRIGGER TempKart_Refuse FOR TempKart BEFORE INSERT AS BEGIN "
         "IF (NEW.IdRow = 102) THEN EXCEPTION E_TEMPKART_REFUSED; END");
    EXPECT_FALSE(temp.RebuildForDoc(10, 7, 0, false, true, true));
    EXPECT_NE(temp.LastError.find("refused"), std::string::npos) << temp.LastError;
    EXPECT_EQ(reservations(), before);
    conn->StartGlobalTransaction();
    EXPECT_THROW(temp.RebuildForDoc(10, 7, 0, false, true, true), std::exception);
    conn->RollbackGlobalTransaction();
    EXPECT_EQ(reservations(), before);
    exec("DROP TRIGGER TempKart_Refuse");
    exec("DROP EXCEPTION E_TEMPKART_REFUSED");
}

// The diagnostics step drops what drafts keep and writes it anew for the
// drafts whose kind keeps reservations; rows of open forms stay unless the
// run is exclusive.
TEST_F(ShopTempKartTest, TheDiagnosticsStepRebuildsTheDraftsReservations) {
    header(40, 0, 2, 0);
    row(400, 40, 5);
    header(41, 0, 1, 0);
    row(410, 41, 2);
    TShopTempKart& temp = shop->Service<TShopTempKart>();
    ASSERT_TRUE(temp.InsertRow(41, 7, 500, 410, 0, 2, 0, 0, 0));
    ASSERT_TRUE(temp.InsertRow(0, 7, 500, 1, 0, 9, 1, 0, 0));
    const TDiagnosticStep* step = FindDiagnosticStep("TEMPKART");
    ASSERT_NE(step, nullptr);
    TDiagnosticProtocol protocol;
    ASSERT_TRUE(step->Run(*shop, {.AutoCorrect = true}, protocol));
    EXPECT_EQ(reservations(), (Lines{"0/1 9 0/0 PC1 1", "40/400 5 0/0  0"}));
    ASSERT_TRUE(step->Run(*shop, {.AutoCorrect = true, .Exclusive = true}, protocol));
    EXPECT_EQ(reservations(), Lines{"40/400 5 0/0  0"});
    ASSERT_EQ(protocol.Lines.size(), 2u);
    EXPECT_EQ(protocol.Lines[0], "Восстановлен резерв по документам-черновикам: 1");
}

// Another workstation has a draft open in its editor, holding its
// reservation: the run without exclusive mode leaves that draft to its
// editor, so its goods are reserved once, and rebuilds the others.
TEST_F(ShopTempKartTest, TheStepLeavesADraftOpenElsewhereReservedOnce) {
    header(40, 0, 2, 0);
    row(400, 40, 5);
    header(41, 0, 2, 0);
    row(410, 41, 2);
    qx::db::Attachment editor = db->attachAnother();
    {
        qx::db::Transaction tx(editor);
        qx::db::Statement(editor, "INSERT INTO TempKart (Id, IdDoc, IdRow, IdLabel, IdSection, Kol, IdMachine, "
                                  "DocIsOpen) VALUES (9001, 40, 400, 500, 7, 5, 'PC2', 1)")
            .execute(tx);
        tx.commit();
    }
    // The editor keeps the draft's header locked while it is open.
    qx::db::Transaction holding(editor);
    qx::db::Statement(editor, "UPDATE Main SET Status = Status WHERE Id = 40").execute(holding);
    const TDiagnosticStep* step = FindDiagnosticStep("TEMPKART");
    ASSERT_NE(step, nullptr);
    TDiagnosticProtocol protocol;
    ASSERT_TRUE(step->Run(*shop, {.AutoCorrect = true}, protocol));
    EXPECT_EQ(reservations(), (Lines{"40/400 5 0/0 PC2 1", "41/410 2 0/0  0"}));
    holding.rollback();
}

// The data-diagnostics window offers the step's box on the page
// "Картотека" and runs it on OK.
TEST_F(ShopTempKartTest, TheDiagnosticsWindowRunsTheTickedStep) {
    header(40, 0, 2, 0);
    row(400, 40, 5);
    int shown = 0;
    qx::ui::app().responder().whenShown("frmRevalue").action([&](qx::ui::Form& f) {
        ++shown;
        auto* box = f.find<qx::ui::CheckBox>("chbCheckTempKart");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->caption(), "Восстановление резерва по документам-черновикам");
        EXPECT_EQ(box->parent(), f.find<qx::ui::TabSheet>("pgKart"));
        box->setChecked(true);
        f.find<qx::ui::CheckBox>("chbIsExclusive")->setChecked(true);
        f.find<qx::ui::Button>("BtnOk1")->click();
        EXPECT_FALSE(f.find<qx::ui::Button>("BtnOk1")->enabled());
    }).result(qx::ui::mr::Cancel);
    ShowDataDiagnostics(*shop);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(reservations(), Lines{"40/400 5 0/0  0"});
}

// The step from the diagnostics window under its progress window: a delete
// the database refuses is told there and leaves every reservation; the
// batch reservations go without batch accounting too, and the window says
// when the drafts are rebuilt.
TEST_F(ShopTempKartTest, TheRebuildShowsItsProgressAndAFailedDeleteLeavesEverything) {
    ASSERT_FALSE(shop->Service<TShopKartByBatch>().UseKartByBatch);
    header(40, 0, 2, 0);
    row(400, 40, 5);
    exec("INSERT INTO TempKart (Id, IdDoc, IdRow, IdLabel, IdSection, Kol, IdMachine, DocIsOpen) "
         "VALUES (9002, 40, 400, 500, 7, 1, 'PC1', 0)");
    exec("INSERT INTO TempKartByBatch (Id, IdDoc, IdRowDoc, IdLabel, IdLabelByBatch, IdSection, Kol, IdMachine, "
         "DocIsOpen) VALUES (9003, 40, 400, 500, 1, 7, 1, 'PC1', 0)");
    auto run = [this] {
        qx::ui::app().responder().whenShown("frmRevalue").action([](qx::ui::Form& f) {
            f.find<qx::ui::CheckBox>("chbCheckTempKart")->setChecked(true);
            f.find<qx::ui::Button>("BtnOk1")->click();
        }).result(qx::ui::mr::Cancel);
        ShowDataDiagnostics(*shop);
    };
    std::vector<std::string> seen;
    const MessageHandler before = SetMessageHandler([&seen](const MessageRequest& m) {
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible())
                seen.push_back(w->caption() + " | " + w->Memo->lines().back());
        seen.push_back(m.text);
        return 1;
    });
    exec("CREATE EXCEPTION E_TEMPKART_KEPT 'kept'");
    exec("CREATE TRIGGER E_TEMPKART_KEPT FOR TempKartByBatch BEFORE DELETE AS BEGIN EXCEPTION E_TEMPKART_KEPT; END");
    run();
    exec("DROP TRIGGER E_TEMPKART_KEPT");
    exec("DROP EXCEPTION E_TEMPKART_KEPT");
    EXPECT_EQ(seen, (Lines{"Проверка резерва по документам черновикам | Удаление зарезервированного количества",
                           "Ошибка при удалении зарезервированного количества"}));
    // The first delete went back with the second.
    EXPECT_EQ(reservations(), Lines{"40/400 1 0/0 PC1 0"});
    seen.clear();
    qx::test::RepaintRecorder screen;
    run();
    SetMessageHandler(before);
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(reservations(), Lines{"40/400 5 0/0  0"});
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM TempKartByBatch").asInt64(), 0);
    EXPECT_TRUE(screen.Saw("Проверка резерва по документам черновикам"));
    EXPECT_TRUE(screen.Saw("Восстановление зарезервированного количества"));
    for (qx::ui::Form* f : qx::ui::app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
}

// The drafts of reserving kinds are the progress window's maximum, counted
// from 1; a posted document and a draft of a kind that keeps nothing are
// not among them and get no reservation.
TEST_F(ShopTempKartTest, TheRebuildCountsTheDraftsOfReservingKinds) {
    header(40, 0, 2, 0);
    row(400, 40, 5);
    header(41, 0, 2, 0);
    row(410, 41, 2);
    header(42, 1, 2, 0);
    row(420, 42, 3);
    header(43, 0, 1, 0);
    row(430, 43, 4);
    qx::test::RepaintRecorder screen;
    qx::ui::app().responder().whenShown("frmRevalue").action([](qx::ui::Form& f) {
        f.find<qx::ui::CheckBox>("chbCheckTempKart")->setChecked(true);
        f.find<qx::ui::Button>("BtnOk1")->click();
    }).result(qx::ui::mr::Cancel);
    ShowDataDiagnostics(*shop);
    // The message line says "<position> из <maximum> ".
    Lines messages;
    for (const std::string& t : screen.Texts)
        if (t.find(" из ") != std::string::npos) messages.push_back(t.substr(t.find(" из ")));
    ASSERT_FALSE(messages.empty());
    for (const std::string& m : messages) EXPECT_EQ(m, " из 2 ");
    EXPECT_EQ(reservations(), (Lines{"40/400 5 0/0  0", "41/410 2 0/0  0"}));
}

// Reservations this workstation left for documents that are no longer
// drafts are removed when the person agrees; a draft's, and another
// workstation's, stay.
TEST_F(ShopTempKartTest, TheStartCheckRemovesReservationsLeftForPostedDocuments) {
    shop->ComputerName = user.ComputerName = "PC1";
    exec("INSERT INTO Main (Id, DateDoc, Status) VALUES (1, '05.03.2024', 1)");
    exec("INSERT INTO Main (Id, DateDoc, Status) VALUES (2, '05.03.2024', 0)");
    const char* rows[] = {"(1, 100, 10, 1, 1, 'PC1')", "(2, 100, 10, 1, 2, 'PC1')", "(3, 100, 10, 1, 1, 'PC2')",
                          "(4, 100, 10, 1, 0, 'PC1')"};
    auto fill = [&] {
        exec("DELETE FROM TempKart");
        for (const char* r : rows)
            exec(std::string("INSERT INTO TempKart (Id, IdLabel, IdSection, Kol, IdDoc, IdMachine) VALUES ") + r);
    };
    auto left = [] { return value("SELECT LIST(Id, ',') FROM (SELECT Id FROM TempKart ORDER BY Id)").asString(); };
    fill();
    answer = 2;
    CheckReservedOnStart(*shop);
    EXPECT_EQ(left(), "1,2,3,4");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Найден незавершенный вводимый документ. Восстановить зарезервированное количество ? ");
    answer = 1;
    CheckReservedOnStart(*shop);
    EXPECT_EQ(left(), "2,3");
    boxes.clear();
    CheckReservedOnStart(*shop);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
