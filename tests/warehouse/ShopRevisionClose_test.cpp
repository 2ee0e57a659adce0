// Closing a revision into posted surplus and shortage documents, and
// reopening it.

#include "warehouse/ShopRevision.h"

#include "WarehouseFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "platform/ui/Application.h"
#include "references/csCurrency.h"
#include "trade/core/Moves.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Runs closings and reopenings of stock revisions against a real test database and compares the
// rows they leave. Reference rows are inserted once per suite; book stock and earlier documents
// are rebuilt before each test, so a test only adds a draft revision and its counted rows, calls
// TShopRevision, and reads the result back as short strings. Some tests break into a running
// closing with triggers, step probes or a second connection, to see that a refused closing changes
// nothing and that work committed elsewhere survives. Whatever a test alters in the suite-wide
// reference rows or in the shared shop settings has to be put back before the next one.
class ShopRevisionCloseTest : public WarehouseFixture {
protected:
    // These rows live for the whole suite, and SetUp does not restore them. A test that changes a
    // row of Moves, such as 22, must therefore reset it itself.
    static void SetUpTestSuite() {
        WarehouseFixture::SetUpTestSuite();
        for (const char* sql : {
                 "UPDATE Setting SET MinDate = NULL",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (2, 'IZL', 'Излишки', 0, 0)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'NED', 'Недостача', 0, 0)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (4, 'POST', 'Поставщики', 0, 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Поставщик')",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (21, 'Оприходование', '+', 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (22, 'Списание', '-', 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (23, 'Приход', '+', 0)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // The opening price the consignment prices start from.
        if (SelectOneValue(MainConnectionName,
                           "SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'LABELCENA' AND "
                           "rdb$field_name = 'CENA_P0'",
                           {})
                .asInt64() == 0) {
            // The column is added only when the system table does not list it, because ALTER TABLE
            // fails on a column that already exists, for instance when the suite runs again on the
            // same database.
            EXPECT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE LabelCena ADD Cena_P0 NUMERIC(18,4)"));
        }
    }
    // Besides running before each test, this is called by hand inside a table-driven test to get
    // fresh stock for every case, so it must stay repeatable: it deletes its own rows before
    // inserting them with fixed ids.
    void SetUp() override {
        WarehouseFixture::SetUp();
        exec("DELETE FROM Kart");
        exec("DELETE FROM KartByCell");
        exec("DELETE FROM Del_Main");
        exec("DELETE FROM LabelCena");
        // Book stock of section 10 on 15.01.2024: item 1 10, item 2 5 + 3 - 1,
        // item 3 -2, item 4 4.
        for (auto [id, label, kol0, koltek] : {std::tuple{1, 1, 10.0, 10.0}, std::tuple{2, 2, 5.0, 7.0},
                                              std::tuple{3, 3, -2.0, -2.0}, std::tuple{4, 4, 4.0, 4.0}})
            exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:Id, :L, 10, :K0, :K)",
                 {{"Id", qx::db::Value(id)},
                  {"L", qx::db::Value(label)},
                  {"K0", qx::db::Value(kol0)},
                  {"K", qx::db::Value(koltek)}});
        // Kol0 is the opening quantity and KolTek the current one, so the counted documents have
        // to explain the gap between them. For item 2 that is 5 + 3 received here - 1 issued by
        // the next document = 7, the KolTek inserted above.
        doc(1, "10.01.2024", 1, 10, 4, 40, 23, "+", 1, 2, 3);
        doc(2, "11.01.2024", 4, 40, 1, 10, 22, "-", 1, 2, 1);
        // Not counted: a draft, an order, a later document.
        doc(3, "11.01.2024", 1, 10, 4, 40, 23, "+", 0, 2, 100);
        doc(4, "20.01.2024", 1, 10, 4, 40, 23, "+", 1, 2, 100);
        // Generated ids start above 1000 and cannot collide with the small fixed ids used here.
        // The failure test also relies on this: its trigger tells the closing's documents from the
        // fixture's by IdDoc > 1000.
        exec("SET GENERATOR MAIN TO 1000");
        exec("SET GENERATOR DOC TO 1000");
    }
    // Writes a document with a single row, using the same id for the header and the row. It only
    // inserts and leaves Kart alone, so the stock set up above must already include its effect.
    static void doc(int id, const char* date, int type1, int spr1, int type2, int spr2, int moves, const char* sign,
                    int status, int label, double kol) {
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
             "Summa, CountRow) VALUES (:Id, :D, :T1, :S1, :T2, :S2, :M, :TM, :St, 0, 0, 1)",
             {{"Id", qx::db::Value(id)},
              {"D", qx::db::Value(std::string(date))},
              {"T1", qx::db::Value(type1)},
              {"S1", qx::db::Value(spr1)},
              {"T2", qx::db::Value(type2)},
              {"S2", qx::db::Value(spr2)},
              {"M", qx::db::Value(moves)},
              {"TM", qx::db::Value(std::string(sign))},
              {"St", qx::db::Value(status)}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, :Doc, :L, :K, 0)",
             {{"Id", qx::db::Value(id)}, {"Doc", qx::db::Value(id)}, {"L", qx::db::Value(label)}, {"K", qx::db::Value(kol)}});
    }
    // A revision of section 10 on 15.01.2024 with its kinds and objects.
    static void draft(int id, int partial, int byCell = 0) {
        // Wraps the base helper and then fills what closing needs: kind 21 with type 2 for the
        // surplus document, kind 22 with type 3 for the shortage. NPrice 0 means no price column
        // is chosen; the currency test overrides it. A partial value of 0 makes a full revision,
        // in which uncounted items are written off.
        revision(id, 10, "15.01.2024", 0, partial);
        exec("UPDATE Revision SET IdMovesIn = 21, IdMovesOut = 22, IdTypeOperIn = 2, IdTypeOperOut = 3, NPrice = 0, "
             "IsKartByCell = :C WHERE Id = :Id",
             {{"Id", qx::db::Value(id)}, {"C", qx::db::Value(byCell)}});
    }
    // The documents of a revision: "sign item:quantity@price ..." per document.
    static std::vector<std::string> documents(int IdRev) {
        // The status stands between the sign and the colon. "- 3: 2x2@16 4x4@0" reads as a
        // write-off in status 3 with 2 of item 2 at 16 and 4 of item 4 at 0. Both queries are
        // ordered so the text can be compared directly, with the surplus document expected before
        // the shortage.
        std::vector<std::string> out;
        const TSelectedRows docs = SelectRows(MainConnectionName,
                                              "SELECT m.Id, m.TypeMove, m.Status FROM Main m WHERE m.IdParentDoc = :R "
                                              "AND m.Type1 = 2 ORDER BY m.TypeMove",
                                              {{"R", qx::db::Value(IdRev)}});
        for (const auto& d : docs.Rows) {
            std::string line = d[1].asString() + " " + d[2].asString() + ":";
            const TSelectedRows rows = SelectRows(MainConnectionName,
                                                  "SELECT IdLabel, Kol, Cena FROM Doc WHERE IdDoc = :D ORDER BY IdLabel",
                                                  {{"D", d[0]}});
            for (const auto& r : rows.Rows)
                line += " " + r[0].asString() + "x" + qx::db::Value(RoundToDigits(4, r[1].asDouble())).asString() + "@" +
                        qx::db::Value(RoundToDigits(4, r[2].asDouble())).asString();
            out.push_back(line);
        }
        return out;
    }
    // Current card quantities by item, rounded to 4 digits to hide floating-point noise. Every
    // entry ends with a space, so expected strings need the trailing one too.
    static std::string stock() {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT IdLabel, KolTek FROM Kart ORDER BY IdLabel").Rows)
            out += r[0].asString() + "=" + qx::db::Value(RoundToDigits(4, r[1].asDouble())).asString() + " ";
        return out;
    }
    static int revStatus(int id) {
        return int(value("SELECT Status FROM Revision WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asInt64());
    }
};

using Docs = std::vector<std::string>;

// Item 2 shows the arithmetic: the book holds 7, the two rows count 2 + 3 = 5, so 2 are short.
// Their price is the weighted average (2*10 + 3*20) / 5 = 16, not the plain average 15. Items that
// were not counted have no counted price and go out at 0.
TEST_F(ShopRevisionCloseTest, TheDifferencesBecomePostedSurplusAndShortageDocuments) {
    struct Case {
        int partial;
        Docs docs;
        const char* stock;
    };
    const Case cases[] = {
        // A full revision writes off what was not counted and lifts a
        // negative stock to 0; 10.00004 against 10 is no difference; two
        // rows 2 @ 10 and 3 @ 20 give the price 16.
        {0, {"+ 3: 3x2@0", "- 3: 2x2@16 4x4@0"}, "1=10 2=5 3=0 4=0 "},
        // A partial revision only its items.
        {1, {"- 3: 2x2@16"}, "1=10 2=5 3=-2 4=4 "},
    };
    int id = 0;
    for (const Case& c : cases) {
        // GoogleTest calls SetUp once per test, not per loop pass. Without this call the second
        // case would start from the stock the first closing had already moved.
        SetUp();
        draft(++id, c.partial);
        row(1, id, 1, 10.00004, 1);
        row(2, id, 2, 2, 10);
        row(3, id, 2, 3, 20);
        TShopRevision rev(*shop);
        ASSERT_TRUE(rev.CloseRevision(id)) << (boxes.empty() ? "" : boxes.back());
        EXPECT_EQ(documents(id), c.docs) << c.partial;
        EXPECT_EQ(stock(), c.stock) << c.partial;
        EXPECT_EQ(revStatus(id), 1);
        // The rows add up to 10.00004*1 + 2*10 + 3*20 = 90.00004, so the stored sum is expected
        // rounded. It covers what was counted, not the differences, and is therefore the same for
        // the full and the partial revision.
        EXPECT_DOUBLE_EQ(value("SELECT SummaReal FROM Revision WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asDouble(),
                         90);
    }
}

// Counted quantities equal the book ones, 10 and 7. No empty document may appear, yet the status
// must still change to 1, since the second attempt is refused on the status alone.
TEST_F(ShopRevisionCloseTest, ExactCountsCloseWithoutDocuments) {
    draft(1, 1);
    row(1, 1, 1, 10, 1);
    row(2, 1, 2, 7, 1);
    TShopRevision rev(*shop);
    ASSERT_TRUE(rev.CloseRevision(1));
    EXPECT_EQ(documents(1), Docs{});
    EXPECT_EQ(revStatus(1), 1);
    // A closed revision is not closed again.
    EXPECT_FALSE(rev.CloseRevision(1));
    EXPECT_EQ(boxes.back(), "Закрывать можно только ревизию в статусе <Черновик>");
}

// Reopening has to undo the closing completely: the document is gone from Main with one row kept
// in Del_Main, and the card of item 2 is back from 5 to 7. If the stock were not restored, the
// second closing would find 5 against 5 and produce no document instead of the same shortage of 2.
TEST_F(ShopRevisionCloseTest, CloseReopenCloseLeavesOneSetOfDocuments) {
    draft(1, 1);
    row(1, 1, 2, 5, 10);
    TShopRevision rev(*shop);
    ASSERT_TRUE(rev.CloseRevision(1));
    const std::string closed = stock();
    ASSERT_TRUE(rev.ReopenRevision(1)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(documents(1), Docs{});
    EXPECT_EQ(revStatus(1), 0);
    EXPECT_EQ(stock(), "1=10 2=7 3=-2 4=4 ");
    // One row, because this partial closing made just the shortage document; there was no surplus
    // to delete.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Del_Main"), 1);
    EXPECT_FALSE(rev.ReopenRevision(1));
    EXPECT_EQ(boxes.back(), "Открывать можно только ревизию в статусе 'Закрыта'");
    ASSERT_TRUE(rev.CloseRevision(1));
    EXPECT_EQ(documents(1), (Docs{"- 3: 2x2@10"}));
    EXPECT_EQ(stock(), closed);
}

// A counted dish is turned into its ingredients. The 4 of item 4 give 4*0.5 = 2 of item 2 and 4*2
// = 8 of item 3. Item 2 then has 5 + 2 = 7, equal to the book; item 3 goes from -2 to 8; item 4
// itself counts as 0 and its book stock of 4 is written off.
TEST_F(ShopRevisionCloseTest, APreparedItemCountsAsItsProducts) {
    setting("РЕВИЗИЯ", "LISTIDOPERWCALCS", skTableSet, "1");
    exec("DELETE FROM MF_LABELCALCULATION");
    exec("DELETE FROM MF_CALCULATION");
    // Item 4 is made of 0.5 of item 2 and 2 of item 3.
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin, Status) VALUES (1, 4, '01.01.2024', 0)");
    exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight) VALUES (1, 1, 2, 0.5)");
    exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight) VALUES (2, 1, 3, 2)");
    draft(1, 0);
    row(1, 1, 1, 10, 0);
    row(2, 1, 4, 4, 0);  // 2 of item 2 and 8 of item 3
    // The flag is set per row, so only the count of item 4 is split up; the rows of items 1 and 2
    // count as they stand.
    exec("UPDATE Revision_R SET DOCALCPRODUCT = 1 WHERE Id = 2");
    row(3, 1, 2, 5, 0);
    TShopRevision rev(*shop);
    // The setting written at the top of the test reaches this object only through ReadSettings, so
    // the call has to come after the setting and before the closing.
    rev.ReadSettings();
    ASSERT_TRUE(rev.CloseRevision(1)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(stock(), "1=10 2=7 3=8 4=0 ");
}

// Checks the pricing rule as a plain function of its inputs; no revision is closed. The order of
// choice is: consignment price first, then the counted price if the revision and the kind use the
// same field, then the item's own price in the kind's field, and the counted price again when that
// is 0 or the kind has no field.
TEST_F(ShopRevisionCloseTest, ThePriceOfARowFollowsTheKindAndTheRevision) {
    struct Case {
        const char* name;
        TRevisionRowPricing p;
        double counted;
        double cena;
    };
    auto pricing = [](bool konsign, double konsignPrice, const char* rev, double revRate, const char* kind,
                      double kindValue, double kindRate) {
        TRevisionRowPricing p;
        p.Konsign = konsign;
        p.KonsignPrice = konsignPrice;
        p.RevisionField = rev;
        p.RevisionRate = revRate;
        p.KindField = kind;
        p.KindFieldValue = kindValue;
        p.KindRate = kindRate;
        return p;
    };
    // A rate of 0 means no conversion rather than multiplying by 0: the same field gives 16 with
    // rate 0 and 16*2.5 = 40 with a rate. The item's price is converted by the kind's rate, 30*2 =
    // 60. When the item's price is 0, the fallback of 16 stays unconverted although the kind's
    // rate is 2.
    const Case cases[] = {
        {"consignment whatever the fields", pricing(true, 7.5, "CENAPRICE1", 0, "CENAPRICE1", 30, 0), 16, 7.5},
        {"the revision's field is the kind's", pricing(false, 0, "CENAPRICE1", 0, "CENAPRICE1", 30, 0), 16, 16},
        {"the same field in a currency", pricing(false, 0, "CENAPRICE2", 2.5, "CENAPRICE2", 30, 2.5), 16, 40},
        {"another field: the item's price", pricing(false, 0, "CENAPRICE1", 0, "CENA_R", 30, 0), 16, 30},
        {"another field in a currency", pricing(false, 0, "CENAPRICE1", 0, "CENAPRICE2", 30, 2), 16, 60},
        {"the item's price 0: the counted one", pricing(false, 0, "CENAPRICE1", 0, "CENA_R", 0, 2), 16, 16},
        {"a kind without a field", pricing(false, 0, "CENAPRICE1", 0, "", 30, 0), 16, 16},
        {"a kind without a field, nothing counted", pricing(false, 0, "", 0, "", 30, 0), 0, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RevisionRowCena(c.p, c.counted), c.cena) << c.name;
}

// The counted rows average 16, as in the first test, so a result of 8 proves that the price came
// from the consignments and not from the count. Taking the latest receipt first would have given
// 0.
TEST_F(ShopRevisionCloseTest, AConsignmentWriteOffIsPricedFirstInFirstOut) {
    // Item 2: 5 opening at 8.00, 1 issued, 3 received at 0; the 2 short
    // come out of the 4 opening ones left.
    const int idShopCena = int(value("SELECT COALESCE(t.IdShopCena, 0) FROM CommonSpr c "
                                     "JOIN Type_oper t ON t.Id = c.Id_Type WHERE c.Id = 10")
                                   .asInt64());
    // The opening price is looked up by the price shop of the section's type, not by the section
    // itself, with NULL read as 0. The row has to be stored under that same id to be found.
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (2, :S, 8)", {{"S", qx::db::Value(idShopCena)}});
    exec("UPDATE Moves SET UseKonsignCena = 1 WHERE Id = 22");
    draft(1, 1);
    row(1, 1, 2, 2, 10);
    row(2, 1, 2, 3, 20);
    TShopRevision rev(*shop);
    const bool closed = rev.CloseRevision(1);
    // Reset before the ASSERT, because a failing ASSERT leaves the function at once and the flag
    // would stay on for later tests.
    exec("UPDATE Moves SET UseKonsignCena = 0 WHERE Id = 22");
    ASSERT_TRUE(closed) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(documents(1), (Docs{"- 3: 2x2@8"}));
}

// The counted average of 16 is in dollars and the document must be in the main currency. With the
// rates 2.5 from 1 January and 4 from 1 February, a revision of 15 January gives 16*2.5 = 40;
// using the latest rate would show up as 64.
TEST_F(ShopRevisionCloseTest, TheCountedPriceOfAPriceColumnInACurrencyIsConverted) {
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    ASSERT_TRUE(currency.SetRate(2, TDateTime::fromDate(2024, 1, 1), 2.5));
    ASSERT_TRUE(currency.SetRate(2, TDateTime::fromDate(2024, 2, 1), 4));
    // The revision and the write-off kind both price by column 1, kept in dollars.
    const TPriceListSetting saved = *shop;
    const int savedShop = shop->CurrentIdShop;
    shop->CurrentIdShop = 0;
    shop->NPrice = 1;
    shop->PriceNames = {"Валютная"};
    shop->PriceRounds = {"2"};
    shop->PriceRoundSchemes = {"0"};
    shop->PriceCurrencies = {"2"};
    shop->csCurrency = &currency;
    exec("UPDATE Moves SET TypeCena1 = 3, NPriceCena1 = 1 WHERE Id = 22");
    draft(1, 1);
    exec("UPDATE Revision SET NPrice = 1 WHERE Id = 1");
    row(1, 1, 2, 2, 10);
    row(2, 1, 2, 3, 20);
    TShopRevision rev(*shop);
    const bool closed = rev.CloseRevision(1);
    exec("UPDATE Moves SET TypeCena1 = 0, NPriceCena1 = 0 WHERE Id = 22");
    // The currency object is local to this test, so the shop must let go of the pointer before the
    // function ends. All of the restoring happens before the ASSERT for the same reason as the
    // flag in the consignment test.
    shop->csCurrency = nullptr;
    static_cast<TPriceListSetting&>(*shop) = saved;
    shop->CurrentIdShop = savedShop;
    ASSERT_TRUE(closed) << (boxes.empty() ? "" : boxes.back());
    // Counted 16 a piece at the rate of the revision's day.
    EXPECT_EQ(documents(1), (Docs{"- 3: 2x2@40"}));
}

// Item 2 is counted as 5 + 2 = 7, exactly its book stock, so it has no difference as a whole; its
// cells must still be rearranged from 4 and 3 to 5, 0 and 2. Cells therefore cannot be derived
// from the surplus and shortage documents alone.
TEST_F(ShopRevisionCloseTest, TheCellsOfARevisionByCellHoldWhatWasCounted) {
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 2, 1, 1, 1, 4, 4)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (2, 10, 2, 1, 1, 2, 3, 3)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (3, 10, 4, 1, 1, 4, 4, 4)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (4, 10, 2, 0, 0, 0, 9, 9)");
    // Cell 3 has no row yet and the closing has to create one; the generator is moved past the
    // fixed ids 1 to 4 so the new id does not clash.
    exec("SET GENERATOR KARTBYCELL TO 100");
    draft(1, 0, 1);
    // Item 1 is counted without a place. It matches its card, and no cell row is expected for it
    // below.
    row(1, 1, 1, 10, 1);
    row(2, 1, 2, 5, 1);
    row(3, 1, 2, 2, 1);
    exec("UPDATE Revision_R SET IdPartSection = 1, IdStellage = 1, IdCell = 1 WHERE Id = 2");
    exec("UPDATE Revision_R SET IdPartSection = 1, IdStellage = 1, IdCell = 3 WHERE Id = 3");
    TShopRevision rev(*shop);
    ASSERT_TRUE(rev.CloseRevision(1)) << (boxes.empty() ? "" : boxes.back());
    std::string cells;
    for (const auto& r : SelectRows(MainConnectionName, "SELECT IdLabel, IdCell, KolTek FROM KartByCell "
                                                        "ORDER BY IdLabel, IdCell")
                             .Rows)
        cells += r[0].asString() + "/" + r[1].asString() + "=" + qx::db::Value(RoundToDigits(4, r[2].asDouble())).asString() + " ";
    // Counted 5 in cell 1 and 2 in the new cell 3, none in cell 2; the
    // written-off item 4 leaves its cell empty; place 0 is left alone.
    EXPECT_EQ(cells, "2/0=9 2/1=5 2/2=0 2/3=2 4/4=0 ");
}

// A sale from a cell posted on another workstation after the closing read
// the cells stays in the cell: the cell moves by its count less what it
// held, as the item's card moves by the closing's documents.
TEST_F(ShopRevisionCloseTest, ASaleFromACellPostedElsewhereDuringTheClosingStaysInTheCell) {
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 2, 1, 1, 1, 4, 4)");
    exec("SET GENERATOR KARTBYCELL TO 100");
    draft(1, 0, 1);
    row(1, 1, 2, 5, 1);
    exec("UPDATE Revision_R SET IdPartSection = 1, IdStellage = 1, IdCell = 1 WHERE Id = 1");
    SecondWorkstation other(*conn);
    TShopRevision rev(*shop);
    // The probe is called from within CloseRevision, so the other connection's sale is committed
    // between reading the cells and writing them, with no timing involved. The cell held 4 and 5
    // were counted, a move of +1; applied to the 3 left by the sale it gives 4. Writing the count
    // itself would give 5 and lose the sale.
    rev.StepProbe = [&](const char* step) {
        if (std::string_view(step) != "cells read") return;
        // One sold from the cell there, as its posting moves the cell.
        TcsViewQuery q;
        q.SetSQLConnection(&other.connection);
        other.connection.StartGlobalTransaction();
        q.SetSQL("UPDATE KartByCell SET KolTek = KolTek - 1 WHERE IdSection = 10 AND IdLabel = 2 AND IdCell = 1");
        q.ExecSQL();
        other.connection.CommitGlobalTransaction();
    };
    ASSERT_TRUE(rev.CloseRevision(1)) << (boxes.empty() ? "" : boxes.back());
    // Counted 5 where 4 were: one more than the 3 the sale left.
    EXPECT_EQ(value("SELECT KolTek FROM KartByCell WHERE Id = 1").asDouble(), 4.0);
}

// Each trigger refuses a different write of the closing: a document row, a stock card, the new
// status, and the sum that follows the status. The revision is full and item 4 is not counted, so
// its write-off is certain to reach the first two. As every attempt must leave the draft intact,
// the same revision serves all of them.
TEST_F(ShopRevisionCloseTest, AFailureAnywhereLeavesEverythingAsItWas) {
    const char* triggers[] = {
        "CREATE TRIGGER RevisionCloseFails FOR Doc BEFORE INSERT AS BEGIN "
        "IF (NEW.IdDoc > 1000 AND NEW.IdLabel = 4) THEN EXCEPTION RevisionCloseFails; END",
        "CREATE TRIGGER RevisionCloseFails FOR Kart BEFORE UPDATE AS BEGIN "
        "IF (NEW.IdLabel = 4) THEN EXCEPTION RevisionCloseFails; END",
        "CREATE TRIGGER RevisionCloseFails FOR Revision BEFORE UPDATE AS BEGIN "
        "IF (NEW.Status = 1) THEN EXCEPTION RevisionCloseFails; END",
        // The counted sum written after the status.
        "CREATE TRIGGER RevisionCloseFails FOR Revision BEFORE UPDATE AS BEGIN "
        "IF (OLD.Status = 1) THEN EXCEPTION RevisionCloseFails; END",
    };
    exec("CREATE EXCEPTION RevisionCloseFails 'refused'");
    // Puts the tables a closing writes to into one string, so that a leftover in any of them shows
    // as a difference. The cell table matters here too: the count names cell 1, for which no row
    // exists beforehand.
    auto snapshot = [] {
        std::string out;
        for (const char* sql : {"SELECT Id, Status, SummaReal FROM Revision ORDER BY Id",
                                "SELECT Id, Status FROM Main ORDER BY Id", "SELECT Id, IdDoc, Kol FROM Doc ORDER BY Id",
                                "SELECT IdLabel, Kol0, KolTek FROM Kart ORDER BY Id",
                                "SELECT IdLabel, IdCell, KolTek FROM KartByCell ORDER BY Id"})
            for (const auto& r : SelectRows(MainConnectionName, sql).Rows) {
                for (const auto& v : r) out += v.asString() + ";";
                out += "\n";
            }
        return out;
    };
    draft(1, 0, 1);
    row(1, 1, 2, 5, 10);
    exec("UPDATE Revision_R SET IdPartSection = 1, IdStellage = 1, IdCell = 1 WHERE Id = 1");
    const std::string before = snapshot();
    for (const char* trigger : triggers) {
        exec(trigger);
        TShopRevision rev(*shop);
        boxes.clear();
        EXPECT_FALSE(rev.CloseRevision(1)) << trigger;
        // Dropped before the checks so that the next trigger can be created under the same name.
        // The exception itself can go only after the loop, since the triggers depend on it.
        exec("DROP TRIGGER RevisionCloseFails");
        EXPECT_EQ(snapshot(), before) << trigger;
        ASSERT_FALSE(boxes.empty()) << trigger;
        // The database's own reason must reach the user. The name is searched in capitals because
        // Firebird stores unquoted identifiers in upper case.
        EXPECT_NE(boxes.back().find("REVISIONCLOSEFAILS"), std::string::npos) << boxes.back();
        if (std::string(trigger).find("OLD.Status") != std::string::npos) {
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the given words, followed by the database's text.
            EXPECT_EQ(boxes.back().rfind("Ошибка при попытке обновить сумму по документу\r", 0), 0u) << boxes.back();
        }
    }
    exec("DROP EXCEPTION RevisionCloseFails");
}

// Pairs on both sides of the limits pin down where the step changes. Each larger step begins when
// the catalogue holds 51 of them: 51*500 = 25'500, 51*1000 = 51'000, 51*5000 = 255'000, 51*10000 =
// 510'000. An empty catalogue still gets 100, so the step is never 0 in these cases.
TEST(RevisionCloseProgress, TheBarRepaintsLessOftenTheLargerTheCatalogue) {
    const std::pair<int, int> cases[] = {{0, 100},      {25'499, 100},   {25'500, 500},     {50'999, 500},
                                         {51'000, 1000}, {255'000, 5000}, {510'000, 10000}, {509'999, 5000}};
    for (const auto& [goods, step] : cases) EXPECT_EQ(RevisionCloseRefreshStep(goods), step) << goods;
}

TEST_F(ShopRevisionCloseTest, TheProgressWindowOfClosingRunsOverTheWholeCatalogue) {
    const int64_t goods = count("SELECT COUNT(*) FROM Label");
    draft(1, 0);
    row(1, 1, 2, 5, 10);
    // The section's date of actuality is the last step inside the
    // closing; refusing it shows its box while the window is still open.
    exec("CREATE EXCEPTION RevisionCloseProgress 'refused'");
    // IS DISTINCT FROM also compares NULLs. With a plain <> a section that has no date yet would
    // give unknown, and the trigger would let the update through.
    exec("CREATE TRIGGER RevisionCloseProgress FOR CommonSpr BEFORE UPDATE AS BEGIN "
         "IF (NEW.DateActual IS DISTINCT FROM OLD.DateActual) THEN EXCEPTION RevisionCloseProgress; END");
    std::vector<std::string> seen;
    // The window exists only while CloseRevision is running, so it is inspected from the message
    // handler, at the moment the refusal is shown. The window's line is pushed before the message
    // text, which is why the checks expect them in that order. While this handler is set, it takes
    // the messages instead of the previous one.
    const MessageHandler before = SetMessageHandler([&seen](const MessageRequest& r) {
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible())
                seen.push_back(w->caption() + ": " + w->Memo->lines().back() + " из " +
                               std::to_string(w->ProgressBar->max()));
        seen.push_back(r.text);
        return 1;
    });
    TShopRevision rev(*shop);
    // Without this option the closing would have no reason to touch the section's date, and the
    // trigger would have nothing to refuse.
    rev.AutoFillDateActual = true;
    const bool closed = rev.CloseRevision(1);
    SetMessageHandler(before);
    exec("DROP TRIGGER RevisionCloseProgress");
    exec("DROP EXCEPTION RevisionCloseProgress");
    EXPECT_FALSE(closed);
    ASSERT_GE(seen.size(), 2u) << (seen.empty() ? "" : seen[0]);
    // The bar runs over every goods item of the catalogue.
    EXPECT_EQ(seen[0], "Закрытие ревизионной ведомости: Закрытие ревизии из " + std::to_string(goods));
    EXPECT_EQ(seen[1], "Ошибка при попытке установить дату актуальности на секцию");
    EXPECT_EQ(revStatus(1), 0);
    EXPECT_EQ(documents(1), Docs{});
}

// Another workstation posts a receipt of the section dated before the
// revision and has read the dates again, holding its slot of the closing's
// gate, when this one closes a full revision that moves the section's date
// of actuality: the closing waits for the posting and, the posting still
// under way, gives up and changes nothing; the receipt lands in days still
// open. Closed again once the receipt is in, the section takes the date.
TEST_F(ShopRevisionCloseTest, AClosingThatMovesTheSectionsDateWaitsForAPostingThatReadItAgain) {
    // The item is added for this test alone and deleted at its end, because this class's SetUp
    // does not clean Label.
    exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed) VALUES (5, 'A5', 'Мед', 'МЕД', 'кг')");
    draft(1, 0);
    row(1, 1, 2, 5, 10);
    doc(5, "12.01.2024", 1, 10, 4, 40, 23, "+", 0, 5, 1);
    SecondWorkstation other(*conn);
    TUser clerk;
    clerk.DataBaseName = "SecondWorkstation";
    clerk.UserId = 1;
    other.shop.User = &clerk;
    TShopRevision rev(*shop);
    rev.AutoFillDateActual = true;
    bool met = false, closed = true;
    // The closing is started from inside the other workstation's posting, at the step where that
    // one has read the dates again. The flag is set before the call, so if the closing's own work
    // reaches this step too, the probe returns instead of closing a second time. Starting with
    // closed = true makes the test fail if the closing never ran.
    DocPostingLinks().StepProbe = [&](std::string_view Step) {
        if (Step != "dates read again" || met) return;
        met = true;
        closed = rev.CloseRevision(1);
    };
    Moves receipt;
    other.shop.ReadMoves(23, receipt);
    std::string error;
    boxes.clear();
    ShopDocOf(other.shop).ChangeStatus(5, 0, receipt, "", error, true);
    // The probe hangs on a shared object and captures locals by reference; it is removed before
    // the second closing below, and before those locals go out of scope.
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_TRUE(met);
    EXPECT_FALSE(closed);
    // Told once, in words, after the closing gave back its work (the
    // posting's own notes come here too).
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(kStateBusy)), 1) << ::testing::PrintToString(boxes);
    EXPECT_EQ(error, "");
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = 5").asInt64(), 1);
    EXPECT_TRUE(value("SELECT DateActual FROM CommonSpr WHERE Id = 10").isNull());
    EXPECT_EQ(revStatus(1), 0);
    EXPECT_EQ(documents(1), Docs{});
    // Same object, same draft: giving up must not leave it unusable. With the receipt posted
    // nothing holds the gate, and the section takes the revision's date.
    ASSERT_TRUE(rev.CloseRevision(1)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT DateActual FROM CommonSpr WHERE Id = 10").asDateTime().datePart(),
              TDateTime::fromDate(2024, 1, 15));
    exec("DELETE FROM Label WHERE Id = 5");
}

// The rival holds the row lock for about 500 ms and this side starts after 100 ms, so the closing
// meets a row changed but not yet committed. The rival writes only the status, which is why status
// 1 with no documents at the end means that this side added nothing.
TEST_F(ShopRevisionCloseTest, OfTwoWorkstationsClosingOneRevisionOneWins) {
    draft(1, 1);
    row(1, 1, 2, 5, 10);
    SecondWorkstation other(*conn);
    // The other workstation locks the draft, closes it and commits while
    // this one tries to close it too.
    std::thread second([&] {
        TcsViewQuery q;
        q.SetSQLConnection(&other.connection);
        other.connection.StartGlobalTransaction();
        q.SetSQL("UPDATE Revision SET Status = 1 WHERE Id = 1 AND Status = 0");
        q.ExecSQL();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        other.connection.CommitGlobalTransaction();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TShopRevision rev(*shop);
    boxes.clear();
    EXPECT_FALSE(rev.CloseRevision(1));
    // A refused closing must not leave its progress window open behind the message.
    for (qx::ui::Form* f : qx::ui::app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
    // Joined before the first ASSERT: leaving the function with a thread still joinable would
    // terminate the whole test program.
    second.join();
    // The user is told why, not the database's conflict.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Ревизия сейчас закрывается на другом рабочем месте");
    EXPECT_EQ(documents(1), Docs{});
    EXPECT_EQ(revStatus(1), 1);
    // Once the other has finished, the revision is simply no longer a draft.
    boxes.clear();
    EXPECT_FALSE(rev.CloseRevision(1));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Закрывать можно только ревизию в статусе <Черновик>");
}

} // namespace
