// The parameters of a model as the model list opens them (double click on
// the model): a parameter typed in key by key, names refused with their
// reason, the length corrected, moving up and down, and deleting with the
// count of stored values.

#include "costing/forms/ModelCalcParSetting.h"
#include "costing/forms/ModelCalcWindowsFixture.h"

#include "core/data/Module.h"
#include "costing/forms/MCalcSetting.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "shell/SectionDispatcher.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/csDbNavigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::db::Value;
using namespace qx::ui;

class ModelCalcParSettingTest : public ModelCalcWindowsFixture {
protected:
    void SetUp() override {
        ModelCalcWindowsFixture::SetUp();
        exec("INSERT INTO ModelCalc (Id, Name) VALUES (1, 'Цена')");
    }
    static void params(const std::vector<int>& Positions) {
        for (size_t i = 0; i < Positions.size(); ++i)
            exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name) VALUES (:Id, 1, :P, :N)",
                 {{"Id", Value(static_cast<int>(i) + 1)},
                  {"P", Value(Positions[i])},
                  {"N", Value("P" + std::to_string(i + 1))}});
    }
    static std::string layout() {
        return value("SELECT LIST(r, ' ') FROM (SELECT Id || ':' || NPosition AS r FROM ModelCalcParam "
                     "WHERE IdModelCalc = 1 ORDER BY Id)")
            .asString();
    }
    // Настройка > "Модели калькуляции", a double click on the model.
    TfrmMCPSeting& openParams() {
        openFromMenu().grd->dblClick();
        TfrmMCPSeting* w = lastOpen<TfrmMCPSeting>();
        EXPECT_TRUE(w);
        return *w;
    }
};

TEST_F(ModelCalcParSettingTest, ANewParameterIsTypedInStoredEnabledVisibleWithItsLengthCorrected) {
    TfrmMCPSeting& w = openParams();
    EXPECT_EQ(w.caption(), "Параметры модели калькуляции <Цена>");
    w.DBNavigator->Button(dbnInsert)->click();
    ASSERT_TRUE(w.Editing());
    EXPECT_EQ(w.activeControl(), w.DBEdit5);
    w.typeText("1");
    w.pressKey(vk::Tab);
    w.typeText("Price");
    w.pressKey(vk::Tab);
    w.typeText("Цена за единицу");
    w.pgMain->setActivePage(w.tsInterface);
    w.setActiveControl(w.DBEdit4);
    w.typeText("2");
    w.pressKey(vk::Tab, shift::Shift);
    EXPECT_EQ(w.activeControl(), w.DBEdit3);
    w.typeText("15");
    w.pressKey(vk::Tab);
    EXPECT_EQ(w.DBEdit3->text(), "12");
    w.BtnOk1->click();
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(value("SELECT Name || ';' || Description || ';' || NPosition || ';' || NDigit || ';' || NDecimal || ';' "
                    "|| Enabled || Visible || DoStore || ';' || KindParam FROM ModelCalcParam WHERE IdModelCalc = 1")
                  .asString(),
              "Price;Цена за единицу;1;12;2;111;0");
}

TEST_F(ModelCalcParSettingTest, NamesThatAreNoLatinIdentifiersOrTakenAreRefused) {
    params({1});
    TfrmMCPSeting& w = openParams();
    for (const char* name : {"1a", "Цена", "IDMAIN", "P1"}) {
        boxes.clear();
        w.DBNavigator->Button(dbnInsert)->click();
        w.setActiveControl(w.DBEdit1);
        w.typeText(name);
        w.BtnOk1->click();
        EXPECT_TRUE(w.Editing()) << name;
        EXPECT_EQ(boxes.size(), 1u) << name;
        w.BtnCancel1->click();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam").asInt64(), 1);
}

// "SQL" opens the query builder on the memo of the active page and puts
// the statement it writes there, the parameter going into editing.
TEST_F(ModelCalcParSettingTest, TheSqlButtonBuildsIntoTheMemoOfTheActivePage) {
    params({1});
    TfrmMCPSeting& w = openParams();
    std::string opened = "-";
    answerQueryBuilder(opened);
    // The builder serves an edit.
    EXPECT_FALSE(w.btnSQL->enabled());
    w.DBNavigator->Button(dbnEdit)->click();
    ASSERT_TRUE(w.btnSQL->enabled());
    w.pgMain->setActivePage(w.tsValid);
    w.btnSQL->click();
    EXPECT_EQ(opened, "");
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.pgMain->activePage(), w.tsValid);
    EXPECT_EQ(w.memoValid->Memo->text(), "select LABEL.*\nfrom LABEL");
    EXPECT_EQ(w.memoFormula->Memo->text(), "");
    w.close();
}

TEST_F(ModelCalcParSettingTest, MovingUpAndDownRenumbersAndSwaps) {
    struct Case {
        int Select; // row, from 0
        bool Up;
        std::string After;
    };
    const std::vector<Case> cases = {
        {1, true, "1:2 2:1 3:3 4:4"},
        {0, true, "1:1 2:2 3:2 4:5"},
        {3, false, "1:1 2:2 3:2 4:5"},
        {2, false, "1:1 2:2 3:4 4:3"},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM ModelCalcParam");
        params({1, 2, 2, 5});
        TfrmMCPSeting& w = openParams();
        w.qMCParam.first();
        for (int i = 0; i < c.Select; ++i) w.qMCParam.next();
        (c.Up ? w.btnUp : w.btnDown)->click();
        EXPECT_EQ(layout(), c.After) << c.Select << c.Up;
        w.close();
    }
}

// The grid's popup moves the current parameter and offers the sort menu
// (F3) of its columns; the navigator prints the grid. While a parameter is
// edited the popup is gone and Enter moves on to the next field.
TEST_F(ModelCalcParSettingTest, ThePopupMovesAndSortsAndEnterMovesOnWhileEditing) {
    params({1, 2, 3});
    TfrmMCPSeting& w = openParams();
    w.qMCParam.first();
    w.setActiveControl(w.grd);
    ASSERT_EQ(w.grd->popupMenu(), w.SprPopup1);
    MenuItem* down = nullptr;
    for (MenuItem* i : w.SprPopup1->items().items())
        if (i->caption() == "Увеличить порядковый номер") down = i;
    ASSERT_NE(down, nullptr);
    down->click();
    EXPECT_EQ(layout(), "1:2 2:1 3:3");
    std::vector<std::string> sortEntries;
    PopupMenu* shown = nullptr;
    auto hook = [&](PopupMenu& M, int, int) {
        shown = &M;
        for (MenuItem* i : M.items().items()) sortEntries.push_back(i->caption());
    };
    for (Component* c : w.grd->components())
        if (auto* m = dynamic_cast<PopupMenu*>(c); m && m != w.SprPopup1) m->showHook = hook;
    w.setActiveControl(w.grd);
    w.pressKey(vk::F3);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(sortEntries, (std::vector<std::string>{"Код", "Поз.", "Наименование", "Описание"}));
    EXPECT_TRUE(w.DBNavigator->Button(dbnPrint)->visible());
    w.DBNavigator->Button(dbnEdit)->click();
    ASSERT_TRUE(w.Editing());
    EXPECT_EQ(w.grd->popupMenu(), nullptr);
    w.setActiveControl(w.DBEdit5);
    w.pressKey(vk::Return);
    EXPECT_EQ(w.activeControl(), w.DBEdit1);
    w.BtnCancel1->click();
    w.close();
}

TEST_F(ModelCalcParSettingTest, DeletingNamesTheStoredValuesAndTheManualOnes) {
    params({1});
    for (int id = 1; id <= 10; ++id) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, Status, Summa, Summa2, IdModelCalc) VALUES (:Id, '1', "
             "'01.03.2024', 0, 0, 0, 1)",
             {{"Id", Value(id)}});
        exec("INSERT INTO ModelCalcValue (Id, IdMain, IdModelCalc, IdDoc, ParamName, ParamValue, IsManualChange) "
             "VALUES (:Id, :Id, 1, 0, 'P1', 1, :M)",
             {{"Id", Value(id)}, {"M", Value(id <= 3 ? 1 : 0)}});
    }
    TfrmMCPSeting& w = openParams();
    answer = 2;
    w.DBNavigator->Button(dbnDelete)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Внимание!!! Найдено 10 записей с использванием параметра <P1> (в т.ч. с признаком ручной "
                        "корректировки: 3). Удаление параметра возможно приведет к дальнейшей неправильной обработке "
                        "документов. Удалить параметр <P1> ?");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam").asInt64(), 1);
    answer = 1;
    w.DBNavigator->Button(dbnDelete)->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcValue").asInt64(), 10);
}

} // namespace
