/*
 * Checks currency rates and conversions of TcsCurrency on a small seeded database, then the
 * dialogs and the register built on it. The first fixture creates a main currency and two others
 * with their own formulas and precisions, and stores rates through SetRate. The forms fixture adds
 * a shop that points at the same TcsCurrency object, so a rate entered in a dialog can be read
 * back through cur. Dialog scripts are registered with the responder before the call that opens
 * the dialog.
 */
#include "references/csCurrency.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "platform/ui/Application.h"
#include "references/CurrencyCursKart.h"
#include "references/CurrencyPanel.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"

#include <gtest/gtest.h>

namespace {

class csCurrencyTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        exec("DELETE FROM CurrencyCurs");
        exec("DELETE FROM CurrencyList");
        // The main currency has no formulas and gets no rate rows; the tests expect its rate to be
        // 1 on any day they ask for.
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
        // Formula converts a sum to the base currency and FormulaV converts it back. ExactSum and
        // ExactCurs are the decimals kept in sums and in rates.
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
        // A currency whose base sums are never negative.
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (3, 'ABS', 'Модуль', 0, 'ABS(S) * CURS', 'S / CURS', 0, 4)");
        // Runs after the inserts because it reads the main-currency mark from CurrencyList.
        cur.LoadMainCurrency();
        ASSERT_TRUE(cur.SetRate(2, day(1, 3), 80));
        ASSERT_TRUE(cur.SetRate(2, day(15, 3), 85));
        // More digits than ExactCurs allows for this currency; with 4 decimals the rate reads back
        // as 2.1235.
        ASSERT_TRUE(cur.SetRate(3, day(1, 3), 2.123456789));
    }
    // Takes the day before the month, so day(15, 3) is 15 March 2024.
    static TDateTime day(int d, int m) { return TDateTime::fromDate(2024, m, d); }

    TcsCurrency cur;
};

TEST_F(csCurrencyTest, TheRateOfADayIsTheLatestOneNotAfterIt) {
    EXPECT_EQ(cur.IdMainCurrency, 1);
    // Id 0 stands for the main currency, both here and in GetRate.
    EXPECT_EQ(cur.GetCodeText(0), "RUB");
    EXPECT_EQ(cur.GetCodeText(2), "USD");
    // There is no rate on 10 March, so the one from 1 March applies; on 15 March the new rate
    // already counts.
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(10, 3)), 80);
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(15, 3)), 85);
    // A day before the first stored rate yields 0, which means no rate rather than an error.
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(28, 2)), 0);
    EXPECT_DOUBLE_EQ(cur.GetRate(1, day(28, 2)), 1);
    EXPECT_DOUBLE_EQ(cur.GetRate(0, day(28, 2)), 1);
    EXPECT_DOUBLE_EQ(cur.GetRate(3, day(2, 3)), 2.1235);
    EXPECT_EQ(cur.GetRateFormat(2), "0.00");
    EXPECT_EQ(cur.GetRateFormat(3), "0.0000");
}

TEST_F(csCurrencyTest, SumsConvertByTheFormulasWithTheSumAndRateAsValues) {
    struct Case {
        int Currency;
        bool ToBase;
        double Sum, Rate, Result;
    };
    // Results are rounded to the currency's ExactSum: -10 / 3 gives -3.33 with two decimals, and
    // 1000 / 3 gives 333 with none. For currency 3 the formula's ABS turns -100 at 80 into 8000,
    // while currency 2 keeps the sign.
    const Case cases[] = {
        {2, true, 100, 80, 8000},   {2, false, 1000, 80, 12.5},  {2, true, -5, 80, -400},
        {2, false, -10, 3, -3.33},  {3, true, -100, 80, 8000},   {3, false, 1000, 3, 333},
    };
    for (const Case& c : cases) {
        const double r = c.ToBase ? cur.ToBaseSum(c.Currency, c.Sum, c.Rate) : cur.ToCurrencySum(c.Currency, c.Sum, c.Rate);
        EXPECT_DOUBLE_EQ(r, c.Result) << c.Currency << " " << c.Sum;
    }
    // 20 March uses the rate of 15 March, so 100 * 85 = 8500.
    EXPECT_DOUBLE_EQ(cur.ToBaseSumByDate(2, 100, day(20, 3)), 8500);
    // No rate: said so, not a division by zero.
    try {
        // The date lies before the first rate. The line after this one is reached just when
        // nothing was thrown, and it then fails the test.
        cur.ToCurrencySumByDate(2, 100, day(28, 2));
        ADD_FAILURE() << "no error";
    } catch (const ENoCurrencyRate& e) {
        EXPECT_EQ(std::string(e.what()), "Нет курса валюты <USD>");
    }
}

TEST_F(csCurrencyTest, ARateEnteredTwiceForADayIsOneRow) {
    ASSERT_TRUE(cur.SetRate(2, day(15, 3), 86));
    ASSERT_TRUE(cur.SetRate(2, day(15, 3), 87));
    // SetUp already stored rates for 1 and 15 March. Both new entries replace the second of them,
    // so the count stays at 2 and the last value, 87, wins.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CurrencyCurs WHERE IdCurrency = 2"), 2);
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(15, 3)), 87);
    // Rows written by SetRate must carry a positive Id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CurrencyCurs WHERE Id IS NULL OR Id <= 0"), 0);
    // The key refuses a second row of the day however it comes.
    EXPECT_FALSE(CommonQuery(MainConnectionName,
                             "INSERT INTO CurrencyCurs (IdCurrency, DateCurs, Curs) SELECT IdCurrency, DateCurs, 1 FROM "
                             "CurrencyCurs WHERE IdCurrency = 2"));
}

TEST_F(csCurrencyTest, SeveralBaseCurrenciesAreReported) {
    exec("UPDATE CurrencyList SET IsMainCurrency = 1 WHERE Id = 2");
    boxes.clear();
    cur.LoadMainCurrency();
    // The choice stays with currency 1 although currency 2 is now marked too; the conflict is
    // reported in one message and loading still completes.
    EXPECT_EQ(cur.IdMainCurrency, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Проверьте настройку <Основная валюта> в справочнике валют (\"Справочники\" > \"Справочник "
                        "валют\" > \"Основная валюта\": она отмечена у нескольких валют)");
}

class csCurrencyFormsTest : public csCurrencyTest {
protected:
    void SetUp() override {
        csCurrencyTest::SetUp();
        // The shop holds plain pointers to gen and cur, which are members of the fixtures and so
        // live as long as it does.
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.csCurrency = &cur;
        MainShop = &shop;
        qx::ui::app().reset();
    }
    void TearDown() override {
        // Forms are dropped while MainShop still points at the shop.
        qx::ui::app().reset();
        MainShop = nullptr;
        csCurrencyTest::TearDown();
    }
    // Declared before shop, so it is destroyed after the shop that points to it.
    TGenId gen;
    TShop shop;
};

TEST_F(csCurrencyFormsTest, TheRateDialogStoresOrOnlyReturnsTheRate) {
    using namespace qx::ui;
    struct Case {
        const char* name;
        bool saveButton;
        int day;
        double typed;
        std::function<void(TfrmCurrencyCursKart&)> press;
        double returned;
        // A day without its own row shows the latest earlier rate here.
        double stored;  // the rate of the day afterwards
    };
    const auto ok = [](TfrmCurrencyCursKart& k) { k.BtnOkClick(); };
    const auto set = [](TfrmCurrencyCursKart& k) { k.btnSetRateClick(); };
    const auto cancel = [](TfrmCurrencyCursKart& k) { k.BtnCancel->click(); };
    // The cases share one database and depend on their order. Day 20 stores 91; OK on day 21
    // returns 92 but stores nothing, so that day still reads 91; the save button then stores 93,
    // which days 22 and 23 inherit.
    const Case cases[] = {
        {"a day with a rate is updated", false, 15, 90, ok, 90, 90},
        {"a new day gets a row", false, 20, 91, ok, 91, 91},
        {"Ok with the save button only returns", true, 21, 92, ok, 92, 91},
        {"the save button stores", true, 21, 93, set, 93, 93},
        {"cancel", false, 22, 94, cancel, 0, 93},
        {"no rate is refused", false, 23, 0, [](TfrmCurrencyCursKart& k) {
             // With a rate of 0, OK leaves the modal result at None and the dialog stays open, so
             // the script has to cancel it. EditRate then returns 0.
             k.BtnOkClick();
             EXPECT_EQ(k.modalResult(), mr::None);
             k.BtnCancel->click();
         }, 0, 93},
    };
    for (const Case& c : cases) {
        // Registered before EditRate is called, because the dialog is answered while that call is
        // running.
        app().responder().whenShown("TfrmCurrencyCursKart").action([&](Form& f) {
            auto& k = dynamic_cast<TfrmCurrencyCursKart&>(f);
            EXPECT_EQ(k.pcCurrency->IdValue(), 2) << c.name;
            EXPECT_FALSE(k.edtDate->enabled()) << c.name;
            EXPECT_EQ(k.btnSetRate->visible(), c.saveButton) << c.name;
            k.SetRate(c.typed);
            c.press(k);
        });
        EXPECT_DOUBLE_EQ(cur.EditRate(2, c.saveButton, day(c.day, 3)), c.returned) << c.name;
        EXPECT_DOUBLE_EQ(cur.GetRate(2, day(c.day, 3)), c.stored) << c.name;
    }
    // Editing the rate of 15 March updated its row instead of adding a second.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CurrencyCurs WHERE IdCurrency = 2 AND DateCurs = '2024-03-15'"), 1);
}

TEST_F(csCurrencyFormsTest, TheRatesRegisterShowsTheChosenCurrencyAndPeriod) {
    using namespace qx::ui;
    // The flags stand for the start and end of the period. With the second one false the text has
    // no upper date limit.
    EXPECT_EQ(CurrencyCursQueryText(2, true, false),
              "SELECT c.Id, C.DateCurs, C.Curs, C.IdCurrency, V.ExactCurs, V.Code\n"
              "FROM CurrencyCurs C left outer join CurrencyList V on v.Id=c.IdCurrency\n"
              "WHERE C.IdCurrency = :IdCurrency AND DateCurs >= :Dat1 AND C.IdCurrency = V.Id\n"
              "ORDER BY V.Code, C.DateCurs");
    app().responder().whenShown("TfrmCurrencyCursFiltr").action([](Form& f) {
        auto& filter = dynamic_cast<TfrmCurrencyCursFiltr&>(f);
        filter.pcCurrency->SetIdValue(2);
        // From 10 March on there is one rate, that of the 15th; the rate of 1 March is filtered
        // out.
        filter.edtDate1->setText("10.03.2024");
    }).result(mr::Ok);
    // The filter dialog scripted above is answered within this call, before the list is searched
    // for.
    TcsCurrency::ShowRates();
    TfrmCurrencyCursList* list = nullptr;
    for (Form* f : app().forms())
        if (auto* l = dynamic_cast<TfrmCurrencyCursList*>(f)) list = l;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->qCurs.recordCount(), 1);
    // Shown with the currency's two rate decimals.
    EXPECT_EQ(list->qCurs.fieldByName("CURS").displayText(), "85.00");
    for (const char* column : {"CODE", "DATECURS", "CURS"}) {
        ASSERT_NE(list->grd->ColumnByField(column), nullptr) << column;
        EXPECT_EQ(list->grd->ColumnByField(column)->width(), 70) << column;
        EXPECT_EQ(list->grd->ColumnByField(column)->titleAlignment(), Alignment::Center) << column;
    }

    // A new rate through the card: the currency picked, the day given.
    app().responder().whenShown("TfrmCurrencyCursKart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmCurrencyCursKart&>(f);
        EXPECT_TRUE(k.edtDate->enabled());
        // Nothing has been filled in yet, so OK must leave the card open. The same card is then
        // completed and accepted.
        k.BtnOkClick();
        EXPECT_EQ(k.modalResult(), mr::None);
        k.pcCurrency->SetIdValue(2);
        k.SetDate(day(20, 3));
        k.SetRate(88);
        k.BtnOkClick();
    });
    list->InsertRate();
    EXPECT_EQ(list->qCurs.recordCount(), 2);
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(20, 3)), 88);
    // Editing changes the rate of the row only.
    ASSERT_TRUE(list->qCurs.locate("CURS", qx::db::Value(88.0)));
    app().responder().whenShown("TfrmCurrencyCursKart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmCurrencyCursKart&>(f);
        EXPECT_FALSE(k.edtDate->enabled());
        k.SetRate(89);
        k.BtnOkClick();
    });
    list->EditRate();
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(20, 3)), 89);
    list->DeleteRate();
    // With the row of 20 March gone, the rate of 15 March applies to that day again.
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(20, 3)), 85);
}

} // namespace
