// The document form's price runs over chosen rows: the hand discount, the
// markup to the last purchase price and the consignment prices change all
// chosen rows in one run or none, keep the user's sort, and leave the totals
// as the rows stand.

#include "documents/forms/FrmDoc.h"

#include "DocumentsFixture.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocSkidka.h"
#include "documents/DocFormLinks.h"
#include "documents/forms/DocLargeKart.h"
#include "core/data/csBDEQuery.h"
#include "references/SystemAnyTables.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Menus.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/value/FieldText.h"
#include "support/TempDir.h"
#include "ui/base/WaitMessage.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// The goods, prices, kinds of operation and stock are inserted once for the suite. Each test adds
// its own draft under its own number, so a new test needs a number not yet taken.
class FrmDocPriceRunsTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Adding a column that exists is an error, so the catalogue is asked first.
        if (SelectOneValue(MainConnectionName,
                           "SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'LABELCENA' AND "
                           "rdb$field_name = 'CENA_P0'",
                           {})
                .asInt64() == 0) {
            ASSERT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE LabelCena ADD Cena_P0 NUMERIC(18,4)"));
        }
        // The order counts: CenaPrice1 is added before the price rows name it, and headers 901 and
        // 902 go before their rows.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, "
            "0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, 'A1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, 'B2', 'Щетка', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (102, 'C3', 'Ведро', 0)",
            "ALTER TABLE LabelCena ADD CenaPrice1 NUMERIC(15,4)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1, LastCena_P, Cena_P0) VALUES (100, 1, 10, 40, 80, 8)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1, LastCena_P) VALUES (101, 1, 20, 70, 16)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1, LastCena_P) VALUES (102, 1, 30, 90, 20)",
            // A discount from the first price-list column, a markup, and
            // consignment prices.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
            "TypeCena1, NPriceCena1, CenaRound) VALUES (5, 'Отпуск по прайсу', '-', 0, 1, 7, 1, 1, 1, 3, 1, 2)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseNacenka, "
            "CenaRound) VALUES (10, 'Отпуск с наценкой', '-', 0, 1, 7, 1, 1, 1, 2)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
            "TypeCena1, NPriceCena1, CenaRound) VALUES (12, 'Отпуск со скидкой из списка', '-', 0, 1, 7, 1, 1, 2, 3, 1, 2)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseKonsignCena, "
            "CenaRound) VALUES (11, 'Отпуск по консигнации', '-', 0, 1, 7, 1, 1, 1, 2)",
            // Item 100 in section 10: 2 at the opening price 8.00, then
            // receipts of 3 at 10.00 and 10 at 14.00.
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (900, 100, 10, 2, 15)",
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
            "VALUES (901, '01.02.2024', 1, 10, 3, 30, 1, 0)",
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
            "VALUES (902, '05.02.2024', 1, 10, 3, 30, 1, 0)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (9011, 901, 100, 3, 30)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (9021, 902, 100, 10, 140)",
        };
        // Leaves at the first statement that fails and prints it, as later ones build on it.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // MainShop is global, so the former pointer is kept and put back in TearDown.
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->NPrice = 1;
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // The kinds of operation in the suite data have IdRights 7, and the rights text is keyed
        // by that number.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        exec("DELETE FROM EditedRecord");
        // The next id drawn is 5001, above the drafts' own row ids, which go up to 660, and below
        // the stock receipts' 9011.
        exec("SET GENERATOR DOC TO 5000");
    }
    // The form goes first, while the local database its table lives in is still there. The name
    // DBTEMP is withdrawn before the database is destroyed, so it does not point to a dead object.
    void TearDown() override {
        app().responder().clear();
        FreeSharedDocForm();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // A draft of the kind with rows (goods item, quantity, price).
    void runsDraft(int IdDoc, int IdMoves, std::vector<std::array<double, 3>> Rows) {
        // The header's sum and row count are written as 0 whatever the rows hold, so the totals
        // the tests expect cannot come from here.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, :M, 0, 0, 0)",
             {{"Id", qx::db::Value(IdDoc)}, {"M", qx::db::Value(IdMoves)}});
        // Row ids are ten times the draft's number plus the position: draft 20 gets 201, 202, 203.
        // From ten rows on they run into the next numbers' range, as draft 60 with its 60 rows
        // uses 601 to 660, so drafts 61 to 66 would clash with it.
        int n = 0;
        for (const auto& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa) VALUES (:Id, :IdDoc, :L, :K, :K, :C, :S)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(int(r[0]))},
                  {"K", qx::db::Value(r[1])},
                  {"C", qx::db::Value(r[2])},
                  {"S", qx::db::Value(r[1] * r[2])}});
    }
    // Rows as "code:kol:cena" in the table's order.
    static std::string runsRows(TfrmDoc& f) {
        // Follows the index in force, so the text shows the sort as well as the values. The format
        // drops closing zeros: 20.00 becomes "20" and 9.20 becomes "9.2".
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string s;
        for (t.first(); !t.eof(); t.next())
            s += (s.empty() ? "" : " ") + Trim(t["Code"].asString()) + ":" + qx::db::formatNumber("0.##", t["kol"].asFloat()) +
                 ":" + qx::db::formatNumber("0.##", t["cena"].asFloat());
        // Back to the first row; the markup test reads that row's fields right after this call.
        t.first();
        return s;
    }
    static void markAll(TfrmDoc& f) {
        // A "*" in Ins chooses a row for the run. The loop leaves the table behind its last row.
        qx::db::LocalTable& t = *f.Document->LocalTable();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t["Ins"].setAsString("*");
            t.post();
        }
    }

    TShop* previousShop = nullptr;
    // Declared before the local database, so the directory is destroyed after it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(FrmDocPriceRunsTest, ADiscountOnRowsSortedByPriceKeepsTheUsersSortAndTheTotals) {
    runsDraft(20, 5, {{100, 1, 40}, {101, 2, 70}, {102, 1, 90}});
    // OpenDoc at the end of the test shows the form and returns when it is closed, so what is to
    // happen in the form has to be registered beforehand.
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        markAll(f);
        // The run writes the very field the rows are sorted by, so a saved row can change its
        // place while the run is still going.
        t.setIndexFieldNames("CENA");
        // The percent dialog opens inside itemSkidkaClick, so its answer too must be registered
        // before the click.
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            d.PercentEdit(1)->setValue(50.0);
            d.BtnOk1->click();
        });
        EXPECT_TRUE(f.itemSkidkaClick());
        EXPECT_EQ(t.indexFieldNames(), "CENA");
        // Half of the first price-list column's 40, 70 and 90.
        EXPECT_EQ(runsRows(f), "A1:1:20 B2:2:35 C3:1:45");
        // The totals are those of the rows as they stand now.
        EXPECT_EQ(f.State.Totals.Summa, Currency(20 + 70 + 45));
        EXPECT_EQ(f.State.Totals.CountRow, 3);
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 20, false);
}

TEST_F(FrmDocPriceRunsTest, AMarkupThatFailsAtTheSecondOfThreeRowsLeavesAllThreeAsBefore) {
    runsDraft(21, 10, {{100, 1, 40}, {101, 2, 70}, {102, 1, 90}});
    app().responder().whenShown("frmDoc").action([this](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        markAll(f);
        const std::string before = runsRows(f);
        // 270 at this point: 40, twice 70, and 90.
        const Currency total = f.State.Totals.Summa;
        // The second write of the run fails (a full disk).
        auto formsOwn = t.beforePost;
        int posts = 0;
        // Wraps the form's own handler and calls it first, so its work on each row still happens;
        // only the second write is broken off.
        t.beforePost = [&](qx::db::DataSet& d) {
            if (formsOwn) formsOwn(d);
            if (++posts == 2) throw std::runtime_error("Диск полон");
        };
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            d.PercentEdit(1)->setValue(25.0);
            d.BtnOk1->click();
        });
        // Emptied so that the one message counted below comes from this run.
        boxes.clear();
        EXPECT_FALSE(f.itemNakidkaClick());
        // The wrapper refers to local variables and would go on counting, so the form's own
        // handler is put back before the next run.
        t.beforePost = formsOwn;
        // No third row was tried, and putting the first one back did not pass through this
        // handler.
        EXPECT_EQ(posts, 2);
        // The first row had already been written when the second failed, so its old price 40 must
        // have been restored.
        EXPECT_EQ(runsRows(f), before);
        EXPECT_EQ(f.State.Totals.Summa, total);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Диск полон"), std::string::npos);
        // Without the failure: 25 % on 80.00 is 100.00, CenaP 80.00.
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            d.PercentEdit(1)->setValue(25.0);
            d.BtnOk1->click();
        });
        EXPECT_TRUE(f.itemNakidkaClick());
        // The markup goes on the last purchase prices 80, 16 and 20, not on the draft's 40, 70 and
        // 90: 16 becomes 20 and 20 becomes 25.
        EXPECT_EQ(runsRows(f), "A1:1:100 B2:2:20 C3:1:25");
        EXPECT_DOUBLE_EQ(t["CenaP"].asFloat(), 80);
        EXPECT_DOUBLE_EQ(t["Nakidka"].asFloat(), 25);
        EXPECT_DOUBLE_EQ(t["CenaPrice"].asFloat(), 0);
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 21, false);
}

TEST_F(FrmDocPriceRunsTest, ConsignmentPricesTwoRowsOfOneItemFromOneCalculationForTheirSum) {
    runsDraft(22, 11, {{100, 2, 1}, {101, 1, 20}, {100, 3, 1}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        ASSERT_TRUE(f.itemKonsignCena->visible());
        // The two rows of Мыло marked.
        for (t.first(); !t.eof(); t.next())
            if (t["IdLabel"].asInteger() == 100) {
                // The two marked rows are not neighbours; the row of item 101 between them stays
                // unmarked and must keep its price of 20.
                t.edit();
                t["Ins"].setAsString("*");
                t.post();
            }
        // The quantities 2 and 3 are added up first: 2 at 8.00 and 3 at 10.00 cost 46, and 46 / 5
        // is 9.20 for both rows. Priced alone, the first row would get 8.00.
        EXPECT_TRUE(f.itemKonsignCenaClick());
        // 5 taken first in, first out: 2 at 8.00 and 3 at 10.00 make 9.20.
        EXPECT_EQ(runsRows(f), "A1:2:9.2 B2:1:20 A1:3:9.2");
        // The marks stay.
        std::string marks;
        // Read in table order, so the text also shows that the rows stand where they stood.
        for (t.first(); !t.eof(); t.next()) marks += Trim(t["Ins"].asString()).empty() ? "-" : "+";
        EXPECT_EQ(marks, "+-+");
        // 46 for the item and 20 for the other row, 66 in all. The product is a double and 9.2 has
        // no exact binary form, hence the conversion to money.
        EXPECT_EQ(f.State.Totals.Summa, Currency::fromDouble(9.2 * 5 + 20));
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 22, false);
}

// Runs over a long document tell in the wait window how far they are,
// every 50 rows.
TEST_F(FrmDocPriceRunsTest, LongRunsOverTheRowsShowHowFarTheyAre) {
    std::vector<std::array<double, 3>> rows;
    // Items 100 and 101 in turn. With 60 rows a run passes the step at 50 once and does not get to
    // 100, so 50 is the last number shown.
    for (int i = 0; i < 60; ++i) rows.push_back({double(100 + i % 2), 1, 20});
    runsDraft(60, 11, rows);
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // No row is marked here, and the run still goes over the document.
        EXPECT_TRUE(f.itemKonsignCenaClick());
        // The text stays readable after the run, while the window itself must be hidden again.
        EXPECT_EQ(f.Wait().Text(), "Формирование массива ТМЦ: 50");
        EXPECT_FALSE(f.Wait().Window()->visible());
        EXPECT_TRUE(f.itemReCalcNalogClick());
        // The second run has put its own text in place of the first one's.
        EXPECT_EQ(f.Wait().Text(), "Пересчет сумм налогов: 50");
        EXPECT_FALSE(f.Wait().Window()->visible());
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 60, false);
}

TEST_F(FrmDocPriceRunsTest, TheCardsDiscountChoiceRepricesTheRowsAndTheNoteShowsIt) {
    // Comes before the statements on DiscountList, which need the table.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    // Leaves the discount inserted below as the only row, so Return in the list can pick no other.
    exec("DELETE FROM DiscountList");
    std::string error;
    ASSERT_TRUE(CommonQueryErr(MainConnectionName,
                               "INSERT INTO DiscountList (Id, Name, nPrice, PercentSkid, Status) VALUES (1, 'Постоянный', 1, "
                               "10, 0)",
                               error))
        << error;
    runsDraft(23, 12, {{100, 1, 40}, {101, 2, 70}});
    // Filled inside the nested actions and compared after OpenDoc has returned. The actions hold
    // them by reference, so they must be declared out here.
    std::string note, noteAfter, refused;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Three windows lie in one another: the form opens the card, and the card opens the list.
        // Each answer is registered before the click that opens its window.
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            EXPECT_TRUE(card.itemSelectDiscount->visible());
            app().responder().whenShown("frmSprEditForm").key(vk::Return).result(mr::Cancel);
            EXPECT_TRUE(card.itemSelectDiscountClick());
            note = card.lblSkidkaSpr->caption();
            // A report function's note takes the place of the discount.
            ASSERT_NE(CurrentOpenDocForm(), nullptr);
            CurrentOpenDocForm()->SetDiscountNote("Акция недели");
            noteAfter = card.lblSkidkaSpr->caption();
            // A price column with accounting prices is refused.
            card.DocMove.TypeCena1 = 0;
            boxes.clear();
            // The list is answered the same way as before, so the different outcome comes from the
            // changed TypeCena1.
            app().responder().whenShown("frmSprEditForm").key(vk::Return).result(mr::Cancel);
            EXPECT_FALSE(card.itemSelectDiscountClick());
            // Without a message the text stays empty and the comparison at the end fails, instead
            // of an empty list being indexed here.
            refused = boxes.empty() ? std::string() : boxes[0];
            card.pressKey(vk::Escape);
        });
        EXPECT_TRUE(f.itemLargeKartClick(false));
        // 10 % off the first column, back in the form with its totals.
        EXPECT_EQ(runsRows(f), "A1:1:36 B2:2:63");
        // 40 less 10 % is 36 and 70 less 10 % is 63, the latter for two pieces: 36 + 126 = 162.
        EXPECT_EQ(f.State.Totals.Summa, Currency(36 + 126));
        // Still the 10 of the first choice; the refused second one has not changed it.
        EXPECT_DOUBLE_EQ(f.Move.PercentDiscount, 10);
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 23, false);
    // Tests only that the note begins this way; what follows the percentage is left open.
    EXPECT_EQ(note.rfind("% скидки: 10", 0), 0u) << note;
    EXPECT_EQ(noteAfter, "Акция недели");
    EXPECT_EQ(refused, "При учетных ценах недопустимо использование колонки прайса для расчета скидки");
    // TearDown frees the shared document form but not the shared card, so a test that opens the
    // card frees it itself.
    FreeSharedLargeKart();
}

TEST_F(FrmDocPriceRunsTest, TheFormsDiscountDialogWorksFromTheCardOnItsRows) {
    runsDraft(24, 5, {{100, 1, 40}, {101, 2, 70}});
    Currency cardTotal;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            // Kind 5 has UseSkidka 1 and offers the percent dialog; kind 12 in the test above has
            // 2 and offers the choice from the list.
            EXPECT_TRUE(card.itemSkidka->visible());
            EXPECT_FALSE(card.itemSelectDiscount->visible());
            // The marks go into the card's own table, as the run started from the card works on
            // the card's rows.
            for (card.tblDoc->first(); !card.tblDoc->eof(); card.tblDoc->next()) {
                card.tblDoc->edit();
                (*card.tblDoc)["Ins"].setAsString("*");
                card.tblDoc->post();
            }
            app().responder().whenShown("frmDocSkidka").action([](Form& w) {
                auto& d = dynamic_cast<TfrmDocSkidka&>(w);
                d.PercentEdit(1)->setValue(50.0);
                d.BtnOk1->click();
            });
            EXPECT_TRUE(card.itemSkidkaClick());
            // Taken while the card is still open, so it shows the card's total by itself: 20 and
            // twice 35 make 90.
            cardTotal = card.Totals.TotalSumma;
            card.pressKey(vk::Escape);
        });
        EXPECT_TRUE(f.itemLargeKartClick(false));
        // After Escape the form holds the prices changed in the card, and its total matches the
        // card's.
        EXPECT_EQ(runsRows(f), "A1:1:20 B2:2:35");
        EXPECT_EQ(f.State.Totals.Summa, Currency(20 + 70));
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 24, false);
    EXPECT_EQ(cardTotal, Currency(90));
    FreeSharedLargeKart();
}

} // namespace
