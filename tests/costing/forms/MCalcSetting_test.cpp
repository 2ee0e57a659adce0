// The list of calculation models as Настройка > "Модели калькуляции" opens
// it: a model typed in and saved, its script wrapped or refused, copied with
// its parameters, and deleting refused while documents use it.

#include "costing/forms/MCalcSetting.h"
#include "platform/ui/SyntaxMemo.h"
#include "costing/forms/ModelCalcWindowsFixture.h"
#include "costing/forms/ModelCalcParSetting.h"

#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "shell/SectionDispatcher.h"
#include "support/PopupClick.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csCalcFormula.h"
#include "ui/grids/csDbNavigator.h"
#include "support/CodeMemoInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using qx::db::Value;
using namespace qx::ui;

class MCalcSettingTest : public ModelCalcWindowsFixture {
protected:
    static void model(int Id, const std::string& Name) {
        exec("INSERT INTO ModelCalc (Id, Name, Description, UpdateSQLText, AutoCalcScript) VALUES (:Id, :N, 'Д', "
             "'update x', 'begin\r\nA := 1;\r\nend')",
             {{"Id", Value(Id)}, {"N", Value(Name)}});
    }
    static void param(int Id, int IdModel, int Pos, const std::string& Name) {
        exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula) "
             "VALUES (:Id, :M, :P, :N, :N, :F)",
             {{"Id", Value(Id)}, {"M", Value(IdModel)}, {"P", Value(Pos)}, {"N", Value(Name)},
              {"F", Value("DOC.KOL * " + std::to_string(Pos))}});
    }
    static std::string text(const std::string& Sql) {
        const Value v = value(Sql);
        return v.isNull() ? "<NULL>" : v.asString();
    }
};

TEST_F(MCalcSettingTest, TheMenuItemIsTheCostingModulesUnderSettings) {
    const qx::modules::Module* m = qx::modules::FindModule("costing_forms");
    ASSERT_TRUE(m);
    bool found = false;
    for (const auto& s : m->Sections)
        if (s.Code == 386) {
            found = true;
            EXPECT_EQ(s.Menu.Place, "itemSetting");
            EXPECT_EQ(s.Menu.Caption, "Модели калькуляции");
            EXPECT_EQ(s.Rights.Parent, 87);
        }
    EXPECT_TRUE(found);
    for (const char* other : {"stock", "costing"})
        if (const auto* o = qx::modules::FindModule(other)) {
            for (const auto& s : o->Sections) EXPECT_NE(s.Code, 386) << other;
        }
}

TEST_F(MCalcSettingTest, AModelTypedInIsStoredWithItsScriptWrappedOrNull) {
    // The code memo the script editor module makes at start.
    const qx::test::CodeMemoInstalled codeMemo;
    struct Case {
        std::string Script;
        std::string Stored;
    };
    const std::vector<Case> cases = {
        {"x := 1;", "begin\r\nx := 1;\r\nend"},
        {"begin\r\nx := 2;\r\nend", "begin\r\nx := 2;\r\nend"},
        {"", "<NULL>"},
        {"begin\r\n\r\nend", "<NULL>"},
    };
    int n = 0;
    for (const auto& c : cases) {
        TfrmMCSetting& w = openFromMenu();
        EXPECT_EQ(w.caption(), "Настройка моделей калькуляции");
        EXPECT_FALSE(w.BtnOk1->visible());
        w.DBNavigator->Button(dbnInsert)->click();
        ASSERT_TRUE(w.Editing());
        EXPECT_TRUE(w.BtnOk1->visible());
        EXPECT_EQ(w.activeControl(), w.DBEdit1);
        const std::string name = "Модель " + std::to_string(++n);
        w.typeText(name);
        w.pressKey(vk::Tab);
        w.typeText("Описание");
        w.pgMain->setActivePage(w.tsUpdateSQL);
        // The update statement is typed into the code memo, in SQL colours.
        auto* code = dynamic_cast<TfrSyntaxMemo*>(w.memoSQL);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->SyntaxType(), stSQL);
        w.setActiveControl(w.memoSQL);
        w.typeText("  update Doc set Cena = 1  ");
        w.pgMain->setActivePage(w.tsAutoCalc);
        w.memoScript->Memo->setText(c.Script);
        // Closing while editing is refused with the warning.
        w.close();
        EXPECT_TRUE(w.visible());
        w.BtnOk1->click();
        EXPECT_FALSE(w.Editing()) << c.Script;
        const int id = w.CurrentId();
        EXPECT_GT(id, 0);
        const std::string where = " FROM ModelCalc WHERE Id = " + std::to_string(id);
        EXPECT_EQ(text("SELECT Name" + where), name);
        EXPECT_EQ(text("SELECT Description" + where), "Описание");
        EXPECT_EQ(text("SELECT UpdateSQLText" + where), "update Doc set Cena = 1");
        EXPECT_EQ(text("SELECT AutoCalcScript" + where), c.Stored) << c.Script;
        w.close();
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Сохраните или отмените изменения перед тем как выйти из формы!");
}

TEST_F(MCalcSettingTest, AScriptThatDoesNotCompileIsNotStored) {
    model(1, "Цена");
    TfrmMCSetting& w = openFromMenu();
    w.DBNavigator->Button(dbnEdit)->click();
    ASSERT_TRUE(w.Editing());
    w.memoScript->Memo->setText("x := (1 + ;");
    w.BtnOk1->click();
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.pgMain->activePage(), w.tsAutoCalc);
    EXPECT_EQ(w.activeControl(), w.memoScript->Memo);
    EXPECT_EQ(text("SELECT AutoCalcScript FROM ModelCalc WHERE Id = 1"), "begin\r\nA := 1;\r\nend");
    w.BtnCancel1->click();
    EXPECT_FALSE(w.Editing());
    // The code memo of the program shows the lines without their carriage returns.
    std::string shown = w.memoScript->Memo->text();
    std::erase(shown, '\r');
    EXPECT_EQ(shown, "begin\nA := 1;\nend");
}

TEST_F(MCalcSettingTest, AScriptErrorTakesTheCaretAndShowsInTheCodeMemosMessageBar) {
    // The code memo the script editor module makes at start.
    const qx::test::CodeMemoInstalled codeMemo;
    model(1, "Цена");
    TfrmMCSetting& w = openFromMenu();
    w.DBNavigator->Button(dbnEdit)->click();
    ASSERT_TRUE(w.Editing());
    auto* code = dynamic_cast<TfrSyntaxMemo*>(w.memoScript->Memo);
    ASSERT_NE(code, nullptr);
    code->setText("x := 1;\ny := (1 + ;");
    boxes.clear();
    w.BtnOk1->click();
    EXPECT_TRUE(w.Editing());
    ASSERT_FALSE(boxes.empty());
    // The stored form of the script is shown: wrapped in begin ... end.
    EXPECT_EQ(code->Line(1), "begin");
    EXPECT_EQ(code->CaretPos().Line, 3);
    EXPECT_GT(code->CaretPos().Column, 1);
    EXPECT_EQ(code->FoundText(), boxes.back());
    w.BtnCancel1->click();
}

TEST_F(MCalcSettingTest, CopyMakesTheModelWithEveryParameterUnderNewIds) {
    model(1, "Цена");
    for (int i = 1; i <= 5; ++i) param(i, 1, i, "P" + std::to_string(i));
    TfrmMCSetting& w = openFromMenu();
    w.DBNavigator->Button(dbnCopy)->click();
    const int copy = w.CurrentId();
    ASSERT_GT(copy, 1);
    EXPECT_EQ(w.DBEdit1->text(), "Цена (Копия)");
    const std::string c = std::to_string(copy);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam WHERE IdModelCalc = " + c + " AND Id > 5").asInt64(), 5);
    EXPECT_EQ(text("SELECT LIST(Name || '=' || Formula, ' ') FROM (SELECT Name, Formula FROM ModelCalcParam "
                   "WHERE IdModelCalc = " + c + " ORDER BY NPosition)"),
              "P1=DOC.KOL * 1 P2=DOC.KOL * 2 P3=DOC.KOL * 3 P4=DOC.KOL * 4 P5=DOC.KOL * 5");
    // The variable list of the copy names its parameters and their sums.
    w.DBNavigator->Button(dbnEdit)->click();
    const auto& vars = FormulaVariablesList();
    EXPECT_NE(std::find(vars.begin(), vars.end(), "P1;Параметры модели калькуляции;Параметр <P1>"), vars.end());
    EXPECT_NE(std::find(vars.begin(), vars.end(), "SUM.P5;Параметры модели калькуляции;Сумма параметра <P5>"),
              vars.end());
    EXPECT_NE(std::find(vars.begin(), vars.end(), "IDMAIN;Системные переменные;ID документа"), vars.end());
    w.BtnCancel1->click();
}

TEST_F(MCalcSettingTest, ThePopupOpensTheParametersOrTheUpdateStatement) {
    model(1, "Цена");
    TfrmMCSetting& w = openFromMenu();
    ASSERT_TRUE(w.grd->popupMenu());
    auto item = [](const char* Caption) {
        return [Caption](const MenuItem& I) { return I.caption() == Caption; };
    };
    ASSERT_TRUE(qx::ui::test::clickPopupItem(*w.grd->popupMenu(), item("Параметры")));
    TfrmMCPSeting* params = lastOpen<TfrmMCPSeting>();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->caption(), "Параметры модели калькуляции <Цена>");
    ASSERT_TRUE(qx::ui::test::clickPopupItem(*w.grd->popupMenu(), item("Изменить текст SQL")));
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.pgMain->activePage(), w.tsUpdateSQL);
    EXPECT_EQ(w.activeControl(), w.memoSQL);
    EXPECT_EQ(w.grd->popupMenu(), nullptr);
    w.pressKey(vk::End, shift::Ctrl);
    w.typeText(" where 1 = 1");
    w.BtnOk1->click();
    EXPECT_EQ(text("SELECT UpdateSQLText FROM ModelCalc WHERE Id = 1"), "update x where 1 = 1");
}

TEST_F(MCalcSettingTest, TheSqlButtonPutsTheBuildersStatementIntoTheUpdateStatement) {
    model(1, "Цена");
    TfrmMCSetting& w = openFromMenu();
    std::string opened;
    answerQueryBuilder(opened, "FULLNAME");
    // The builder serves an edit, which the bar's "Изменить текст SQL" starts.
    EXPECT_FALSE(w.btnSQL->enabled());
    ASSERT_TRUE(w.btnEditSQL->enabled());
    w.btnEditSQL->click();
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.activeControl(), w.memoSQL);
    EXPECT_FALSE(w.btnEditSQL->enabled());
    ASSERT_TRUE(w.btnSQL->enabled());
    w.btnSQL->click();
    EXPECT_EQ(opened, "update x");
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.pgMain->activePage(), w.tsUpdateSQL);
    w.BtnOk1->click();
    EXPECT_EQ(text("SELECT UpdateSQLText FROM ModelCalc WHERE Id = 1"), "select LABEL.FULLNAME\nfrom LABEL");
}

TEST_F(MCalcSettingTest, DeletingIsRefusedWhileDocumentsUseTheModel) {
    model(1, "Цена");
    param(1, 1, 1, "P1");
    for (int id : {1, 2})
        exec("INSERT INTO Main (Id, NDoc, DateDoc, Status, Summa, Summa2, IdModelCalc) VALUES (:Id, '1', "
             "'01.01.2024', 0, 0, 0, 1)",
             {{"Id", Value(id)}});
    TfrmMCSetting& w = openFromMenu();
    w.DBNavigator->Button(dbnDelete)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Внимание!!! Найдено 2 документов с использванием модели калькуляции <Цена>. Удаление "
                            "модели калькуляции невозможно.");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam WHERE IdModelCalc = 1").asInt64(), 1);

    exec("DELETE FROM Main");
    // "Нет" keeps it, "Да" takes the model with its parameters.
    answer = 2;
    w.DBNavigator->Button(dbnDelete)->click();
    EXPECT_EQ(boxes.back(), "Удалить модель калькуляции <Цена> ?");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalc").asInt64(), 1);
    answer = 1;
    w.DBNavigator->Button(dbnDelete)->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalc").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam").asInt64(), 0);
    EXPECT_EQ(w.CurrentId(), 0);
}

} // namespace
