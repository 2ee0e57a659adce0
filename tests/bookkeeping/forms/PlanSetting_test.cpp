// The chart of accounts opened from its menu item and typed into key by key:
// new accounts with their defaults, codes unique within a chart, copies,
// deletion after the links, and the choice of one account.

#include "bookkeeping/forms/PlanSetting.h"

#include "bookkeeping/forms/BuhPlanSchet.h"
#include "core/data/SelectRows.h"
#include "core/data/Module.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/ListControls.h"
#include "shell/SectionDispatcher.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Two charts; the first is where the menu item opens. Reference kind 5 is
// the suppliers' reference.
class PlanSettingTest : public DocumentsFixture {
protected:
    // The order matters: the base set-up has to run before shop.get() is taken for MainShop, and
    // the section openers have to be registered before openFromMenu can run one.
    void SetUp() override {
        // The windows' hooks first: the boxes are the fixture's.
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        // Section 321 is the chart. Under it 1 lets the user edit, 2 insert and copy, 3 delete, as
        // the rights test below checks one by one; the tests start with all three.
        user.Rights.SetText("82=,321,\r\n321=,1,2,3,\r\n");
        RegisterModuleSectionOpeners();
        // Entries go before the accounts they name, and accounts before their charts. The
        // generator is set to 1000 so that ids given by the window start above it and never meet
        // the small ids (11, 12) the tests insert themselves.
        for (const char* sql : {"DELETE FROM BuhOper", "DELETE FROM BuhPlanSchet", "DELETE FROM BuhPlan",
                                "DELETE FROM DocAction", "SET GENERATOR BUHPLANSCHET TO 1000"})
            exec(sql);
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (2, 'Управленческий', 0)");
        // DefineSpr is not emptied above, so this statement has to work whether or not row 5 is
        // already there; a plain insert could collide with it.
        exec("UPDATE OR INSERT INTO DefineSpr (Id, Name, Status) VALUES (5, 'Поставщики', 0) MATCHING (Id)");
    }
    // Goes back in reverse: the windows first, while the shop still exists, then the global
    // pointer, and last the fixture that owns the shop.
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Puts an account straight into the table, past the window's checks. SchetType 2, IsBalans 0
    // and SaldoType 1 differ on purpose from what a new account gets (0, 1, 0), so a copy that
    // fell back to defaults would show. A positive analitic also sets IsAnalitic: 5 is stored as 1
    // and 5, the default as 0 and 0.
    static void account(int id, int plan, const char* schet, const char* name, int analitic = 0) {
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Description, Status) VALUES (:Id, :P, :S, :N, 2, 1, 0, 1, :A, :K, 'о счете', 0)",
             {{"Id", id}, {"P", plan}, {"S", std::string(schet)}, {"N", std::string(name)},
              {"A", analitic > 0 ? 1 : 0}, {"K", analitic}});
    }
    // Takes the path of a menu click: the item's name is resolved to an opener, the opener runs,
    // and the window is then looked up by its form name. It throws when nothing is found because a
    // function returning a reference cannot use ASSERT.
    static TfrmPlanSetting& openFromMenu() {
        const TSectionTarget t =
            ResolveSection(321, "Настройка плана счетов", "itemBuhSchet", TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "itemBuhSchetClick");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        auto* w = dynamic_cast<TfrmPlanSetting*>(app().findForm("frmPlanSetting"));
        if (!w) throw std::runtime_error("the chart window is not open");
        EXPECT_TRUE(w->visible());
        return *w;
    }
    // A hidden button fails here and is not clicked, but ASSERT leaves only this helper: the
    // calling test goes on.
    static void button(TfrmPlanSetting& w, TNavigateBtn1 b) {
        ASSERT_TRUE(w.dbNavigator11->Buttons(b)->visible()) << int(b);
        w.dbNavigator11->Buttons(b)->click();
    }
    // Code and name typed into the page, then OK.
    static void typeAccount(TfrmPlanSetting& w, const std::string& schet, const char* name) {
        // The text goes to the active control, so the code field must have the focus already.
        // Insert and Copy put it there; a second attempt in the same edit has to bring it back
        // first. A null name leaves the name field as it is.
        ASSERT_EQ(w.activeControl(), w.edtSchet);
        w.typeText(schet);
        if (name) {
            w.setActiveControl(w.edtName);
            w.typeText(name);
        }
        w.btnOk->click();
    }
    // Ordered by id, so an account inserted by a test (11) comes before one saved by the window
    // (above 1000): after a copy, row 0 is the source and row 1 the copy.
    static TSelectedRows accounts() {
        return SelectRows(MainConnectionName,
                          "SELECT Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, IsAnalitic, "
                          "Analitic, Status, Description FROM BuhPlanSchet ORDER BY Id");
    }
};

TEST_F(PlanSettingTest, AnAccountTypedAfterInsertIsSavedWithTheNewAccountDefaults) {
    TfrmPlanSetting& w = openFromMenu();
    EXPECT_EQ(w.caption(), "План счетов");
    EXPECT_EQ(w.cbPlan->items()[size_t(w.cbPlan->itemIndex())], "Основной");
    EXPECT_FALSE(w.pnlParam->enabled());
    button(w, nbInsert1);
    EXPECT_TRUE(w.pnlParam->enabled());
    // A new account is analytic until saved without a reference kind.
    EXPECT_TRUE(w.chkIsAnalitic->checked());
    // The grid has no popup menu while an account is being edited; it gets it back once the record
    // is saved.
    EXPECT_EQ(w.grd->popupMenu(), nullptr);
    EXPECT_EQ(w.StatusBar->simpleText(), "Счет");
    typeAccount(w, "41", "Товары");
    // The message after << is evaluated only when the check fails, so back() is never called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_EQ(int(w.qSpr.state()), int(qx::db::DataSetState::Browse));
    EXPECT_FALSE(w.pnlParam->enabled());
    EXPECT_EQ(w.grd->popupMenu(), w.ppp);
    EXPECT_FALSE(w.StatusBar->simplePanel());

    const TSelectedRows r = accounts();
    ASSERT_EQ(r.Rows.size(), 1u);
    // The generator stood at 1000 before the window took its first id.
    EXPECT_GT(r.Field(0, "Id").asInt64(), 1000);
    EXPECT_EQ(r.Field(0, "Schet").asString(), "41");
    EXPECT_EQ(r.Field(0, "Name").asString(), "Товары");
    // Only code and name were typed, so everything else here comes from the window. IdBuhPlan is 1
    // because that chart was open.
    for (auto [column, expected] : {std::pair{"IdBuhPlan", 1}, {"SchetType", 0}, {"IsOpen", 1}, {"IsBalans", 1},
                                     {"SaldoType", 0}, {"IsAnalitic", 0}, {"Analitic", 0}, {"Status", 0}})
        EXPECT_EQ(r.Field(0, column).asInt64(), expected) << column;

    // The splitter narrows the list to its least width, never to nothing.
    const int pages = w.pcDetail->width();
    // The distance is far more than the list's width, so the move must stop at minSize. The width
    // given up goes to the pages.
    w.splDetail->moveBy(-2000);
    EXPECT_EQ(w.grd->width(), w.splDetail->minSize());
    EXPECT_TRUE(w.pcDetail->visible());
    EXPECT_GT(w.pcDetail->width(), pages);

    // The menu item again brings the same window forward.
    EXPECT_EQ(&openFromMenu(), &w);
    int windows = 0;
    for (Form* f : app().forms()) windows += dynamic_cast<TfrmPlanSetting*>(f) != nullptr;
    EXPECT_EQ(windows, 1);
}

TEST_F(PlanSettingTest, TheEditingButtonsFollowTheRightsOfTheChart) {
    const struct {
        const char* rights;
        bool edit, insert, remove;
    } cases[] = {
        {"82=,321,\r\n321=,1,2,3,\r\n", true, true, true},
        {"82=,321,\r\n321=,1,\r\n", true, false, false},
        {"82=,321,\r\n321=,2,\r\n", false, true, false},
        {"82=,321,\r\n321=,3,\r\n", false, false, true},
    };
    // Each case needs a new window: the menu item would only bring an open one forward, with
    // buttons set for the previous rights. Hence the close and the message run at the end of the
    // loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        user.Rights.SetText(c.rights);
        TfrmPlanSetting& w = openFromMenu();
        auto shown = [&](TNavigateBtn1 b) { return w.dbNavigator11->Buttons(b)->visible(); };
        EXPECT_EQ(shown(nbEdit1), c.edit);
        EXPECT_EQ(shown(nbInsert1), c.insert);
        EXPECT_EQ(shown(nbCopy1), c.insert);
        EXPECT_EQ(shown(nbDelete1), c.remove);
        w.close();
        app().processMessages();
    }
}

// Where printing has rights, the chart prints only with its right.
TEST_F(PlanSettingTest, ThePrintWaitsForItsRightWherePrintingHasRights) {
    shop->UseRightsOnPrint = true;
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        user.Rights.SetText(allowed ? "82=,321,\r\n321=,1,2,3,24,\r\n" : "82=,321,\r\n321=,1,2,3,\r\n");
        TfrmPlanSetting& w = openFromMenu();
        // Without right 24 the print button is locked; this differs from the editing buttons,
        // which are hidden.
        EXPECT_EQ(w.dbNavigator11->Buttons(nbPrint1)->Locked(), !allowed);
        w.close();
        app().processMessages();
    }
    shop->UseRightsOnPrint = false;
}

// Codes are compared without the spaces around them and only within one chart: " 41 " collides
// with 41, while 50, used in chart 2, can be added to chart 1.
TEST_F(PlanSettingTest, ACodeMissingOrAlreadyInTheChartIsRefused) {
    account(11, 1, "41", "Товары");
    account(12, 2, "50", "Касса");
    const struct {
        int chart;
        const char* code;
        const char* box;  // nullptr: saved
    } cases[] = {
        {1, "41", "Счет 41 уже есть в плане счетов"},
        {1, " 41 ", "Счет 41 уже есть в плане счетов"},
        {1, "", "Не указан счет"},
        {1, "50", nullptr},  // the other chart's code is free here
    };
    TfrmPlanSetting& w = openFromMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        boxes.clear();
        w.OpenPlan(c.chart);
        button(w, nbInsert1);
        typeAccount(w, c.code, "Новый");
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.back(), c.box);
            // A refusal keeps the record in Insert with the typed values. Cancel is what brings
            // the dataset back to Browse, and the next case relies on that.
            EXPECT_EQ(int(w.qSpr.state()), int(qx::db::DataSetState::Insert));
            w.btnCancel->click();
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.back();
        }
        EXPECT_EQ(int(w.qSpr.state()), int(qx::db::DataSetState::Browse));
    }
    // Account 41 from the start and the accepted 50; the three refused attempts left no row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhPlanSchet WHERE IdBuhPlan = 1").asInt64(), 2);
}

TEST_F(PlanSettingTest, ACopyKeepsItsSourceWithANewId) {
    account(11, 2, "60", "Расчеты с поставщиками", 5);
    TfrmPlanSetting& w = openFromMenu();
    w.cbPlan->selectByUser(w.cbPlan->indexOf("Управленческий"));
    EXPECT_EQ(w.IdBuhPlan(), 2);
    // The chart holds a single account, so the current record, the one Copy takes, is account 60.
    ASSERT_EQ(w.qSpr.recordCount(), 1);
    EXPECT_TRUE(w.pcAnalitic->visible());
    EXPECT_EQ(w.cbSchetType->itemIndex(), 2);
    button(w, nbCopy1);
    // Nothing is typed, so the copy still has its source's code and is refused as a duplicate of
    // it.
    typeAccount(w, "", nullptr);
    EXPECT_EQ(boxes.back(), "Счет 60 уже есть в плане счетов");
    boxes.clear();
    // typeAccount needs the focus on the code field. The field is emptied as well, so that "60.1"
    // replaces the copied "60".
    w.setActiveControl(w.edtName);
    w.setActiveControl(w.edtSchet);
    w.edtSchet->setText("");
    typeAccount(w, "60.1", nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.back();

    const TSelectedRows r = accounts();
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_GT(r.Field(1, "Id").asInt64(), 1000);
    EXPECT_EQ(r.Field(1, "Schet").asString(), "60.1");
    EXPECT_EQ(r.Field(1, "Name").asString(), "Расчеты с поставщиками");
    for (const char* column : {"IdBuhPlan", "SchetType", "IsOpen", "IsBalans", "SaldoType", "IsAnalitic", "Analitic"})
        EXPECT_EQ(r.Rows[1][size_t(r.IndexOf(column))].asInt64(), r.Rows[0][size_t(r.IndexOf(column))].asInt64())
            << column;
    // The loop above only compares the two rows and would pass if both held 0; this fixes the
    // value itself.
    EXPECT_EQ(r.Field(1, "Analitic").asInt64(), 5);
    EXPECT_EQ(r.Field(1, "Description").asString(), "о счете");
}

TEST_F(PlanSettingTest, AnAccountWithEntriesIsKeptAndAFreeOneDeletedWithTheLog) {
    account(11, 1, "41", "Товары");
    account(12, 1, "50", "Касса");
    exec("INSERT INTO BuhOper (Id, IdMain, IdBook, DtSchet, KtSchet, Summa) VALUES (1, 0, 1, 11, 12, 10)");
    shop->RebuildSprConstraints();
    TfrmPlanSetting& w = openFromMenu();
    // Delete acts on the current record, so the account with id 11 is made current first.
    ASSERT_TRUE(w.qSpr.locate("SCHET", qx::db::Value("41")));
    button(w, nbDelete1);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start of the message is checked; the entry inserted above uses account 11 as its
    // debit.
    EXPECT_EQ(boxes.back().rfind("Нельзя удалять запись: ", 0), 0u) << boxes.back();

    exec("DELETE FROM BuhOper");
    boxes.clear();
    answer = 1;  // "Да"
    button(w, nbDelete1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Удалить из плана счетов запись: \"41\"  Товары? ");
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhPlanSchet WHERE Id = 11").asInt64(), 0);
    // The log row is found by the section as IdReestr, the account's id as IdDoc and action 3, and
    // its text keeps the code of the account that is gone.
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdReestr = 321 AND IdDoc = 11 AND IdAction = 3").asString(),
              "Удален счет 41");
    EXPECT_EQ(w.qSpr.recordCount(), 1);
}

TEST_F(PlanSettingTest, TheChoiceReturnsTheAccountChosenWithEnterAndNothingOnCancel) {
    account(11, 2, "41", "Товары");
    account(12, 2, "60", "Расчеты с поставщиками");
    TBuhPlanSchet& plan = *app().make<TBuhPlanSchet>("plan");
    plan.IdBuhPlan = 2;
    for (bool cancel : {false, true}) {
        // The script is queued before SelectSchet is called, because the choice window is shown
        // and answered inside that call. Down moves from 41 to 60, so Enter returns id 12.
        app().responder()
            .whenShown("frmSelectPlanSch")
            .action([](Form& f) {
                auto& w = dynamic_cast<TfrmPlanSetting&>(f);
                EXPECT_TRUE(w.SelectMode());
                EXPECT_EQ(w.width(), app().scaleByDpi(420));
                EXPECT_FALSE(w.pcDetail->visible());
                EXPECT_FALSE(w.splDetail->visible());
                for (TNavigateBtn1 b : {nbInsert1, nbCopy1, nbEdit1, nbDelete1})
                    EXPECT_FALSE(w.dbNavigator11->Buttons(b)->visible()) << int(b);
                EXPECT_EQ(w.activeControl(), w.grd);
            })
            .key(vk::Down)
            .key(cancel ? vk::Escape : vk::Return)
            .result(mr::Cancel);
        // Neither start value is a possible answer, so the checks show that Cancel writes 0 and an
        // empty code instead of leaving the arguments alone.
        int id = -1;
        std::string schet = "x";
        plan.SelectSchet(id, schet);
        EXPECT_EQ(id, cancel ? 0 : 12);
        EXPECT_EQ(schet, cancel ? "" : "60");
    }
    // A script left over would mean that the choice window was not shown in one of the two rounds,
    // and the checks inside its action never ran.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

}  // namespace
