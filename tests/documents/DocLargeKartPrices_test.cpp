// The prices, goods columns, totals and department number of a row the
// goods-selection card adds, and the cash desk's signal when an item is not
// in stock.

#include "documents/forms/DocLargeKartPrices.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"
#include "core/data/MainConnectionName.h"
#include "documents/forms/DocLargeKart.h"
#include "equipment/csScaner.h"
#include "platform/db/Field.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Checks the prices a goods-selection row gets, first as a pure rule and then through the shown
// card. The rule test feeds LargeKartRowPrices a rule set with catalogue, currency and rounding
// callbacks and compares the result as a short text, in which the optional parts appear only when
// they are set. The fixture seeds the database once per suite and gives each test an emptied local
// rows table. Its tests open the shared card of section 10 with a script registered beforehand,
// add goods, and read prices, totals and department back from that table. MainShop and the DBTEMP
// registration are global, so TearDown puts them back.
std::string largeKartPricesText(const TLargeKartRowPrices& P) {
    auto n = [](double V) { return qx::db::formatNumber("0.##", V); };
    std::string s = n(P.Cena) + "/" + n(P.CenaPrice) + "/" + n(P.Cena_R);
    if (P.NPrice) s += " N" + std::to_string(*P.NPrice);
    if (P.CenaP) s += " P" + n(*P.CenaP);
    if (P.Skidka) s += " S" + n(*P.Skidka);
    return s;
}

TEST(DocLargeKartPriceRules, TheRowPricesByKindDiscountContractCurrencyAndSecondPrice) {
    // The catalogue row of the item.
    const std::map<std::string, double> row = {{"CENA_R", 30},       {"LASTCENA_P", 12}, {"CENAPRICE1", 40},
                                               {"CENAPRICE2", 100},  {"CENAPRICE3", 0},  {"IDLASTCURRENCY", 2}};
    // Names are upper-cased before the lookup, so "CenaPrice2" and "CENAPRICE2" find the same
    // value. A name outside the row gives nullopt, which the rules can tell from a stored zero
    // such as CENAPRICE3.
    const RowKartCatalogField catalog = [&row](const std::string& Name) -> std::optional<double> {
        std::string key = Name;
        for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
        const auto it = row.find(key);
        return it == row.end() ? std::nullopt : std::optional<double>(it->second);
    };
    // Currency 2 is worth 3 of the base one; column 1 is kept in it.
    const auto toBase = [](int Currency, double X) { return Currency == 2 ? X * 3 : X; };
    // Columns other than 1 report currency 0, which toBase leaves unchanged. Column 1 therefore
    // gives 40 * 3 = 120 as a first price, while column 2 stays 100.
    const auto columnCurrency = [](int N) { return N == 1 ? 2 : 0; };
    const auto round = [](double V) { return std::round(V * 100) / 100; };
    // Set changes only what a case needs on top of the defaults given in the loop. Prices is the
    // expected text in the order Cena/CenaPrice/Cena_R, then N, P and S for the optional values.
    struct Case {
        const char* Name;
        std::function<void(TLargeKartPriceRules&)> Set;
        const char* Prices;
    };
    const Case cases[] = {
        {"price column", [](TLargeKartPriceRules& r) { r.CenaFieldName = "CenaPrice2"; }, "100/100/0 N2"},
        {"column of another currency", [](TLargeKartPriceRules& r) { r.CenaFieldName = "CENAPRICE1"; }, "120/120/0 N1"},
        {"last purchase price in its currency", [](TLargeKartPriceRules& r) { r.CenaFieldName = "LASTCENA_P"; },
         "36/0/0 N0 P36 S0"},
        {"no price field", [](TLargeKartPriceRules&) {}, "0/0/0"},
        {"zero list price taken from the price",
         [](TLargeKartPriceRules& r) {
             // CENAPRICE3 holds 0 and there is no other price to take over, so both prices stay 0,
             // yet the column number 3 is still reported.
             r.CenaFieldName = "CenaPrice3";
             r.IsGetCenaForZeroCenaPrice = true;
         },
         "0/0/0 N3"},
        {"contract price",
         [](TLargeKartPriceRules& r) {
             // The contract price replaces what is charged; the list price beside it stays the 100
             // of column 2.
             r.ContractPrices = true;
             r.ContractCena = 95;
             r.CenaFieldName = "CenaPrice2";
         },
         "95/100/0 N2"},
        {"contract price without a price field",
         [](TLargeKartPriceRules& r) {
             // With no column to read a list price from, the contract price fills both places.
             r.ContractPrices = true;
             r.ContractCena = 95;
         },
         "95/95/0"},
        {"discount column",
         [](TLargeKartPriceRules& r) {
             // The discount column 2 replaces the price field's column as the base: 100 less 10 %
             // is 90. The reported column number is still 1, that of the price field.
             r.CenaFieldName = "CenaPrice1";
             r.UseSkidka = 2;
             r.TypeCena1 = 3;
             r.DiscountColumn = 2;
             r.NPrice = 3;
             r.DiscountPercent = 10;
         },
         "90/100/0 N1 S10"},
        {"discount on the accounting price",
         [](TLargeKartPriceRules& r) {
             // Type 0 starts from the accounting price: 30 less 5.5 % is 28.35. No price field is
             // set, so no column number appears.
             r.UseSkidka = 3;
             r.TypeCena1 = 0;
             r.DiscountPercent = 5.5;
         },
         "28.35/30/0 S5.5"},
        {"a column outside the price list is no discount",
         [](TLargeKartPriceRules& r) {
             // Column 4 lies beyond the 3 columns in NPrice, so the price stays 100 and the
             // discount is left unset, not set to 0.
             r.CenaFieldName = "CenaPrice2";
             r.UseSkidka = 2;
             r.TypeCena1 = 3;
             r.DiscountColumn = 4;
             r.NPrice = 3;
             r.DiscountPercent = 10;
         },
         "100/100/0 N2"},
        {"second price of a column",
         [](TLargeKartPriceRules& r) {
             // The second price is the 40 of column 1 as stored. The same column read as the first
             // price is converted and gives 120.
             r.CenaFieldName = "CenaPrice2";
             r.UseCena2 = true;
             r.TypeCena2New = 3;
             r.NPriceCena2 = 1;
         },
         "100/100/40 N2"},
        {"second price of the counterparty's column",
         [](TLargeKartPriceRules& r) {
             r.CenaFieldName = "CenaPrice2";
             r.UseCena2 = true;
             r.TypeCena2New = 4;
             r.KontrNPrice = 1;
         },
         "100/100/40 N2"},
        {"no counterparty's column: no second price",
         [](TLargeKartPriceRules& r) {
             r.CenaFieldName = "CenaPrice2";
             r.UseCena2 = true;
             r.TypeCena2New = 4;
         },
         "100/100/0 N2"},
        {"second price by the item's markup",
         [](TLargeKartPriceRules& r) {
             // The markup works on the converted purchase price: 12 * 3 = 36, and 36 * 1.25 = 45.
             r.CenaFieldName = "LASTCENA_P";
             r.UseCena2 = true;
             r.TypeCena2New = 5;
             r.ItemNacenka = 25;
         },
         "36/0/45 N0 P36 S0"},
        {"incoming by the accounting price: the prices swap",
         [](TLargeKartPriceRules& r) {
             // Before the swap the price is 36 and the second price 30. The swap exchanges these
             // two only; CenaP keeps the purchase price 36.
             r.CenaFieldName = "LASTCENA_P";
             r.Incoming = true;
             r.UseCena2 = true;
             r.TypeCena1 = 0;
             r.TypeCena2New = 0;
         },
         "30/0/36 N0 P36 S0"},
        {"incoming by the accounting price without a price field: the accounting price stays",
         [](TLargeKartPriceRules& r) {
             r.Incoming = true;
             r.UseCena2 = true;
             r.TypeCena1 = 0;
             r.TypeCena2New = 0;
         },
         "0/0/30"},
    };
    for (const Case& c : cases) {
        // A fresh rule set per case keeps one case's flags out of the next. The defaults go in
        // before Set so that a case can override them, as those with TypeCena1 = 0 do.
        TLargeKartPriceRules r;
        r.TypeCena1 = 3;
        r.IdLastCurrency = 2;
        c.Set(r);
        EXPECT_EQ(largeKartPricesText(LargeKartRowPrices(r, catalog, toBase, columnCurrency, round, round)), c.Prices)
            << c.Name;
    }
}

// Runs the price rules through the real card. Both goods have a price and a weight, but only 100
// has a stock card (25 in section 10), so 101 serves as the item that is out of stock.
class DocLargeKartAddTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The order matters where one statement needs another: KX_WEIGHT has to be added before
        // the updates that fill it. The markup of 25 on item 100 is what the second price is later
        // computed from.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, "
            "1, 0, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "ALTER TABLE Label ADD KX_WEIGHT NUMERIC(15,4)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, Nacenka) VALUES (100, 'A1', 'Мыло', 'МЫЛО', 0, "
            "25)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (101, 'B2', 'Щетка', 'ЩЕТКА', 0)",
            "UPDATE Label SET KX_WEIGHT = 0.5 WHERE Id = 100",
            "UPDATE Label SET KX_WEIGHT = 2 WHERE Id = 101",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P) VALUES (100, 1, 30, 12)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P) VALUES (101, 1, 20, 8)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 100, 10, 25)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        rows = std::make_unique<qx::db::LocalTable>(*local, "largekart_prices");
        rows->database().execSql(
            "CREATE TABLE IF NOT EXISTS largekart_prices (IdRow INTEGER PRIMARY KEY, nRow INTEGER, IsEdit INTEGER, "
            "IdLabel INTEGER, IdLabelByBatch INTEGER, Code VARCHAR(20), Name VARCHAR(100), Ed VARCHAR(10), kol DOUBLE, "
            "InputKol DOUBLE, InputKolLarge DOUBLE, kart_koltek DOUBLE, Cena DOUBLE, CenaPrice DOUBLE, CenaP DOUBLE, "
            "Cena_R DOUBLE, NPrice INTEGER, Skidka DOUBLE, Nakidka DOUBLE, IsNP INTEGER, NP DOUBLE, Summa DOUBLE, "
            "NOtdel INTEGER, Label_KX_WEIGHT DOUBLE, Ins VARCHAR(2))");
        rows->database().execSql("DELETE FROM largekart_prices");
        rows->open();
    }
    // Scripts go first because they capture locals of the test. The shared card is freed before
    // the rows table it was opened over, and DBTEMP is unregistered before its database is
    // destroyed. Devices is cleared because a test points it at a local object.
    void TearDown() override {
        app().responder().clear();
        FreeSharedLargeKart();
        rows.reset();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        shop->Devices = nullptr;
        DocumentsFixture::TearDown();
    }
    TLargeKartOpening addOpening() {
        TLargeKartOpening o;
        o.DocMove.Id = 4;
        o.DocMove.TypeMove = "-";
        o.DocMove.ShowKoltek = 1;
        o.DocMove.IdShop = 1;
        o.IdSection = 10;
        o.DocTable = rows.get();
        return o;
    }
    // Shows the card, runs Do on it, closes it.
    void onCard(TLargeKartOpening& O, const std::function<void(TfrmDocLargeKart&)>& Do) {
        // The script has to be registered before the card is shown, since it is what closes the
        // card. A failed ASSERT inside Do returns from Do alone, so Escape is still pressed.
        app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
            Do(card);
            card.pressKey(vk::Escape);
        });
        SharedLargeKart(10)->ShowLargeKart(O);
    }

    TShop* previousShop = nullptr;
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<qx::db::LocalTable> rows;
};

TEST_F(DocLargeKartAddTest, AnAddedRowTakesTheDiscountedPriceTheMarkupPriceTheGoodsFieldsAndItsDepartment) {
    TLargeKartOpening o = addOpening();
    o.DocMove.UseSkidka = 2;
    o.DocMove.TypeCena1 = 0;
    o.DocMove.PercentDiscount = 10;
    o.DocMove.UseCena2 = true;
    o.DocMove.TypeCena2 = 5;
    o.DocMove.CenaRound2 = 2;
    o.DocMove.IsKKM = 1;
    // The department is a formula over the row: 100 - 97 = 3 for the first item and 101 - 97 = 4
    // for the second.
    o.DocMove.KKM_NotDel = "DOC.IdLabel - 97";
    o.WeightField = "Label_KX_WEIGHT";
    // Item 100 is added twice with another item between, and the second addition joins its first
    // row: 3 + 1 = 4 in one row, two rows in all.
    onCard(o, [&](TfrmDocLargeKart& card) {
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        ASSERT_TRUE(card.Plus_1(true, 3));
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
        ASSERT_TRUE(card.Plus_1(true, 1));
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        ASSERT_TRUE(card.Plus_1(true, 1));
        // The weight of 4 of 0.5 and 1 of 2; each row's list price.
        EXPECT_DOUBLE_EQ(card.Totals.TotalWeight, 4.0);
        // This total uses list prices, 4 * 30 + 20 = 140, although the rows are charged at 27 and
        // 18.
        EXPECT_EQ(card.Totals.TotalSummaPrice, Currency(4 * 30 + 20));
    });
    rows->first();
    // The accounting price 30 less 10 %, the markup of 25 % on it.
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_DOUBLE_EQ((*rows)["kol"].asFloat(), 4);
    EXPECT_DOUBLE_EQ((*rows)["Cena"].asFloat(), 27);
    EXPECT_DOUBLE_EQ((*rows)["CenaPrice"].asFloat(), 30);
    EXPECT_DOUBLE_EQ((*rows)["Skidka"].asFloat(), 10);
    EXPECT_DOUBLE_EQ((*rows)["Cena_R"].asFloat(), 33.75);
    EXPECT_DOUBLE_EQ((*rows)["Label_KX_WEIGHT"].asFloat(), 0.5);
    EXPECT_EQ((*rows)["NOtdel"].asInteger(), 3);
    rows->next();
    EXPECT_EQ((*rows)["NOtdel"].asInteger(), 4);
    EXPECT_DOUBLE_EQ((*rows)["Cena"].asFloat(), 18);
    EXPECT_EQ(o.Totals.TotalCountRow, 2);
    EXPECT_DOUBLE_EQ(o.Totals.TotalWeight, 4.0);
    // Not a receipt kind: no department.
    rows->database().execSql("DELETE FROM largekart_prices");
    // The rows were deleted by SQL behind the open table, so it must read them again. The totals
    // are reset below because the first opening handed back its two rows.
    rows->refresh();
    o.DocMove.IsKKM = 0;
    o.Totals = {};
    onCard(o, [&](TfrmDocLargeKart& card) {
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        ASSERT_TRUE(card.Plus_1(true, 1));
    });
    rows->first();
    EXPECT_EQ((*rows)["NOtdel"].asInteger(), 0);
}

TEST_F(DocLargeKartAddTest, TheCashDeskSoundsWhenAnItemIsNotInStock) {
    TcsEquipment devices;
    std::vector<std::pair<int, int>> tones;
    devices.Tone = [&](int F, int D) { tones.emplace_back(F, D); };
    shop->Devices = &devices;
    shop->RedKolAllowed = false;
    // The semicolon-separated pairs become Tone calls in the order written.
    shop->Service<TDocumentSettings>().KPM_BeepIfNotFound = "500,200;1000,200;";
    TLargeKartOpening o = addOpening();
    o.DocMove.UseRestrictKPM = true;
    onCard(o, [&](TfrmDocLargeKart& card) {
        boxes.clear();
        // Щетка has no stock.
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
        EXPECT_FALSE(card.Plus_1(true, 1));
        EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{500, 200}, {1000, 200}}));
        EXPECT_EQ(boxes, std::vector<std::string>{"Товар не найден на остатке"});
        // Not at the cash desk: the message alone.
        tones.clear();
        // The flag is changed on the open card's own DocMove, which is what Plus_1 reads, so no
        // second opening is needed.
        card.DocMove.UseRestrictKPM = false;
        EXPECT_FALSE(card.Plus_1(true, 1));
        EXPECT_TRUE(tones.empty());
    });
    shop->RedKolAllowed = true;
    EXPECT_EQ(rows->recordCount(), 0);
}

TEST_F(DocLargeKartAddTest, ADeliveredItemTakesItsQuantityInTheRowCard) {
    // The list holds item ids framed by commas.
    shop->Service<TDocumentSettings>().DeliveryLabelList = ",101,";
    int rowCards = 0;
    TLargeKartOpening o = addOpening();
    o.DocMove.DocLargeKartDblClickInKartAsSpace = true;
    // Returning false stands for a cancelled row card: the call is counted but item 101 must leave
    // no row, so only 100 is found at the end.
    o.EditRow = [&](qx::db::LocalTable&, TLargeKartTotals&) {
        ++rowCards;
        return false;
    };
    onCard(o, [&](TfrmDocLargeKart& card) {
        // Space and double click on a delivered item open the row card.
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
        card.itemAutoKolSpaceClick();
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(101)));
        card.grdLabelDblClick();
        // Any other item is added directly.
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        card.grdLabelDblClick();
    });
    shop->Service<TDocumentSettings>().DeliveryLabelList.clear();
    EXPECT_EQ(rowCards, 2);
    std::string rowsOf;
    for (rows->first(); !rows->eof(); rows->next()) rowsOf += std::to_string(rows->fieldByName("IdLabel").asInteger()) + " ";
    EXPECT_EQ(rowsOf, "100 ");
}

} // namespace
