/*
 * Exercises changes of a document's status against a test database: posting, taking back, closing,
 * reopening and deletion. A shared set of documents is inserted once for the suite, and a test
 * usually changes a status, reads the tables back, and then undoes the change so that the same
 * documents serve the next case. Comparing text snapshots taken before and after shows that
 * un-posting or a failure leaves nothing behind. Many tests repeat their work with the server-side
 * switch off and on, expecting the same result from both forms. The step probe in DocPostingLinks
 * lets a test count steps, record their order or throw inside one, while threads and child
 * processes supply competing workstations.
 */
#include "documents/ShopDocPost.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "bookkeeping/BuhOper.h"
#include "core/data/ReportVariables.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Moves.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopScriptFunctions.h"
#include "shell/QuaxelProcess.h"
#include "support/SelfTestProcess.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

// Everything posting writes, as text lines.
std::vector<std::string> snapshot() {
    // Each row becomes one line of values closed by semicolons, with the table's tag first, such
    // as "Main;5;...". Tests filter lines by that prefix, so a changed tag or column order also
    // needs a change in the filters that use starts_with.
    std::vector<std::string> lines;
    // Rows with zero quantities are left out of the stock queries, because posting may create a
    // card that stays behind at zero after un-posting. Such a card must not count as a difference.
    // The ORDER BY clauses give the lines a stable order, since the snapshots are compared as
    // whole vectors.
    const char* queries[] = {
        "SELECT 'Kart', IdLabel, IdSection, KolTek, KolInvoice FROM Kart WHERE KolTek <> 0 OR KolInvoice <> 0 "
        "ORDER BY 2, 3",
        "SELECT 'Batch', IdLabelByBatch, IdSection, KolTek, KolInvoice FROM KartByBatch "
        "WHERE KolTek <> 0 OR KolInvoice <> 0 ORDER BY 2, 3",
        "SELECT 'Cell', IdLabel, IdSection, IdCell, KolTek FROM KartByCell WHERE KolTek <> 0 ORDER BY 2, 3, 4",
        "SELECT 'Saldo', Id, CurrentSaldo, CurrentSaldoV FROM CommonSpr ORDER BY Id",
        "SELECT 'Doc', Id, KolBack, KolInvoiceOut FROM Doc ORDER BY Id",
        "SELECT 'Main', Id, Status, SummaBack, KolInvoiceOut, SummaInvoiceOut, SummaOpl, SummaToOpl1 FROM Main "
        "ORDER BY Id",
        "SELECT 'DocInvoice', IdRow, IdRowInvoice, Kol FROM DocInvoice ORDER BY 2",
        "SELECT 'Temp', IdDoc, IdLabel, Kol FROM TempKart ORDER BY 2, 3",
        "SELECT 'TempBatch', IdDoc, IdLabelByBatch, Kol FROM TempKartByBatch ORDER BY 2, 3",
        "SELECT 'TempCell', IdDoc, IdLabel, Kol FROM TempKartByCell ORDER BY 2, 3",
        "SELECT 'Pairs', COUNT(*) FROM LabelIn",
        "SELECT 'Label', Id, Status, DateSeb FROM Label ORDER BY Id",
        "SELECT 'Actions', COUNT(*) FROM DocAction",
        "SELECT 'Links', COUNT(*) FROM PlatByDoc",
    };
    // Reading goes through the main connection, so a snapshot shows what this workstation sees.
    // Work that another attachment has not committed does not appear in it.
    for (const char* sql : queries) {
        const TSelectedRows rows = SelectRows(MainConnectionName, sql);
        for (const auto& row : rows.Rows) {
            std::string line;
            for (const auto& v : row) line += v.asString() + ";";
            lines.push_back(line);
        }
    }
    return lines;
}

// Fixture for documents 1, 2, 3, 5 and 6, which the tests refer to by these numbers. Quantities in
// the assertions rest on the opening stock of 50 pieces of item 100 in section 10, so a test that
// leaves a document posted shifts the numbers other tests expect.
class ShopDocPostTest : public DocumentsFixture {
protected:
    // Google Test calls this once, before the first test of the suite. Side 1 of a header
    // (IdType1, IdSpr1) receives and side 2 gives: transfer 1 has section 20 on side 1 and section
    // 10 on side 2, so posting it moves 2 pieces from 10 to 20.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL1', 'Склад 1', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (2, 'SKL2', 'Склад 2', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Поставщики', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (4, 'POK', 'Покупатели', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (20, 1, '20', 'Склад Б')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 1, '30', 'Поставщик')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 1, '40', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Щетка', -1)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, 50)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1, 'Перемещение', '-', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, MakeLabelIn, TypeKart) VALUES (2, 'Приход', '+', 0, 1, 2)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, UseBack) VALUES (3, 'Возврат поставщику', '-', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, DoReserveInInvoice) "
            "VALUES (5, 'Заказ покупателя', '-', 0, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, LetInvoiceOut) VALUES (6, 'Отгрузка', '-', 0, 1)",
            // 1: transfer of 2 from section 10 to 20, with its cells.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow) VALUES (1, '05.03.2024', 2, 20, 1, 10, 1, '-', 0, 20, 0, 0, 1)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (11, 1, 100, 2, 20)",
            "INSERT INTO DocByCell (Id, IdDoc, IdLabel, IdPartSection, IdStellage, IdCell, Kol, TypeMove) "
            "VALUES (1, 1, 100, 1, 1, 7, 2, '-')",
            // 2: receipt from the supplier into section 10, by batch, a closed item among its rows.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow, IdShop) VALUES (2, '01.03.2024', 1, 10, 3, 30, 2, '+', 0, 80, 5, 0, 2, 0)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, Cena_R) VALUES (21, 2, 100, 5, 50, 12.5)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (22, 2, 101, 3, 30)",
            "INSERT INTO DocByBatch (Id, IdDoc, IdRow, IdLabel, IdLabelByBatch, Kol) VALUES (21, 2, 21, 100, 500, 5)",
            // 3: return of a row of 2 to the supplier (suffix Back).
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow) VALUES (3, '06.03.2024', 3, 30, 1, 10, 3, '-', 0, 10, 0, 0, 1)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocBack, IdRowBack) VALUES (31, 3, 100, 1, 10, 2, 21)",
            // 5: a reserving customer order of 6 from section 10.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow, IsInvoice, KolInvoice) VALUES (5, '07.03.2024', 4, 40, 1, 10, 5, '-', 0, 60, "
            "0, 0, 1, 1, 6)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (51, 5, 100, 6, 10, 60)",
            // 6: a shipment of the order asking for more than it has left.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow) VALUES (6, '08.03.2024', 4, 40, 1, 10, 6, '-', 0, 100, 0, 0, 1)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, IdDocInvoice, IdRowInvoice) "
            "VALUES (61, 6, 100, 10, 10, 100, 5, 51)",
        };
        // The order of the statements matters to a reader and to the database: kinds and sections
        // come before the headers that name them, and headers before their rows. A failing
        // statement stops the setup and is printed with the failure.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Orders, cells and batches are switched on here so that their steps take part in posting.
    // Tests that need a narrower posting switch some of them off again, and the rollback test
    // turns on the cost dates that are off here.
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        shop->UseInvoice = true;
        shop->UseKartByCell = true;
        shop->UseDateSebInLabel = false;
        shop->Service<TShopKartByBatch>().UseKartByBatch = true;
    }
    void TearDown() override {
        // A probe usually captures locals of the test by reference, and a failed ASSERT leaves the
        // test body before its own reset. Clearing the probe here keeps a later posting from
        // calling into variables that no longer exist.
        DocPostingLinks().StepProbe = nullptr;
        // MainShop only borrows the fixture's shop, so the global is cleared before the base
        // fixture is torn down.
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }

    // Changes the status from the register of the document's kind.
    std::string change(int IdDoc) {
        // The kind is read from the document's own header, so the Moves given to ChangeStatus
        // matches the document. The call toggles: a draft becomes posted and a posted document
        // becomes a draft, which is why tests call it in pairs. An empty result means no error
        // text, which is also what a silent refusal by a script gives, so tests check the status
        // as well.
        const int idMoves = static_cast<int>(value("SELECT IdMoves FROM Main WHERE Id = :Id", {{"Id", IdDoc}}).asInt64());
        Moves move;
        shop->ReadMoves(idMoves, move);
        std::string error;
        doc().ChangeStatus(IdDoc, 0, move, "", error, true);
        return error;
    }
    int status(int IdDoc) {
        return static_cast<int>(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", IdDoc}}).asInt64());
    }
};

// Every case runs a full cycle, draft to posted to draft, in the client form and then in the
// server form. Since the second form starts from what the first left, a leftover from the client
// pass would also disturb the server pass.
TEST_F(ShopDocPostTest, PostingThenUnpostingRestoresEveryTableInBothForms) {
    struct Case {
        int idDoc;
        // Shipment 6 draws on order 5, so {6, 5} posts the order first and takes it back at the
        // end. The other cases stand alone.
        int postedFirst;  // a document that must be posted for the case (0: none)
    };
    const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {5, 0}, {6, 5}};
    for (bool server : {false, true}) {
        shop->Service<TDocumentSettings>().UseSTPForChangeStatus = server;
        for (const Case& c : cases) {
            if (c.postedFirst) {
                ASSERT_EQ(change(c.postedFirst), "");
            }
            // Taken after the prerequisite is posted, so the order's own reservation belongs to
            // the starting state and is not mistaken for an effect of the shipment.
            const std::vector<std::string> before = snapshot();
            ASSERT_EQ(change(c.idDoc), "") << c.idDoc;
            EXPECT_EQ(status(c.idDoc), 1);
            // Guards against an empty success: if posting did nothing at all, the comparison after
            // un-posting would pass without proving anything.
            EXPECT_NE(snapshot(), before) << c.idDoc;
            ASSERT_EQ(change(c.idDoc), "") << c.idDoc;
            EXPECT_EQ(status(c.idDoc), 0);
            std::vector<std::string> after = snapshot();
            // The action log grows and the supplier pairs stay; everything else is as before.
            auto keep = [](std::vector<std::string> v) {
                // Label lines are dropped as well, because receipt 2 reopens item 101 (Status from
                // -1 to 0) and un-posting is not required to close it again. The semicolon in
                // "Label;" ties the filter to that one tag.
                std::erase_if(v, [](const std::string& l) { return l.starts_with("Actions") || l.starts_with("Pairs") ||
                                                                   l.starts_with("Label;"); });
                return v;
            };
            EXPECT_EQ(keep(after), keep(before)) << (server ? "server " : "client ") << c.idDoc;
            // The order goes back to a draft only after its shipment has, the reverse of the order
            // in which they were posted. The next case then starts from drafts again.
            if (c.postedFirst) {
                ASSERT_EQ(change(c.postedFirst), "");
            }
        }
    }
}

// Fixed numbers are checked here, where the round-trip test only compares states. Each document is
// taken back before the next is posted, so every figure starts from 50 pieces in section 10 and a
// saldo of zero.
TEST_F(ShopDocPostTest, WhatPostingChanges) {
    auto one = [this](const std::string& sql) { return value(sql).asDouble(); };
    for (bool server : {false, true}) {
        shop->Service<TDocumentSettings>().UseSTPForChangeStatus = server;
        // A transfer moves stock, cells and saldo between the sections.
        ASSERT_EQ(change(1), "");
        // Transfer 1 carries 2 pieces with a sum of 20: section 10 goes from 50 to 48, section 20
        // from nothing to 2, and the saldo moves by the same sum with opposite signs.
        EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 48);
        EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 20"), 2);
        EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM KartByCell WHERE IdSection = 20 AND IdCell = 7"), 2);
        EXPECT_DOUBLE_EQ(one("SELECT CurrentSaldo FROM CommonSpr WHERE Id = 20"), 20);
        EXPECT_DOUBLE_EQ(one("SELECT CurrentSaldo FROM CommonSpr WHERE Id = 10"), -20);
        ASSERT_EQ(change(1), "");
        // A receipt adds stock and batch stock on side 1, ends the draft's
        // batch reservation, pairs its goods with the supplier and reopens a
        // closed item.
        exec("INSERT INTO TempKartByBatch (Id, IdDoc, IdLabel, IdLabelByBatch, Kol) "
             "VALUES (GEN_ID(TempKartByBatch, 1), 2, 100, 500, 5)");
        ASSERT_EQ(change(2), "");
        // Receipt 2 adds 5 pieces of item 100: 50 + 5 = 55. Transfer 1 was taken back before it,
        // otherwise the card would read 53.
        EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 55);
        // (The default scheme keeps batch stock by card alone.)
        EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM KartByBatch WHERE IdLabelByBatch = 500 AND IdSection = 0 AND IdShop = 0"), 5);
        EXPECT_DOUBLE_EQ(one("SELECT COUNT(*) FROM TempKartByBatch WHERE IdDoc = 2"), 0);
        // Two pairs come from the two rows of the receipt, items 100 and 101, each with supplier
        // 30.
        EXPECT_DOUBLE_EQ(one("SELECT COUNT(*) FROM LabelIn WHERE IdSpr = 30"), 2);
        EXPECT_DOUBLE_EQ(one("SELECT Status FROM Label WHERE Id = 101"), 0);
        // The receiving section's saldo takes both sums of the header: Summa 80 plus Summa2 5
        // gives 85.
        EXPECT_DOUBLE_EQ(one("SELECT CurrentSaldo FROM CommonSpr WHERE Id = 10"), 85);
        ASSERT_EQ(change(2), "");
        // A return takes its quantity and sum off the rows it returns.
        ASSERT_EQ(change(3), "");
        // Return 3 points at row 21 of receipt 2 through IdDocBack and IdRowBack. Its 1 piece and
        // its sum of 10 are recorded on that receipt's row and header. Receipt 2 is a draft at
        // this moment, and the return still goes through.
        EXPECT_DOUBLE_EQ(one("SELECT KolBack FROM Doc WHERE Id = 21"), 1);
        EXPECT_DOUBLE_EQ(one("SELECT SummaBack FROM Main WHERE Id = 2"), 10);
        ASSERT_EQ(change(3), "");
        // A posted order reserves; a shipment asking 10 of the 6 left counts 6.
        ASSERT_EQ(change(5), "");
        // An order reserves without moving goods: KolInvoice rises to the 6 ordered while KolTek
        // stays at 50.
        EXPECT_DOUBLE_EQ(one("SELECT KolInvoice FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 6);
        EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 50);
        ASSERT_EQ(change(6), "");
        // The shipment's row asks for 10 while the order's row has 6 left, so min(10, 6) = 6 is
        // counted against the order. At a price of 10 that makes a shipped sum of 60.
        EXPECT_DOUBLE_EQ(one("SELECT KolInvoiceOut FROM Doc WHERE Id = 51"), 6);
        EXPECT_DOUBLE_EQ(one("SELECT Kol FROM DocInvoice WHERE IdRow = 61"), 6);
        EXPECT_DOUBLE_EQ(one("SELECT KolInvoiceOut FROM Main WHERE Id = 5"), 6);
        EXPECT_DOUBLE_EQ(one("SELECT SummaInvoiceOut FROM Main WHERE Id = 5"), 60);
        // Reservation and stock move by different amounts. The card gives up the 6 reserved pieces
        // and drops to 0, but stock falls by the full 10 shipped, from 50 to 40.
        EXPECT_DOUBLE_EQ(one("SELECT KolInvoice FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 0);
        EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 40);
        ASSERT_EQ(change(6), "");
        // Un-posting the shipment gives the reservation back to the order, which is still posted,
        // and removes the DocInvoice link between the two rows. Only then is the order itself
        // taken back, which frees the 6 pieces.
        EXPECT_DOUBLE_EQ(one("SELECT KolInvoice FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 6);
        EXPECT_DOUBLE_EQ(one("SELECT COUNT(*) FROM DocInvoice"), 0);
        ASSERT_EQ(change(5), "");
        EXPECT_DOUBLE_EQ(one("SELECT KolInvoice FROM Kart WHERE IdLabel = 100 AND IdSection = 10"), 0);
    }
}

// The trade core's own card service provides the expected rows, and the three forms of posting
// must create the same cards. A column filled in by one form and missed by another shows up as a
// differing line.
TEST_F(ShopDocPostTest, PostingMakesWholeCardsAndNoneForServicesInEveryForm) {
    // Section 60 of group 7; a goods item and a service moved into it from
    // section 10, where neither has a card either.
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, IdShop) VALUES (5, 'SKL5', 'Склад 5', 1, 50, 7)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (60, 50, '60', 'Склад В')");
    exec("INSERT INTO LabelCategory (Id, Name, IsService) VALUES (1, 'Услуги', 1)");
    exec("INSERT INTO LabelCategory (Id, Name, IsService) VALUES (2, 'Товары', 0)");
    exec("INSERT INTO Label (Id, Code, FullName, Status, Ed, LargeKoef, BarCode, IdCategory) "
         "VALUES (102, '3', 'Шампунь ёлочный', 0, 'шт', 12, '4600000000017', 2)");
    exec("INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (103, '4', 'Доставка', 0, 1)");
    exec("INSERT INTO Label (Id, Code, Status, IdCategory) VALUES (104, '5', 0, 2)");  // no name yet
    // One header with three rows of different kinds: a fully described item, a service, and an
    // item without a name. Its sum is 30 + 10 + 0 = 40.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
         "Summa2, SummaV, CountRow) VALUES (8, '05.03.2024', 5, 60, 1, 10, 1, '-', 0, 40, 0, 0, 3)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (81, 8, 102, 3, 30)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (82, 8, 103, 1, 10)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (83, 8, 104, 2, 0)");
    const char* cards =
        "SELECT IdLabel, IdSection, Kol0, KolTek, KolInvoice, IdShop, CodeLabel, NameLabel, NameLabel_IND, Ed, "
        "LargeKoef, BarCode, IdCategory FROM Kart WHERE IdLabel IN (102, 103, 104) ORDER BY IdLabel, IdSection";
    auto lines = [&] {
        std::vector<std::string> out;
        // NULL is written out as a word so that a column left unset differs from one holding an
        // empty string, which asString alone might not show.
        for (const auto& row : SelectRows(MainConnectionName, cards).Rows) {
            std::string line;
            for (const auto& v : row) line += (v.isNull() ? std::string("NULL") : v.asString()) + ";";
            out.push_back(line);
        }
        return out;
    };
    // The card the trade core's card service makes for the same item.
    ASSERT_TRUE(shop->Service<TShopKart>().AddKolTek(60, 102, 3));
    ASSERT_TRUE(shop->Service<TShopKart>().AddKolTek(10, 102, -3));
    // The call for service 103 has to succeed, yet it must add no card. That is what the count of
    // 4 below proves: two sections for each of items 102 and 104, and nothing for 103.
    ASSERT_TRUE(shop->Service<TShopKart>().AddKolTek(60, 103, 1));
    ASSERT_TRUE(shop->Service<TShopKart>().AddKolTek(60, 104, 2));
    ASSERT_TRUE(shop->Service<TShopKart>().AddKolTek(10, 104, -2));
    const std::vector<std::string> expected = lines();
    ASSERT_EQ(expected.size(), 4u);
    // Lines are sorted by item and then by section, so index 1 is item 102 in section 60 and index
    // 3 is item 104 there. The 7 is the group of the section's kind, and the upper-case name must
    // handle Cyrillic letters, "ё" included.
    EXPECT_EQ(expected[1], "102;60;0;3;0;7;3;Шампунь ёлочный;ШАМПУНЬ ЁЛОЧНЫЙ;шт;12;4600000000017;2;");
    // An item without a name leaves both the name and its upper-case copy NULL, while the missing
    // LargeKoef reads as 0.
    EXPECT_EQ(expected[3], "104;60;0;2;0;7;5;NULL;NULL;NULL;0;NULL;2;");
    // The cards made for comparison are removed, so that each form below has to create its own and
    // not just update existing ones.
    exec("DELETE FROM Kart WHERE IdLabel IN (102, 103, 104)");

    // The two switches select three forms: everything on the client, only the stock cards updated
    // on the server, or the whole posting on the server.
    struct Form {
        const char* name;
        bool changeStatus, updateKart;
    } forms[] = {{"client", false, false}, {"server stock", false, true}, {"server posting", true, false}};
    for (const Form& f : forms) {
        shop->Service<TDocumentSettings>().UseSTPForChangeStatus = f.changeStatus;
        shop->UseSTPForUpdateKart = f.updateKart;
        ASSERT_EQ(change(8), "") << f.name;
        EXPECT_EQ(lines(), expected) << f.name;
        ASSERT_EQ(change(8), "") << f.name;
        // Un-posting leaves the cards with zero quantities, so they are deleted here for the next
        // form to start without any.
        exec("DELETE FROM Kart WHERE IdLabel IN (102, 103, 104)");
    }
    shop->Service<TDocumentSettings>().UseSTPForChangeStatus = false;
    shop->UseSTPForUpdateKart = false;
    // Rows are deleted before the records they refer to: document rows before the header, items
    // before their categories, the section before its kind.
    exec("DELETE FROM Doc WHERE IdDoc = 8");
    exec("DELETE FROM Main WHERE Id = 8");
    exec("DELETE FROM Label WHERE Id IN (102, 103, 104)");
    exec("DELETE FROM LabelCategory");
    exec("DELETE FROM CommonSpr WHERE Id = 60");
    exec("DELETE FROM Type_oper WHERE Id = 5");
    exec("DELETE FROM DocAction");
}

// Each change of status is written to the action log under the register,
// its text after the caller's note.
TEST_F(ShopDocPostTest, EachChangeOfStatusIsLoggedAfterTheCallersNote) {
    // Emptied first so that the query below finds just the two entries written by this test.
    exec("DELETE FROM DocAction");
    Moves move;
    shop->ReadMoves(1, move);
    // Document 1 starts as a draft: the first pass posts it and the second takes it back, with
    // register 77 and the same note both times.
    for (int i = 0; i < 2; ++i) {
        std::string error;
        doc().ChangeStatus(1, 77, move, "Реестр:", error, true);
        ASSERT_EQ(error, "");
    }
    std::vector<std::string> log;
    // Sorting is by text and not by time. "Черновик" sorts before "Чистовик", so the entry for the
    // second change is expected first.
    for (const auto& row : SelectRows(MainConnectionName,
                                      "SELECT IdReestr, IdAction, TableName, Prim FROM DocAction WHERE IdDoc = 1 "
                                      "ORDER BY Prim")
                               .Rows)
        log.push_back(row[0].asString() + " " + row[1].asString() + " " + Trim(row[2].asString()) + " " +
                      Trim(row[3].asString()));
    EXPECT_EQ(log, (std::vector<std::string>{"77 4 MAIN Реестр: Изменили статус на <Черновик>",
                                             "77 4 MAIN Реестр: Изменили статус на <Чистовик>"}));
}

TEST_F(ShopDocPostTest, AnOrderPostedWithOrdersSwitchedOffMovesNeitherStockNorSaldo) {
    // Order 5 was written while orders were on; posted now, its header says
    // it is an order, whatever the kind reads like.
    shop->UseInvoice = false;
    for (bool server : {false, true}) {
        shop->Service<TDocumentSettings>().UseSTPForChangeStatus = server;
        const std::vector<std::string> before = snapshot();
        ASSERT_EQ(change(5), "");
        std::vector<std::string> after = snapshot();
        // The header line of order 5 is left out because its status does change. Cards, saldo and
        // all other lines stay in the comparison, so a reservation or a stock movement made by
        // mistake would be seen.
        std::erase_if(after, [](const std::string& l) { return l.starts_with("Actions") || l.starts_with("Main;5;"); });
        std::vector<std::string> expected = before;
        std::erase_if(expected, [](const std::string& l) { return l.starts_with("Actions") || l.starts_with("Main;5;"); });
        EXPECT_EQ(after, expected) << (server ? "server" : "client");
        EXPECT_EQ(status(5), 1);
        ASSERT_EQ(change(5), "");
    }
    shop->Service<TDocumentSettings>().UseSTPForChangeStatus = false;
}

// Each case must leave the status and the snapshot as they were. The snapshot also counts the
// action log, so a refused change may not add an entry there either.
TEST_F(ShopDocPostTest, RefusalsChangeNothing) {
    // The program's scripts reach the constants (the trade core's script class).
    RegisterShopScriptFunctions();
    // The global script unit is reset after the functions are registered, so that scripts run from
    // here on are built with them.
    qx::script::resetGlobalUnit();
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (71, 'STOPSTATUS', 0, "
         "'begin SetConst(''StopChangeStatus'', True); SetConst(''ErrorMessage'', ''Нельзя сейчас''); end.')");
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (72, 'SILENTSTOP', 0, "
         "'begin SetConst(''StopChangeStatus'', True); end.')");
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (73, 'BROKEN', 0, 'begin NoSuchThing; end.')");
    // One way to have the posting refused. Arranging may alter the kind passed in or a setting of
    // the shop or database, and undo takes back what outlives the call. Changes to the Moves need
    // no undo, because a fresh one is read for each case.
    struct Case {
        const char* name;
        std::function<void(Moves&)> arrange;
        std::function<void()> undo;
        std::string expected;  // a part of the message ("" for a silent refusal)
        int idDoc = 2;
    };
    const Case cases[] = {
        {"general register", [](Moves& m) { m = Moves(); }, [] {},
         "Документы, связанные с движением ТМЦ и услуг должны изменяться в реестрах по видам движения"},
        {"enterprise date", [this](Moves&) { exec("UPDATE Setting SET DateActual = '01.04.2024'"); },
         [this] { exec("UPDATE Setting SET DateActual = NULL"); }, "Дата документа не соответствует дате актуальности"},
        {"debit date", [this](Moves&) { doc().DateActualOverrides["TYPE_OPER_1"] = "01.04.2024"; },
         [this] { doc().DateActualOverrides.clear(); }, "Дата документа не соответствует дате актуальности по дебету"},
        {"credit date", [this](Moves&) { doc().DateActualOverrides["COMMONSPR_30"] = "01.04.2024"; },
         [this] { doc().DateActualOverrides.clear(); }, "Дата документа не соответствует дате актуальности по кредиту"},
        {"accounting prices", [this](Moves&) { shop->HasShopsKindCena0 = true; },
         [this] { shop->HasShopsKindCena0 = false; }, "Несоответствие учетных цен"},
        {"script stop", [](Moves& m) { m.RunScriptBeforeChangeStatus = 71; }, [] {}, "Нельзя сейчас"},
        {"script stop without a message", [](Moves& m) { m.RunScriptBeforeChangeStatus = 72; }, [] {}, ""},
        {"script error", [](Moves& m) { m.RunScriptBeforeChangeStatus = 73; }, [] {}, "Ошибка при выполнении скрипта:"},
    };
    for (const Case& c : cases) {
        Moves move;
        shop->ReadMoves(2, move);
        c.arrange(move);
        const std::vector<std::string> before = snapshot();
        std::string error;
        doc().ChangeStatus(2, 0, move, "", error, true);
        // Undone before the checks, so that the blocking setting is gone before the snapshot is
        // compared and before the next case begins.
        c.undo();
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        // Searching for an empty text succeeds in any string, so a silent refusal needs this
        // separate check that no message came back.
        if (c.expected.empty()) {
            EXPECT_EQ(error, "") << c.name;
        }
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_EQ(status(2), 0) << c.name;
    }
    // Scripts read the register under both its names.
    {
        Moves move;
        shop->ReadMoves(2, move);
        move.RunScriptBeforeChangeStatus = 72;
        std::string error;
        doc().ChangeStatus(2, 77, move, "", error, true);
        // The stopping script ends the change early, yet register 77 is already in the report
        // variables under both spellings. They are therefore set before the script runs.
        EXPECT_EQ(ReportVariables().Get("IdReestr").toInt(), 77);
        EXPECT_EQ(ReportVariables().Get("IdReest").toInt(), 77);
        EXPECT_EQ(status(2), 0);
    }
    // A receipt printed on a fiscal register is not un-posted when its kind forbids it.
    for (bool server : {false, true}) {
        shop->Service<TDocumentSettings>().UseSTPForChangeStatus = server;
        // The receipt is posted while it has no fiscal date, and the date is added afterwards,
        // because the refusal concerns taking back a posted document. Once the date is removed,
        // the plain change un-posts it and leaves a draft for the other form.
        ASSERT_EQ(change(2), "");
        exec("UPDATE Main SET DateTime_KKM = '01.03.2024' WHERE Id = 2");
        Moves move;
        shop->ReadMoves(2, move);
        move.KKM_DontChangeDoc = true;
        const std::vector<std::string> before = snapshot();
        std::string error;
        doc().ChangeStatus(2, 0, move, "", error, true);
        EXPECT_NE(error.find("Запрещено изменять чеки, проведенные на ККМ"), std::string::npos) << error;
        EXPECT_EQ(snapshot(), before);
        exec("UPDATE Main SET DateTime_KKM = NULL WHERE Id = 2");
        ASSERT_EQ(change(2), "");
    }
}

// Runs receipt 2 through two forms, ten steps and both directions. The thrown error stands for any
// failure in the middle of the work, and the snapshot must then match the state before the change.
TEST_F(ShopDocPostTest, AFailureAtAnyStepRollsEverythingBack) {
    shop->UseDateSebInLabel = true;
    const std::vector<std::string> steps = {"action log", "payments", "supplier pairs", "cost dates", "batches",
                                            "stock", "returns", "cells", "saldo", "payments of orders"};
    std::set<std::string> failed;
    for (bool server : {false, true}) {
        shop->Service<TDocumentSettings>().UseSTPForChangeStatus = server;
        for (const std::string& failing : steps) {
            for (bool posting : {true, false}) {
                // To fail an un-posting the document must be posted first. The probe is not yet
                // set at this point, so that posting runs undisturbed.
                if (!posting) {
                    ASSERT_EQ(change(2), "");
                }
                const std::vector<std::string> before = snapshot();
                bool reached = false;
                DocPostingLinks().StepProbe = [&](std::string_view step) {
                    if (step != failing) return;
                    reached = true;
                    throw std::runtime_error("отказ диска");
                };
                const std::string error = change(2);
                DocPostingLinks().StepProbe = nullptr;
                const std::string where = (server ? "server " : "client ") + failing + (posting ? " post" : " unpost");
                // Without a throw the change has gone through. A posting is then taken back here,
                // while an un-posting has already left the draft the next round needs.
                if (!reached) {
                    // A step this form or direction does not have.
                    EXPECT_EQ(error, "") << where;
                    if (posting) {
                        ASSERT_EQ(change(2), "");
                    }
                    continue;
                }
                failed.insert(failing);
                EXPECT_NE(error, "") << where;
                EXPECT_EQ(snapshot(), before) << where;
                // The failed un-posting was rolled back and the document is still posted, so it is
                // taken back now with the probe cleared. After a failed posting it is a draft
                // already.
                if (!posting) {
                    ASSERT_EQ(change(2), "");
                }
            }
        }
    }
    // Every named step must have been reached in at least one form or direction. Otherwise a
    // renamed step would count as "not present" above and its rollback would go untested without
    // notice.
    EXPECT_EQ(failed.size(), steps.size());
}

TEST_F(ShopDocPostTest, PaymentsOfAPayingDocumentCountWhileItIsPosted) {
    // Document 7 pays 15 of transfer 1.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, Summa2, "
         "SummaV, CountRow, SummaToOpl1) VALUES (7, '09.03.2024', 1, 10, 3, 30, 2, '+', 0, 15, 0, 0, 0, 15)");
    // Links payer 7 to transfer 1 for 15. The link exists while 7 is still a draft, and the
    // transfer's SummaOpl grows only when 7 is posted.
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa, SummaV) VALUES (1, 7, 1, 1, 15, 0)");
    ASSERT_EQ(change(7), "");
    EXPECT_DOUBLE_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asDouble(), 15);
    // A failure while un-posting keeps the payment where it was.
    DocPostingLinks().StepProbe = [](std::string_view step) {
        if (step == "saldo") throw std::runtime_error("сбой");
    };
    EXPECT_NE(change(7), "");
    DocPostingLinks().StepProbe = nullptr;
    // Both halves must survive the failure: the amount counted on the paid document and the link
    // row that explains it. Losing just one would leave a paid sum without its source, or a link
    // that counts for nothing.
    EXPECT_DOUBLE_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asDouble(), 15);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 7").asInt64(), 1);
    // Un-posted, its payments are withdrawn and unlinked.
    ASSERT_EQ(change(7), "");
    EXPECT_DOUBLE_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asDouble(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 7").asInt64(), 0);
    // The payer's own total of distributed money goes from 15 to 0 together with its links.
    EXPECT_DOUBLE_EQ(value("SELECT SummaToOpl1 FROM Main WHERE Id = 7").asDouble(), 0);
    exec("DELETE FROM Main WHERE Id = 7");
}

TEST_F(ShopDocPostTest, UnpostingDeletesTheEntriesThatFollowTheDocumentInTheSameTransaction) {
    // With this setting, accounting entries follow the document: un-posting it removes the
    // generated ones.
    shop->Service<TBuhOper>().DontEditOperByDoc = true;
    ASSERT_EQ(change(1), "");
    // Entries of an open book.
    exec("UPDATE OR INSERT INTO BuhBooks (Id, Name) VALUES (1, 'Основная') MATCHING (Id)");
    // Two entries of the same document and book that differ in IsManual: one generated, one made
    // by hand. They are added after the posting, so the posting has no part in them.
    exec("INSERT INTO BuhOper (Id, IdMain, IdBook, Summa, IsManual) VALUES (1, 1, 1, 20, 0)");
    exec("INSERT INTO BuhOper (Id, IdMain, IdBook, Summa, IsManual) VALUES (2, 1, 1, 5, 1)");
    DocPostingLinks().StepProbe = [](std::string_view step) {
        if (step == "saldo") throw std::runtime_error("сбой");
    };
    EXPECT_NE(change(1), "");
    DocPostingLinks().StepProbe = nullptr;
    // Both entries are still there after the failure, which shows that their deletion belongs to
    // the same transaction as the stock and saldo changes.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = 1").asInt64(), 2);
    ASSERT_EQ(change(1), "");
    // The entry made by hand stays.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = 1").asInt64(), 1);
    EXPECT_EQ(value("SELECT IsManual FROM BuhOper WHERE IdMain = 1").asInt64(), 1);
    exec("DELETE FROM BuhOper");
}

// Two copies of the program post and un-post different documents of one
// goods item at the same time, moving it between two sections in opposite
// directions: each waits for the other's stock cards instead of failing (or
// of both holding a card the other needs), so every change succeeds and the
// stock ends where it began, in both forms of posting.
TEST_F(ShopDocPostTest, TwoProcessesPostingDocumentsOfOneItemNeverFail) {
    // Section 20 may have no card for the item yet, depending on what ran before. Making it
    // beforehand gives the two processes the same two existing cards to compete for.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) SELECT GEN_ID(KART, 1), 100, 20, 0, 0 "
         "FROM rdb$database WHERE NOT EXISTS (SELECT * FROM Kart WHERE IdLabel = 100 AND IdSection = 20)");
    // 201 moves the item from section 10 to 20, 202 back from 20 to 10.
    for (int id : {201, 202}) {
        // The conditionals swap the sides: 201 has section 20 on side 1 and 10 on side 2, and 202
        // has them the other way round. Taking the cards in the order of the sides would let each
        // process hold one card and wait for the other.
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "Summa2, SummaV, CountRow) VALUES (:Id, '05.03.2024', :T1, :S1, :T2, :S2, 1, '-', 0, 10, 0, 0, 1)",
             {{"Id", qx::db::Value(id)},
              {"T1", qx::db::Value(id == 201 ? 2 : 1)},
              {"S1", qx::db::Value(id == 201 ? 20 : 10)},
              {"T2", qx::db::Value(id == 201 ? 1 : 2)},
              {"S2", qx::db::Value(id == 201 ? 10 : 20)}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, :IdDoc, 100, 1, 10)",
             {{"Id", qx::db::Value(id * 10)}, {"IdDoc", qx::db::Value(id)}});
    }
    auto stock = [](int section) {
        return value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = :S", {{"S", qx::db::Value(section)}})
            .asDouble();
    };
    // Read before the processes start and used for both forms, because each finished run must
    // bring the stock back to these values.
    const double from = stock(10), to = stock(20);
    qx::test::ProcessSandbox sandbox;
    // The engine's lock files are where this process keeps them, so that
    // the processes meet there as the program's copies on one machine do.
    const char* lock = std::getenv("FIREBIRD_LOCK");
    ASSERT_TRUE(lock && *lock);
    for (const char* form : {"client", "server"}) {
        SCOPED_TRACE(form);
        // Both processes are started before either is waited for, so they work at the same time.
        // The database, the document and the form of posting are passed to them as arguments.
        std::vector<std::unique_ptr<qx::test::QuaxelProcess>> workers;
        for (int id : {201, 202})
            workers.push_back(std::make_unique<qx::test::QuaxelProcess>(
                sandbox, qx::test::QuaxelProcess::Options{
                             {db->params().database, std::to_string(id), "40", form},
                             {{"FIREBIRD_LOCK", lock}},
                             {},
                             {},
                             qx::test::besideTestProgram(POST_WORKER_EXECUTABLE)}));
        for (auto& w : workers) {
            // The exit code and the "DONE 0" line are checked separately, and the output is
            // printed on failure, since a child process cannot report through this test's own
            // assertions.
            EXPECT_EQ(w->wait(std::chrono::minutes(3)), 0) << w->out() << w->err();
            EXPECT_NE(w->out().find("DONE 0"), std::string::npos) << w->out();
        }
        EXPECT_EQ(status(201), 0);
        EXPECT_EQ(status(202), 0);
        EXPECT_DOUBLE_EQ(stock(10), from);
        EXPECT_DOUBLE_EQ(stock(20), to);
    }
}

// A stock card another workstation holds for longer than the posting tries
// again: the user reads one sentence, the error log keeps the engine's
// text, and nothing of the posting stays.
TEST_F(ShopDocPostTest, AStockCardHeldElsewhereFailsThePostingWithOneSentence) {
    qx::test::TempDir dir;
    // Points the error log at a temporary folder, so its content can be read back below.
    shop->ErrorLogFile = (dir / "err.prt").string();
    for (bool server : {false, true}) {
        SCOPED_TRACE(server ? "server" : "client");
        shop->Service<TDocumentSettings>().UseSTPForChangeStatus = server;
        shop->UseKartByCell = false;
        shop->Service<TShopKartByBatch>().UseKartByBatch = false;
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction holder(other);
        // Setting a column to itself leaves the value alone but creates an uncommitted version of
        // the row. Any other transaction updating that card meets a conflict until the holder
        // ends.
        other.executeImmediate(holder, "UPDATE Kart SET KolTek = KolTek WHERE IdLabel = 100 AND IdSection = 10");
        const std::vector<std::string> before = snapshot();
        const std::string error = change(1);
        // Only the end of the message is compared. What precedes the colon may vary, but the
        // user-facing sentence must close the text, with no engine message after it.
        EXPECT_TRUE(error.ends_with(std::string(":\r") + kGoodsChangedElsewhere)) << error;
        // Released before the snapshot check, and in time for the next form, which locks the same
        // card again.
        holder.rollback();
        EXPECT_EQ(status(1), 0);
        EXPECT_EQ(snapshot(), before);
        std::ifstream in(shop->ErrorLogFile);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find("update conflicts with concurrent update"), std::string::npos) << log;
        // Removed so that the second form has to write the conflict into a log of its own and
        // cannot pass on the text left by the first.
        std::filesystem::remove(shop->ErrorLogFile);
    }
}

TEST_F(ShopDocPostTest, TwoWorkstationsPostingOneDraftMoveStockOnce) {
    // A second shop for the race below, so that the two threads share no TShop.
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    other.UseInvoice = true;
    // The services read their settings on the main connection: made here, before the threads.
    for (TShop* s : {shop.get(), &other}) {
        s->Service<TShopKartByBatch>().UseKartByBatch = true;
        if (DocPostingLinks().EntrySettings) DocPostingLinks().EntrySettings(*s);
        ShopDocOf(*s);
    }
    const double before = value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble();
    for (int round = 0; round < 3; ++round) {
        std::string error1, error2;
        // Both mean to post (a status change that came second would see the
        // document posted and take it back, as its user asked).
        auto post = [](TShop* shop, std::string* error) {
            // Each thread reads the kind through its own shop and writes to its own error string.
            // The strings and shops outlive the threads, which are joined before the results are
            // read.
            Moves move;
            shop->ReadMoves(1, move);
            ShopDocOf(*shop).MakeStatusClean(1, 0, move, "", *error);
        };
        std::thread a(post, shop.get(), &error1);
        std::thread b(post, &other, &error2);
        a.join();
        b.join();
        // Exactly one of the two must succeed. Two empty errors would mean the draft was posted
        // twice, and two messages would mean that nobody posted it.
        EXPECT_TRUE(error1.empty() != error2.empty()) << error1 << " | " << error2;
        const std::string& lost = error1.empty() ? error2 : error1;
        EXPECT_EQ(lost, kDocStatusChangedElsewhere);
        EXPECT_EQ(status(1), 1);
        // Transfer 1 carries 2 pieces, so one posting gives the stock before minus 2. A double
        // posting would show minus 4.
        EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), before - 2);
        // Takes the document back to a draft, so that the next round races over the same starting
        // state.
        ASSERT_EQ(change(1), "");
    }
}

// A module's own steps run where their numbers put them, inside the
// posting's transaction: a step that fails takes the whole posting back.
TEST_F(ShopDocPostTest, AModulesStepsRunInTheirOrderAndTheirFailureRollsThePostingBack) {
    using namespace qx::modules;
    // The module's steps hold references to these two variables, so the module has to be
    // unregistered before the test returns.
    std::vector<std::string> seen;
    std::string refuse;
    auto note = [&](const char* name) {
        return [&seen, &refuse, name](DocumentStepContext& c) {
            // Records the step's name, the document and the status in the header the step
            // receives. "before 1 1" therefore shows that even a step of order 5 already sees the
            // new status, and "back 1 0" shows the same for un-posting.
            seen.push_back(std::string(name) + " " + std::to_string(c.IdDoc) + " " +
                           c.Header.findField("Status")->asString());
            if (refuse == name) throw std::runtime_error("Заметка к документу не записана");
        };
    };
    RegisterModule(
        {.Name = "notes",
         .DocumentSteps = {
             {.Operation = DocumentOperation::Post, .Order = 95, .Name = "note after", .Run = note("after")},
             {.Operation = DocumentOperation::Post, .Order = 5, .Name = "note before", .Run = note("before")},
             {.Operation = DocumentOperation::Unpost, .Order = 5, .Name = "note back", .Run = note("back")}}});
    std::vector<std::string> steps;
    DocPostingLinks().StepProbe = [&](std::string_view step) { steps.emplace_back(step); };
    ASSERT_EQ(change(1), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"before 1 1", "after 1 1"}));
    // Gives the position of a step's first appearance, so the comparisons below check order: order
    // 5 comes before the payments, order 95 after the saldo.
    const auto at = [&](const char* name) { return std::find(steps.begin(), steps.end(), name) - steps.begin(); };
    EXPECT_LT(at("note before"), at("payments"));
    EXPECT_LT(at("saldo"), at("note after"));
    ASSERT_EQ(change(1), "");
    EXPECT_EQ(seen.back(), "back 1 0");

    // The late step is chosen to fail because stock and saldo have been changed by then, which
    // makes the rollback cover the work of the built-in steps too.
    refuse = "after";
    const std::vector<std::string> before = snapshot();
    const std::string error = change(1);
    EXPECT_NE(error.find("Заметка к документу не записана"), std::string::npos) << error;
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(snapshot(), before);
    UnregisterModule("notes");
}

// A posting reads the header for its checks and once more under the lock
// its status update takes; every step after that, the modules' too, works
// on that one row, also when a step opens the service's shared header for
// another document. A status change without checks reads it once.
TEST_F(ShopDocPostTest, PostingReadsTheHeaderOnceUnderItsLock) {
    using namespace qx::modules;
    // Each "seen" step notes the Id in the header it is given. In a posting, the step before it
    // opens order 5 in the service's shared header, so a "5" here would mean that later steps read
    // the shared header and not the locked row.
    std::vector<std::string> seen;
    auto seeId = [&seen](DocumentStepContext& c) { seen.push_back(c.Header.findField("Id")->asString()); };
    RegisterModule(
        {.Name = "notes",
         .DocumentSteps = {
             {.Operation = DocumentOperation::Post, .Order = 5, .Name = "another header",
              .Run = [](DocumentStepContext& c) { ShopDocOf(c.Shop).OpenHeader(5); }},
             {.Operation = DocumentOperation::Post, .Order = 95, .Name = "seen", .Run = seeId},
             {.Operation = DocumentOperation::Unpost, .Order = 95, .Name = "seen", .Run = seeId}}});
    int reads = 0;
    DocPostingLinks().StepProbe = [&](std::string_view step) { reads += step == "header read"; };
    ASSERT_EQ(change(1), "");
    // One read for the checks and one under the lock. The counter runs on, so the un-posting
    // brings it to 4.
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(change(1), "");
    EXPECT_EQ(reads, 4);
    EXPECT_EQ(status(1), 0);

    Moves move;
    shop->ReadMoves(1, move);
    std::string error;
    // Calling MakeStatusClean and MakeStatusDraft directly skips the checks of ChangeStatus, so
    // each adds a single read: 1 after posting, 2 after taking it back.
    reads = 0;
    doc().MakeStatusClean(1, 0, move, "", error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(reads, 1);
    doc().MakeStatusDraft(1, 0, move, "", error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(reads, 2);
    DocPostingLinks().StepProbe = nullptr;
    // Four status changes, four notes: posted and taken back through ChangeStatus, then once more
    // through the direct calls.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "1", "1", "1"}));
    EXPECT_EQ(status(1), 0);
    UnregisterModule("notes");
}

// A document's header held by a workstation that died (its posting, closing
// or deletion cut off half-way) is free for the next change of its status:
// each change waits for the header once and goes through, instead of being
// refused as if a living workstation had changed the status. A living
// holder still meets the refusal, the status untouched.
TEST_F(ShopDocPostTest, AHeaderHeldByAWorkstationThatDiedIsFreeForTheNextStatusChange) {
    // 301 moves one of the item from section 10 to 20.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
         "Summa2, SummaV, CountRow) VALUES (301, '05.03.2024', 2, 20, 1, 10, 1, '-', 0, 10, 0, 0, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (3010, 301, 100, 1, 10)");
    shop->UseKartByCell = false;
    shop->Service<TShopKartByBatch>().UseKartByBatch = false;
    const double stock = value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble();
    Moves move;
    shop->ReadMoves(1, move);
    {
        // The living holder: an open transaction with an uncommitted update of the header. The
        // change is refused with the sentence about a status changed elsewhere, and after the
        // rollback the document is still a draft.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction holder(other);
        other.executeImmediate(holder, "UPDATE Main SET Status = Status WHERE Id = 301");
        std::string error;
        doc().MakeStatusClean(301, 0, move, "", error);
        EXPECT_EQ(error, kDocStatusChangedElsewhere);
        holder.rollback();
        EXPECT_EQ(status(301), 0);
    }
    // The cases form a chain on one document, each starting from the status the previous one left:
    // 0 to 1, 2, 1, 0, and finally deleted. They cannot be reordered or run singly.
    struct Case {
        const char* change;
        std::function<std::string()> run;
        int64_t statusAfter;  // -1: the document is gone
    };
    // Wraps a status change so that it returns its error text. The service is looked up when the
    // case runs, and the error string is new for each call.
    auto call = [this](auto change) {
        return [this, change] {
            std::string error;
            change(doc(), error);
            return error;
        };
    };
    const Case cases[] = {
        {"posting", call([&](TShopDoc& d, std::string& e) { d.MakeStatusClean(301, 0, move, "", e); }), 1},
        {"closing", call([](TShopDoc& d, std::string& e) { d.CloseDoc(301, 0, false, "", e); }), 2},
        {"reopening", call([](TShopDoc& d, std::string& e) { d.ReopenDoc(301, 0, false, "", e); }), 1},
        {"un-posting", call([&](TShopDoc& d, std::string& e) { d.MakeStatusDraft(301, 0, move, "", e); }), 0},
        {"deletion", call([](TShopDoc& d, std::string& e) { d.DeleteDoc(301, 0, "", e, false); }), -1},
    };
    const qx::db::ConnectParams& p = conn->Params;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        qx::test::TempDir dir{"quaxel-header-killed"};
        {
            // Starts this same test program again, limited by the filter to the test that holds
            // the header. The environment variables tell it which database to open and where to
            // leave its signal file.
            qx::test::SelfTestProcess dying(dir.path(), "ShopDocPostWorkstationProcess.*",
                                            {"QX_HEADER_DIR=" + dir.path().string(), "QX_HEADER_DB=" + p.database,
                                             "QX_HEADER_USER=" + p.user, "QX_HEADER_PASSWORD=" + p.password});
            // The file appears after the child's update has run, so from here on the header is
            // known to be held.
            ASSERT_TRUE(dying.waitForFile("locked")) << dying.output();
            // Met while it lives, as a change of the status beside it meets
            // the header: what the workstation holds at its death is the
            // header's row alone.
            {
                // This transaction is not committed and ends with the block, before the holder is
                // killed, so it cannot stand in the way of the change under test.
                qx::db::Transaction tx(conn->Attachment());
                qx::db::Statement touch(conn->Attachment(), "UPDATE Main SET Status = Status WHERE Id = 301");
                EXPECT_THROW(touch.execute(tx), std::exception);
            }
            // Killed without a chance to roll back or disconnect, so the database still has the
            // dead holder's unfinished version of the row when the next change arrives.
            dying.kill();
        }
        EXPECT_EQ(c.run(), "");
        // A deleted document gives no rows, MAX then yields NULL, and COALESCE turns that into the
        // -1 the last case expects.
        EXPECT_EQ(value("SELECT COALESCE(MAX(Status), -1) FROM Main WHERE Id = 301").asInt64(), c.statusAfter);
    }
    // Posting took one piece from section 10 and un-posting gave it back. Closing, reopening and
    // deleting in between must not have moved any stock of their own.
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), stock);
}

// The dying workstation's side (see above): skipped unless that test started
// this program as its second workstation.
TEST(ShopDocPostWorkstationProcess, HoldsAHeaderUntilItIsKilled) {
    // In an ordinary run of the whole program the variable is missing and the test is skipped.
    // Without that exit it would go on to the endless loop below.
    const char* folder = std::getenv("QX_HEADER_DIR");
    if (!folder) GTEST_SKIP() << "the test of a dead holder runs it as its second workstation";
    TqxSqlConnection c{MainConnectionName};
    c.Params.database = std::getenv("QX_HEADER_DB");
    c.Params.user = std::getenv("QX_HEADER_USER");
    c.Params.password = std::getenv("QX_HEADER_PASSWORD");
    c.Open();
    // The transaction is kept open in a local that never leaves scope, because the loop has no
    // end. The lock lasts until the process is killed.
    qx::db::Transaction tx(c.Attachment());
    qx::db::Statement(c.Attachment(), "UPDATE Main SET Status = Status WHERE Id = 301").execute(tx);
    // Written after the update and not before, since the parent takes the file as proof that the
    // header is locked.
    std::ofstream(std::filesystem::path(folder) / "locked") << "1";
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Posting a document made from an order takes over the order's payments
// (through the payments' own step of posting, in the posting's transaction).
TEST_F(ShopDocPostTest, PostingADocumentMadeFromAnOrderTakesOverTheOrdersPayments) {
    // Document 9 ships 10 of the order 5 (60) to the order's customer; the
    // order was prepaid 30 by document 2.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, Summa2, "
         "SummaV, CountRow) VALUES (9, '09.03.2024', 4, 40, 1, 10, 1, '-', 0, 10, 0, 0, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, SummaByInvoice, IdDocInvoice, IdRowInvoice) "
         "VALUES (91, 9, 100, 1, 10, 10, 5, 51)");
    // Gives the order a payable sum of 60, the whole against which a shipped part is measured.
    exec("UPDATE Main SET SummaInvoiceToOpl = 60 WHERE Id = 5");
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa, SummaV, IsInvoice, IdDocInvoice, "
         "IdDocInvoiceOut) VALUES (90, 2, 5, 2, 30, 0, 1, 0, 0)");
    // Sums only links of document 9 that come from payer 2 and name order 5 as their origin.
    // COALESCE makes the result 0 while there are none.
    const auto takenOver = [&] {
        return value("SELECT COALESCE(SUM(Summa), 0) FROM PlatByDoc WHERE IdDoc = 9 AND IdPlat = 2 AND IdDocInvoice = 5")
            .asDouble();
    };
    ASSERT_EQ(takenOver(), 0);
    ASSERT_EQ(change(9), "");
    // The share follows the part of the order shipped: the document covers 10 of 60, so of the 30
    // prepaid it takes 30 * 10 / 60 = 5.
    EXPECT_EQ(takenOver(), 5);
    // Taken back to a draft and carried again: the same part, once.
    ASSERT_EQ(change(9), "");
    EXPECT_EQ(takenOver(), 5);
    exec("DELETE FROM PlatByDoc WHERE IdPlat = 2");
    exec("UPDATE Main SET SummaInvoiceToOpl = 0, SummaToOpl1 = 0, SummaToOpl2 = 0 WHERE Id IN (2, 5)");
    exec("DELETE FROM Doc WHERE IdDoc = 9");
    exec("DELETE FROM Main WHERE Id = 9");
}

}  // namespace
