// The price type, the sales tax and the tax recalculation of the open
// document re-price its local rows: every row or none, discounts and
// markups cleared by a new price type, rates taken on the document date.

#include "DocumentsFixture.h"

#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "documents/csDocument.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/FrmDoc.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/FieldText.h"
#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "support/TempDir.h"
#include "ui/base/ComboBoxCenaList.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

using namespace qx::ui;

namespace {

class DocPriceTaxTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status, NP, NDS) VALUES (100, 'A1', 'Мыло', 0, 20, 18)",
            "INSERT INTO Label (Id, Code, FullName, Status, NP, NDS) VALUES (101, 'B2', 'Щетка', 0, 20, 18)",
            "INSERT INTO Label (Id, Code, FullName, Status, NP, NDS) VALUES (102, 'C3', 'Паста', 0, 20, 18)",
            "ALTER TABLE LabelCena ADD CenaPrice1 NUMERIC(15,4)",
            "ALTER TABLE LabelCena ADD CenaPrice2 NUMERIC(15,4)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1, CenaPrice2) VALUES (100, 1, 10, 120, 0)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1, CenaPrice2) VALUES (101, 1, 20, 60, 0)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1, CenaPrice2) VALUES (102, 1, 30, 90, 50)",
            // A sale whose price type the user chooses, with discounts by
            // row and the sales tax inside the price.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
            "TypeCena1, NPriceCena1, LetSelectTypeCena, UseNP, NPInCena, CalcNDS, CorrOper, SettingValues) "
            "VALUES (5, 'Отпуск по прайсу', '-', 0, 1, 7, 1, 1, 1, 3, 2, 1, 1, 1, 1, '3', "
            "'CHANGECENAIFOUTNP=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'LISTTYPECENAFORSELECT=CENA_R,CENAPRICE1,CENAPRICE2')",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->NPrice = 2;
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        shop->ShopLabel = goods.get();
        for (const char* sql : {"DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM EditedRecord"}) exec(sql);
    }
    void TearDown() override {
        app().responder().clear();
        shop->ShopLabel = nullptr;
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // A draft of the kind with rows (goods item, quantity, price, discount,
    // markup).
    void priceTaxDraft(int IdDoc, std::vector<std::array<double, 5>> Rows, int IsNP = 0) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow, "
             "IsNP, TypeCenaInDoc) VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, 5, 0, 0, 0, :NP, 4)",
             {{"Id", qx::db::Value(IdDoc)}, {"NP", qx::db::Value(IsNP)}});
        int n = 0;
        for (const auto& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, CenaPrice, Summa, Skidka, Nakidka, NDS) "
                 "VALUES (:Id, :IdDoc, :L, :K, :K, :C, :C, :S, :D, :M, 18)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(int(r[0]))},
                  {"K", qx::db::Value(r[1])},
                  {"C", qx::db::Value(r[2])},
                  {"S", qx::db::Value(r[1] * r[2])},
                  {"D", qx::db::Value(r[3])},
                  {"M", qx::db::Value(r[4])}});
    }
    // The rows' fields as "a/b/..." per row, in row order.
    static std::string rowsOf(TfrmDoc& f, std::vector<const char*> Fields) {
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string s;
        for (t.first(); !t.eof(); t.next()) {
            std::string row;
            for (const char* name : Fields) {
                const qx::db::Field* field = t.findField(name);
                row += (row.empty() ? "" : "/") +
                       (field && !field->isNull() ? qx::db::formatNumber("0.##", field->asFloat()) : std::string("-"));
            }
            s += (s.empty() ? "" : " ") + row;
        }
        t.first();
        return s;
    }
    static int indexOfCode(TcsComboBoxCenaList& List, const std::string& Code) {
        for (size_t i = 0; i < List.Codes.size(); ++i)
            if (List.Codes[i] == Code) return static_cast<int>(i);
        return -1;
    }
    // Opens the draft in the form and runs Check while it shows.
    void withDraft(int IdDoc, const std::function<void(TfrmDoc&)>& Check) {
        app().responder().whenShown("frmDoc").action([&](Form& form) { Check(dynamic_cast<TfrmDoc&>(form)); })
            .result(mr::Cancel);
        EXPECT_FALSE(OpenDoc(*shop, IdDoc, false));
    }

    TShop* previousShop = nullptr;
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<TShopLabel> goods;
};

// "Учетная цена" re-prices every row at Cena_R, shipped rows too, and takes
// the discounts and markups away; the same price type again changes nothing.
// A price-list price of 120.00 with a sales tax of 20 % inside it gives Cena
// 100.00 while CenaPrice stays 120.00.
TEST_F(DocPriceTaxTest, ThePriceTypeRepricesEveryRow) {
    priceTaxDraft(1, {{100, 2, 50, 10, 5}, {101, 1, 80, 5, 0}});
    exec("UPDATE Doc SET KolInvoiceOut = 1 WHERE Id = 12");
    std::string accounting, again, list, field, total;
    int kind = -2;
    withDraft(1, [&](TfrmDoc& f) {
        ASSERT_NE(f.cmbTypeCena, nullptr);
        ASSERT_TRUE(f.cmbTypeCena->visible());
        // The kind's column 2 is the document's price type.
        EXPECT_EQ(f.FieldCenaInDoc(), "CENAPRICE2");
        // The tax stays in the price until the list price below.
        f.Move.NPInCena = 0;
        f.cmbTypeCena->selectByUser(indexOfCode(*f.cmbTypeCena, "CENA_R"));
        accounting = rowsOf(f, {"Cena", "CenaPrice", "Skidka", "Nakidka", "Summa"});
        total = f.RowsTotal().toString();
        field = f.FieldCenaInDoc();
        // The same type again: a row changed by hand stays.
        f.Document->LocalTable()->first();
        f.ChangeRowKol(3);
        const int at = f.cmbTypeCena->itemIndex();
        f.cmbTypeCena->setItemIndex(-1);
        f.cmbTypeCena->selectByUser(at);
        again = rowsOf(f, {"Cena", "Summa"});
        f.Move.NPInCena = 1;
        f.cmbTypeCena->selectByUser(indexOfCode(*f.cmbTypeCena, "CENAPRICE1"));
        list = rowsOf(f, {"Cena", "CenaPrice"});
        ASSERT_TRUE(f.WriteHeader(false, false, false));
        kind = qx::db::intOf(*f.datMain.dataSet(), "TypeCenaInDoc");
    });
    EXPECT_EQ(accounting, "10/10/0/0/20 20/20/0/0/20");
    EXPECT_EQ(total, "40");
    EXPECT_EQ(field, "CENA_R");
    EXPECT_EQ(again, "10/30 20/20");
    // Without the box the tax comes out of the list price.
    EXPECT_EQ(list, "100/120 50/60");
    EXPECT_EQ(kind, 3);
}

// The box sets IsNP and the goods' NP on every row and recomputes them;
// clearing it sets both to 0.
TEST_F(DocPriceTaxTest, TheSalesTaxBoxSetsAndClearsEveryRow) {
    priceTaxDraft(2, {{100, 1, 120, 0, 0}, {101, 1, 60, 0, 0}, {102, 1, 90, 0, 0}});
    std::string on, off;
    withDraft(2, [&](TfrmDoc& f) {
        ASSERT_TRUE(f.chbIsNP->visible());
        f.chbIsNP->toggle();
        on = rowsOf(f, {"IsNP", "NP", "SummaNP"});
        f.chbIsNP->toggle();
        off = rowsOf(f, {"IsNP", "NP", "SummaNP"});
    });
    EXPECT_EQ(on, "1/20/20 1/20/10 1/20/15");
    EXPECT_EQ(off, "0/0/0 0/0/0 0/0/0");
}

// "Пересчитать налоги": the rates of the goods on the document date (by
// period: the old rate before its change), none without VAT; the row that
// was current stays current.
TEST_F(DocPriceTaxTest, TheTaxRecalculationTakesTheRatesOfTheDate) {
    exec("DELETE FROM LabelTaxs");
    exec("INSERT INTO LabelTaxs (Id, IdLabel, CodeTax, DateBegin, DateEnd, TaxValue) "
         "VALUES (1, 100, 'NDS', NULL, '31.05.2024', 10)");
    exec("INSERT INTO LabelTaxs (Id, IdLabel, CodeTax, DateBegin, DateEnd, TaxValue) "
         "VALUES (2, 100, 'NDS', '01.06.2024', NULL, 20)");
    goods->IsTaxsByPeriod = true;
    priceTaxDraft(3, {{100, 1, 110, 0, 0}, {101, 1, 60, 0, 0}});
    std::string march, july, noVat;
    int before = -1, after = -1;
    bool enabled = false;
    withDraft(3, [&](TfrmDoc& f) {
        enabled = f.itemReCalcNalog->enabled();
        f.Move.NPInCena = 0;
        f.Document->LocalTable()->last();
        before = qx::db::intOf(*f.Document->LocalTable(), "IdRow");
        EXPECT_TRUE(f.itemReCalcNalogClick());
        after = qx::db::intOf(*f.Document->LocalTable(), "IdRow");
        march = rowsOf(f, {"NDS", "SummaNDS"});
        f.datMain.dataSet()->fieldByName("DateDoc").setAsDateTime(TDateTime::fromDate(2024, 7, 1));
        EXPECT_TRUE(f.itemReCalcNalogClick());
        july = rowsOf(f, {"NDS", "SummaNDS"});
        f.Move.CalcNDS = false;
        EXPECT_TRUE(f.itemReCalcNalogClick());
        noVat = rowsOf(f, {"NDS", "SummaNDS"});
    });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(before, after);
    EXPECT_EQ(march, "10/10 18/9.15");
    EXPECT_EQ(july, "20/18.33 18/9.15");
    EXPECT_EQ(noVat, "0/0 0/0");
    goods->IsTaxsByPeriod = false;
}

// The goods-selection card's price kind is the document's by position: the
// document's rows are re-priced, the card takes the price field and totals.
TEST_F(DocPriceTaxTest, TheCardsPriceKindRepricesTheDocument) {
    priceTaxDraft(5, {{100, 2, 50, 0, 0}, {101, 1, 80, 0, 0}});
    std::string rows, cardField, docCode;
    Currency cardTotal;
    bool cardShown = false;
    withDraft(5, [&](TfrmDoc& f) {
        f.Move.NPInCena = 0;
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            cardShown = true;
            int index = -1;
            for (size_t i = 0; i < card.PriceKindCodes.size(); ++i)
                if (card.PriceKindCodes[i] == "CENA_R") index = static_cast<int>(i);
            ASSERT_GE(index, 0);
            card.cmbTypeCena->selectByUser(index);
            cardField = card.CenaFieldName;
            cardTotal = card.Totals.TotalSumma;
            card.pressKey(vk::Escape);
        });
        f.itemLargeKartClick(false);
        rows = rowsOf(f, {"Cena", "Summa"});
        docCode = f.cmbTypeCena->GetItemCode(f.cmbTypeCena->itemIndex());
    });
    EXPECT_TRUE(cardShown);
    EXPECT_EQ(rows, "10/20 20/20");
    EXPECT_EQ(cardField, "CENA_R");
    EXPECT_EQ(cardTotal.toString(), "40");
    EXPECT_EQ(docCode, "CENA_R");
}

// A price the third row cannot get (its column is kept in a currency
// without a rate) stops the re-pricing: every row stays as it was.
TEST_F(DocPriceTaxTest, AFailureAtTheThirdRowLeavesEveryRowAsItWas) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    const char* spec = "TableName=CurrencyList\nFieldId=Id\nFieldCode=Code\nFieldName=Name";
    settings.ReadTableValue("ПРАЙС_2", "IDCURRENCY", spec, 0, "Валюта");
    ASSERT_TRUE(settings.WriteValue("ПРАЙС_2", "IDCURRENCY", "2", "Валюта"));
    priceTaxDraft(4, {{100, 1, 50, 10, 0}, {101, 1, 80, 5, 0}, {102, 1, 90, 0, 0}});
    std::string kept;
    withDraft(4, [&](TfrmDoc& f) {
        // Column 2: rows 1 and 2 have no price there, the third one has.
        f.Move.NPInCena = 0;
        f.cmbTypeCena->selectByUser(indexOfCode(*f.cmbTypeCena, "CENA_R"));
        const std::string before = rowsOf(f, {"Cena", "Skidka", "Summa"});
        boxes.clear();
        f.cmbTypeCena->selectByUser(indexOfCode(*f.cmbTypeCena, "CENAPRICE2"));
        kept = rowsOf(f, {"Cena", "Skidka", "Summa"});
        EXPECT_EQ(kept, before);
        EXPECT_FALSE(boxes.empty());
        // The price type stays the one the rows have.
        EXPECT_EQ(f.FieldCenaInDoc(), "CENA_R");
        EXPECT_EQ(f.cmbTypeCena->GetItemCode(f.cmbTypeCena->itemIndex()), "CENA_R");
    });
    EXPECT_EQ(kept, "10/0/10 20/0/20 30/0/30");
    ASSERT_TRUE(settings.WriteValue("ПРАЙС_2", "IDCURRENCY", "0", "Валюта"));
}

} // namespace
