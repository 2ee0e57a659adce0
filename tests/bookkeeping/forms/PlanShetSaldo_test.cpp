// The opening balance "Вступительный баланс" opened from its menu item and
// from a book's section, edited key by key: sums typed into the grid and
// posted, the analytic records of an account, and what Post writes.

#include "bookkeeping/forms/PlanShetSaldo.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/value/Keys.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

constexpr int kDebit = 3, kCredit = 4;

TEST(PlanShetSaldoSql, TheBookAndItsStartAreBoundNeverWrittenIn) {
    for (const std::string& sql : {PlanShetSaldoAccountsSql(), PlanShetSaldoAnaliticSql()}) {
        EXPECT_NE(sql.find("o.IdBook = :IdBook"), std::string::npos);
        EXPECT_NE(sql.find("o.DateOper < :DateBegin"), std::string::npos);
        EXPECT_EQ(sql.find('"'), std::string::npos);
    }
}

// Chart 1 of books 1 (from 01.01.2020) and 2: cash 50, goods 41, the
// off-balance 001, customers 62 kept by records П1 and П2.
class PlanShetSaldoTest : public DocumentsFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        user.ProfilePath = profile.path().string();
        user.Rights.SetText("82=,324,32401,\r\n324=,1,\r\n32401=,1,\r\n");
        RegisterModuleSectionOpeners();
        for (const char* sql :
             {"DELETE FROM BuhOper", "DELETE FROM BuhBooks", "DELETE FROM BuhPlanSchet", "DELETE FROM BuhPlan",
              "DELETE FROM DocAction", "DELETE FROM CommonSpr WHERE Id_Type = 901", "DELETE FROM DefineSpr WHERE Id = 901",
              "SET GENERATOR BuhOper TO 1000"})
            exec(sql);
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        exec("INSERT INTO DefineSpr (Id, Name) VALUES (901, 'Покупатели')");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9001, 901, 'П1', 'Первый', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9002, 901, 'П2', 'Второй', 0)");
        for (auto [id, schet, name, balans, analitic] :
             {std::tuple{41, "41", "Товары", 1, 0}, {50, "50", "Касса", 1, 0}, {1, "001", "Арендованные", 0, 0},
              {62, "62", "Покупатели", 1, 901}})
            exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, SaldoType, IsAnalitic, "
                 "Analitic, Status) VALUES (:Id, 1, :S, :N, 1, :B, 0, :IsA, :A, 0)",
                 {{"Id", id}, {"S", std::string(schet)}, {"N", std::string(name)}, {"B", balans},
                  {"IsA", analitic > 0 ? 1 : 0}, {"A", analitic}});
        exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, Status) "
             "VALUES (1, 'Основная книга', 1, '01.01.2020', '01.12.2019', 0)");
        exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, Status) "
             "VALUES (2, 'Вторая книга', 1, '01.01.2020', '01.12.2019', 0)");
        // The opening cash, an older one-sided entry, one of the open
        // period, a two-sided one and the second book's cash.
        entry(1, 1, "31.12.2019", 50, 0, 0, 0, "100");
        entry(2, 1, "10.12.2019", 1, 0, 0, 0, "4");
        entry(3, 1, "15.01.2020", 1, 0, 0, 0, "9");
        entry(4, 1, "31.12.2019", 50, 0, 41, 0, "70");
        entry(5, 2, "31.12.2019", 50, 0, 0, 0, "11");
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    static void entry(int id, int book, const char* date, int dt, int dtAn, int kt, int ktAn, const char* sum) {
        exec("INSERT INTO BuhOper (Id, IdBook, IdMain, DateOper, DtSchet, DtAnalitic, KtSchet, KtAnalitic, Summa) "
             "VALUES (:Id, :B, 0, :D, :Dt, :DtA, :Kt, :KtA, :S)",
             {{"Id", id}, {"B", book}, {"D", qx::db::Value(StrToDateSafe(date))}, {"Dt", dt}, {"DtA", dtAn},
              {"Kt", kt}, {"KtA", ktAn}, {"S", *Currency::parse(sum)}});
    }
    static TfrmPlanShetSaldo& open(int Code, int Book) {
        if (Code == 324) {
            const TSectionTarget t =
                ResolveSection(324, "Вступительный баланс", "itemBuhSaldo", TSectionModules{}, TSectionLookups{});
            EXPECT_EQ(t.Opener, "itemBuhSaldoClick");
            EXPECT_TRUE(RunSectionOpener(t.Request));
        } else {
            // A book's task of the rights tree names the book.
            TSectionLookups lookups;
            lookups.TreeTaskIds = [Book](int) { return std::pair{Book, 0}; };
            const TSectionTarget t =
                ResolveSection(Code, "Вступительный баланс по книге", "", TSectionModules{}, lookups);
            EXPECT_EQ(t.Opener, "ShowOpeningBalance");
            EXPECT_TRUE(RunSectionOpener(t.Request));
        }
        TfrmPlanShetSaldo* found = nullptr;
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmPlanShetSaldo*>(f); w && w->visible()) found = w;
        if (!found) throw std::runtime_error("the opening balance is not open");
        return *found;
    }
    static void toAccount(TfrmPlanShetSaldo& w, const char* Schet) {
        w.setActiveControl(w.grd);
        ASSERT_TRUE(w.current().locate("SCHET", qx::db::Value(std::string(Schet)))) << Schet;
    }
    // Types into a sum's cell of the row being edited.
    static void type(TfrmPlanShetSaldo& w, int Column, const std::string& Text) {
        if (w.grd->editorMode()) w.grd->commitEditor();
        w.setActiveControl(w.grd);
        w.grd->setFocusedColumn(Column);
        w.typeText(Text);
    }
    static void post(TfrmPlanShetSaldo& w) { w.dbNavigator->Buttons(nbPost1)->click(); }
    static std::string cell(TfrmPlanShetSaldo& w, int Column) { return w.grd->cellText(w.grd->focusedRow(), Column); }
    // The book's entries of an account: "date Dt/Kt analitic sum IdValuta", by id.
    static std::vector<std::string> entriesOf(int Book, int Schet) {
        std::vector<std::string> out;
        const TSelectedRows r = SelectRows(
            MainConnectionName,
            "SELECT DateOper, DtSchet, DtAnalitic, KtAnalitic, Summa, COALESCE(IdValuta, 0), COALESCE(IdMain, 0) FROM BuhOper WHERE IdBook = :B "
            "AND (DtSchet = :S OR KtSchet = :S) ORDER BY Id",
            {{"B", Book}, {"S", Schet}});
        for (const auto& row : r.Rows)
            out.push_back(FormatDateTime("dd.mm.yyyy", row[0].asDateTime()) +
                          (row[1].asInt64() == Schet ? " Dt " + std::to_string(row[2].asInt64())
                                                     : " Kt " + std::to_string(row[3].asInt64())) +
                          " " + Currency::fromRaw(row[4].asScaled4()).toFixed(2) + " " +
                          std::to_string(row[5].asInt64()) + " " + std::to_string(row[6].asInt64()));
        return out;
    }
    qx::test::TempDir profile;
};

TEST_F(PlanShetSaldoTest, TheAccountsShowTheirOpeningEntriesOnly) {
    TfrmPlanShetSaldo& w = open(324, 0);
    EXPECT_EQ(w.caption(), "Вступительный баланс");
    EXPECT_EQ(w.IdBook, 2);  // the first book by name
    EXPECT_TRUE(w.cbBooks->enabled());
    EXPECT_EQ(w.cbBooks->text(), "Вторая книга");
    toAccount(w, "50");
    EXPECT_EQ(cell(w, kDebit), "11.00");
    // The first book: two-sided entries and those of the open period do not count.
    w.cbBooks->setItemIndex(1);
    w.cbBooks->OnSelect(w.cbBooks);
    EXPECT_EQ(w.IdBook, 1);
    toAccount(w, "50");
    EXPECT_EQ(cell(w, kDebit), "100.00");
    toAccount(w, "001");
    EXPECT_EQ(cell(w, kDebit), "4.00");
    toAccount(w, "41");
    EXPECT_EQ(cell(w, kCredit), "");
    // The search field finds an account by the start of its code.
    w.setActiveControl(w.edtSearch);
    w.typeText("6");
    EXPECT_EQ(w.current().fieldByName("SCHET").asString(), "62");
    // An account kept by analytic records stands out; the others do not.
    const int analytic = w.grd->focusedRow();
    toAccount(w, "50");
    const Color tooltip = w.grd->cellStyle(analytic, kDebit).background;
    EXPECT_NE(tooltip, w.grd->cellStyle(w.grd->focusedRow() == 0 ? 1 : 0, kDebit).background);
    EXPECT_EQ(tooltip, Color(0x80000018));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(PlanShetSaldoTest, PostReplacesTheRowsOpeningEntriesInOneGo) {
    TfrmPlanShetSaldo& w = open(32401, 1);
    EXPECT_EQ(w.IdBook, 1);
    EXPECT_FALSE(w.cbBooks->enabled());
    EXPECT_EQ(w.CodeSection, 32401);

    // Both sides: two entries dated the day before the book starts, in
    // the base currency, of no document.
    toAccount(w, "41");
    w.dbNavigator->Buttons(nbEdit1)->click();
    ASSERT_TRUE(w.Editing());
    EXPECT_FALSE(w.grd->ReadOnly());
    type(w, kDebit, "5000.00");
    type(w, kCredit, "300");
    post(w);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_FALSE(w.Editing());
    EXPECT_TRUE(w.grd->ReadOnly());
    EXPECT_EQ(entriesOf(1, 41), (std::vector<std::string>{"31.12.2019 Kt 0 70.00 0 0", "31.12.2019 Kt 0 300.00 0 0",
                                                           "31.12.2019 Dt 0 5000.00 0 0"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 41").asInt64(), 1);

    // 0 on both sides only deletes.
    toAccount(w, "50");
    w.dbNavigator->Buttons(nbEdit1)->click();
    type(w, kDebit, "0");
    post(w);
    EXPECT_EQ(entriesOf(1, 50), (std::vector<std::string>{"31.12.2019 Dt 0 70.00 0 0"}));
    EXPECT_EQ(entriesOf(2, 50), (std::vector<std::string>{"31.12.2019 Dt 0 11.00 0 0"}));

    // Only the opening entries go: the older one-sided entry counts in the
    // row and stays, so does the one of the open period.
    toAccount(w, "001");
    w.dbNavigator->Buttons(nbEdit1)->click();
    type(w, kDebit, "7");
    post(w);
    EXPECT_EQ(entriesOf(1, 1), (std::vector<std::string>{"10.12.2019 Dt 0 4.00 0 0", "15.01.2020 Dt 0 9.00 0 0",
                                                          "31.12.2019 Dt 0 7.00 0 0"}));
    w.close();

    // Opened again, the list reads what was written.
    TfrmPlanShetSaldo& again = open(32401, 1);
    toAccount(again, "41");
    EXPECT_EQ(cell(again, kDebit), "5 000.00");
    EXPECT_EQ(cell(again, kCredit), "300.00");
    toAccount(again, "001");
    EXPECT_EQ(cell(again, kDebit), "11.00");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(PlanShetSaldoTest, AnAnalyticAccountIsEditedPerRecord) {
    TfrmPlanShetSaldo& w = open(324, 0);
    w.cbBooks->setItemIndex(1);
    w.cbBooks->OnSelect(w.cbBooks);
    toAccount(w, "62");
    // Edit on the account opens its records.
    w.dbNavigator->Buttons(nbEdit1)->click();
    EXPECT_FALSE(w.Editing());
    ASSERT_EQ(w.Level(), 2);
    EXPECT_EQ(w.grd->Columns(0)->title(), "Код");
    EXPECT_FALSE(w.cbBooks->enabled());
    ASSERT_TRUE(w.current().locate("CODE", qx::db::Value(std::string("П2"))));
    w.dbNavigator->Buttons(nbEdit1)->click();
    ASSERT_TRUE(w.Editing());
    type(w, kCredit, "25.5");
    post(w);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(entriesOf(1, 62), (std::vector<std::string>{"31.12.2019 Kt 9002 25.50 0 0"}));
    // Closing at the records goes back to the accounts, whose row follows.
    w.close();
    ASSERT_EQ(w.Level(), 1);
    EXPECT_TRUE(w.visible());
    EXPECT_TRUE(w.cbBooks->enabled());
    EXPECT_EQ(w.grd->Columns(0)->title(), "Счет");
    toAccount(w, "62");
    EXPECT_EQ(cell(w, kCredit), "25.50");
    // The navigator acts on the accounts again.
    toAccount(w, "50");
    w.dbNavigator->Buttons(nbEdit1)->click();
    ASSERT_TRUE(w.Editing());
    w.dbNavigator->Buttons(nbCancel1)->click();
    EXPECT_FALSE(w.Editing());
    w.close();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(PlanShetSaldoTest, AMissingBookOrRecordKindIsSaid) {
    // A book's section whose book is gone: the picker's first book.
    TfrmPlanShetSaldo& w = open(32401, 77);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Бухгалтерская книга 77 не найдена в списке. Проверьте настройку");
    EXPECT_EQ(w.IdBook, 2);
    EXPECT_TRUE(w.cbBooks->enabled());
    // An account kept by a kind without records shows the empty list.
    exec("UPDATE BuhPlanSchet SET Analitic = 902 WHERE Id = 62");
    w.RefreshClick();
    toAccount(w, "62");
    w.setActiveControl(w.grd);
    w.pressKey(vk::Return);
    EXPECT_EQ(w.Level(), 2);
    EXPECT_TRUE(w.current().isEmpty());
    EXPECT_EQ(boxes.back(), "Нет ни одной аналитики для Id_Type =902");
    w.pressKey(vk::Escape);
    EXPECT_EQ(w.Level(), 1);
}

TEST_F(PlanShetSaldoTest, AChangeIsRefusedWithoutTheRightOrBeforeTheDateOfActuality) {
    TBuhOper& entries = shop->Service<TBuhOper>();
    std::string error;
    user.Rights.SetText("82=,324,\r\n324=,\r\n");
    EXPECT_FALSE(entries.WriteOpeningSaldo(1, 50, 0, Currency(1), Currency(), 324, error));
    EXPECT_EQ(error, "Нет прав на изменение вступительного баланса");
    // Without the right the window offers no Edit.
    TfrmPlanShetSaldo& w = open(324, 0);
    EXPECT_FALSE(w.dbNavigator->Buttons(nbEdit1)->visible());
    w.close();

    user.Rights.SetText("82=,324,\r\n324=,1,\r\n");
    exec("UPDATE BuhBooks SET DateActual = '01.01.2020' WHERE Id = 1");
    EXPECT_FALSE(entries.WriteOpeningSaldo(1, 50, 0, Currency(1), Currency(), 324, error));
    EXPECT_EQ(error, BookDateActualWarning(TDateTime::fromDate(2020, 1, 1)));
    // Refused in the window, the edit stays for Cancel.
    TfrmPlanShetSaldo& again = open(324, 0);
    again.cbBooks->setItemIndex(1);
    again.cbBooks->OnSelect(again.cbBooks);
    toAccount(again, "50");
    again.dbNavigator->Buttons(nbEdit1)->click();
    type(again, kDebit, "1");
    post(again);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), BookDateActualWarning(TDateTime::fromDate(2020, 1, 1)));
    EXPECT_TRUE(again.Editing());
    again.dbNavigator->Buttons(nbCancel1)->click();
    EXPECT_EQ(cell(again, kDebit), "100.00");
    EXPECT_EQ(entriesOf(1, 50), (std::vector<std::string>{"31.12.2019 Dt 0 100.00 0 0", "31.12.2019 Dt 0 70.00 0 0"}));
}

}  // namespace
