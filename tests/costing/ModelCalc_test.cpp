#include "costing/ModelCalc.h"
#include "documents/DocRowModel.h"
#include "core/data/AppHooks.h"

#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "trade/TradeCoreInstalled.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/csStatusBar.h"
#include "platform/ui/Containers.h"
#include "support/PopupClick.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace qx::ui;

// A model of two parameters over the row's quantity, an automatic script
// that sets the row's price from them, and the document 1 it belongs to.
class ModelCalcTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc", "Main"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO Main (Id, NDoc, DateDoc, Status, Summa, Summa2) VALUES (1, '1', '01.03.2024', 0, 0, 0)");
        model(1, "", "begin\n  DOC.CENA := B * 10;\nend");
        param(1, 1, "A", "DOC.KOL * 2", 1, "");
        param(2, 2, "B", "A + 1", 1, "");
    }
    void TearDown() override {
        app().reset();
        TradeCoreFixture::TearDown();
    }
    static void model(int Id, const std::string& UpdateSql, const std::string& Script) {
        exec("INSERT INTO ModelCalc (Id, Name, UpdateSQLText, AutoCalcScript) VALUES (:Id, 'Цена', :U, :S)",
             {{"Id", qx::db::Value(Id)}, {"U", qx::db::Value(UpdateSql)}, {"S", qx::db::Value(Script)}});
    }
    static void param(int Id, int Position, const std::string& Name, const std::string& Formula, int DoStore,
                      const std::string& UpdateSql, const std::string& ValidValue = "") {
        exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, KindParam, Formula, "
             "ValidValue, DoStore, NDigit, NDecimal, UpdateSQLText, Enabled, Visible) VALUES (:Id, 1, :P, :N, :D, 0, "
             ":F, :V, :S, 10, 2, :U, 1, 1)",
             {{"Id", qx::db::Value(Id)},
              {"P", qx::db::Value(Position)},
              {"N", qx::db::Value(Name)},
              {"D", qx::db::Value("Параметр " + Name)},
              {"F", qx::db::Value(Formula)},
              {"V", qx::db::Value(ValidValue)},
              {"S", qx::db::Value(DoStore)},
              {"U", qx::db::Value(UpdateSql)}});
    }
    // The model bound to document 1, loaded with its stored values.
    void load(TModelCalc& m) {
        m.ResetForDoc(1);
        ASSERT_TRUE(m.LoadModel(1)) << (boxes.empty() ? "" : boxes.back());
        m.LoadValues();
    }
    // Row IdRow with the quantity Kol computed.
    static void row(TModelCalc& m, int IdRow, double Kol) {
        m.DocValues = {{"KOL", Variant(Kol)}};
        m.SelectRow(IdRow);
        m.Calculate(-1);
    }
    static double value(TModelCalc& m, const std::string& Name) {
        return m.CurrentValues()->Params[static_cast<size_t>(m.ParamIndex(Name))].Value;
    }
    static std::string stored() {
        return TradeCoreFixture::value("SELECT LIST(r, ' ') FROM (SELECT IdDoc || ':' || ParamName || '=' || "
                                       "CAST(ParamValue AS NUMERIC(9,2)) AS r FROM ModelCalcValue WHERE IdMain = 1 "
                                       "ORDER BY IdDoc, ParamName)")
            .asString();
    }
};

TEST_F(ModelCalcTest, ParametersFollowPositionAndTheScriptSetsThePrice) {
    TModelCalc m;
    load(m);
    EXPECT_TRUE(m.NoStoredValues);
    row(m, 10, 3);
    EXPECT_DOUBLE_EQ(value(m, "A"), 6);
    EXPECT_DOUBLE_EQ(value(m, "B"), 7);
    Variant cena;
    ASSERT_TRUE(m.ScriptVariable("DOC.CENA", cena));
    EXPECT_DOUBLE_EQ(cena.asDouble(), 70);
    // A manual value stands; later parameters follow it.
    m.CurrentValues()->Params[0].IsManualChange = true;
    m.CurrentValues()->Params[0].Value = 1;
    m.Calculate(-1);
    EXPECT_DOUBLE_EQ(value(m, "B"), 2);
    ASSERT_TRUE(m.ScriptVariable("DOC.CENA", cena));
    EXPECT_DOUBLE_EQ(cena.asDouble(), 20);
}

// The model's formulas are computed by the business object's formula
// parser: a function of a report function library and a report variable
// work in a parameter's formula and in its condition of validity.
TEST_F(ModelCalcTest, FormulasKnowTheReportFunctionsAndVariables) {
    struct Twice : qx::report::TfrFunctionLibrary {
        Twice() { List = {"TWICE"}; }
        void DoFunction(const std::string&, std::vector<Variant>& args, Variant& value) override {
            value = Variant(args.at(0).asDouble() * 2);
        }
    } twice;
    qx::report::frRegisterFunctionLibrary(&twice);
    ReportVariables().Set("NADBAVKA", Variant(5));
    param(3, 3, "C", "TWICE(B) + FR.NADBAVKA", 1, "", "TWICE(C) > FR.NADBAVKA");
    TModelCalc m;
    load(m);
    row(m, 10, 3);
    EXPECT_DOUBLE_EQ(value(m, "C"), 19);
    EXPECT_EQ(m.FirstInvalid, -1);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    qx::report::frUnRegisterFunctionLibrary(&twice);
    ReportVariables().Remove("NADBAVKA");
}

TEST_F(ModelCalcTest, AFormulaThatFailsIsToldOnceAndMarksTheParameter) {
    exec("UPDATE ModelCalcParam SET Formula = 'LABEL.CENA + 1' WHERE Id = 1");
    TModelCalc m;
    load(m);
    row(m, 10, 3);
    EXPECT_EQ(m.FirstInvalid, 0);
    row(m, 11, 4);
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const std::string& b) {
                                return b.find("Недопустимо использование значений из таблицы LABEL") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(boxes);
}

TEST_F(ModelCalcTest, SavedValuesAreThoseOfKeptRowsAndComeBack) {
    {
        TModelCalc m;
        load(m);
        row(m, 10, 3);
        row(m, 11, 4);
        m.CurrentValues()->Params[1].IsManualChange = true;
        m.CurrentValues()->Params[1].Value = 50;
        m.KeepRows({"10"});
        ASSERT_TRUE(m.SaveValues()) << m.LastError;
    }
    EXPECT_EQ(stored(), "0:A=0.00 0:B=0.00 10:A=6.00 10:B=7.00");
    // Read back alike where the enterprise keeps the index out of orders.
    for (bool excludeIndex : {true, false}) {
        shop->ExcludeIndexInOrder = excludeIndex;
        MainShop = shop.get();
        TModelCalc back;
        load(back);
        MainShop = nullptr;
        EXPECT_FALSE(back.NoStoredValues) << excludeIndex;
        ASSERT_EQ(back.Values().size(), 2u);
        back.SelectRow(10);
        EXPECT_DOUBLE_EQ(value(back, "B"), 7);
    }
    TModelCalc m;
    load(m);
    // The values of a document whose rows are gone go with them.
    ASSERT_TRUE(m.DeleteStoredValues());
    EXPECT_EQ(stored(), "");
    // A deleted row's value set goes from the model.
    m.DeleteRowValues(10);
    EXPECT_EQ(m.Values().size(), 1u);
}

TEST_F(ModelCalcTest, UpdateStatementsRunWithBoundValuesAndNeedAWhere) {
    struct Case {
        std::string modelSql, paramSql;
        bool ok;
        double summa2;
        std::string prim;
    };
    const Case cases[] = {
        {"UPDATE Main SET Summa2 = :B WHERE Id = :IDMAIN", "", true, 7, ""},
        {"", "UPDATE Main SET Prim = 'ряд ' || :IDDOC WHERE Id = :IDMAIN AND :IDDOC > 0", true, 0, "ряд 10"},
        {"UPDATE Main SET Summa2 = :B", "", false, 0, ""},
        {"", "UPDATE Main SET Prim = :IDDOC", false, 0, ""},
        {"", "DELETE FROM Main", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelSql + c.paramSql);
        exec("UPDATE Main SET Summa2 = 0, Prim = NULL");
        exec("UPDATE ModelCalc SET UpdateSQLText = :U", {{"U", qx::db::Value(c.modelSql)}});
        exec("UPDATE ModelCalcParam SET UpdateSQLText = :U WHERE Id = 2", {{"U", qx::db::Value(c.paramSql)}});
        boxes.clear();
        TModelCalc m;
        load(m);
        row(m, 10, 3);
        EXPECT_EQ(m.ExecModelUpdateSQL() && m.ExecParamUpdateSQL(), c.ok);
        if (!c.ok) {
            EXPECT_NE(m.LastError.find("Попытка выполнить SQL запрос"), std::string::npos) << m.LastError;
        }
        EXPECT_EQ(TradeCoreFixture::value("SELECT Summa2 FROM Main WHERE Id = 1").asDouble(), c.summa2);
        EXPECT_EQ(TradeCoreFixture::value("SELECT COALESCE(Prim, '') FROM Main WHERE Id = 1").asString(), c.prim);
    }
}

// A statement that fails while the document is written (inside its
// transaction) asks whether to show it, and shows it with the values its
// placeholders were given: the model's once, a parameter's for the value
// set it failed on (the header's, whose A is 0, not the current row's).
TEST_F(ModelCalcTest, AFailingUpdateStatementIsShownWithItsValues) {
    struct Case {
        std::string modelSql, paramSql, lines;
    };
    const Case cases[] = {
        {"UPDATE NoSuchTable SET X = :B WHERE Id = :IDMAIN", "",
         "SQL текст: UPDATE NoSuchTable SET X = :B WHERE Id = :IDMAIN|Параметр №   0, наименование: B, значение: 7|"
         "Параметр №   1, наименование: IDMAIN, значение: 1|"},
        {"", "insert into NoSuchTable (X) values (:A)",
         "SQL текст: insert into NoSuchTable (X) values (:A)|Параметр №   0, наименование: A, значение: 0|"},
    };
    std::vector<std::string> shown;
    const InfoMemoPresenter before = SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
        std::string text = Caption + ": ";
        for (const std::string& l : Lines) text += l + "|";
        shown.push_back(text);
        return 0;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelSql + c.paramSql);
        exec("UPDATE ModelCalc SET UpdateSQLText = :U", {{"U", qx::db::Value(c.modelSql)}});
        exec("UPDATE ModelCalcParam SET UpdateSQLText = :U WHERE Id = 1", {{"U", qx::db::Value(c.paramSql)}});
        boxes.clear();
        shown.clear();
        TModelCalc m;
        load(m);
        row(m, 10, 3);
        std::string error;
        EXPECT_FALSE(StoreModelCalcValues(m, shop->Connection(), {"0", "10"}, error));
        EXPECT_NE(error, "");
        EXPECT_EQ(boxes, std::vector<std::string>{"Возникла ошибка при выполнении SQL запроса.Показать запрос?"});
        EXPECT_EQ(shown, std::vector<std::string>{"SQL запрос, вызвавший ошибку: " + c.lines});
        // The row that was current stays current.
        EXPECT_EQ(m.CurrentRowId, 10);
    }
    SetInfoMemoPresenter(before);
}

TEST_F(ModelCalcTest, TheDialogTakesValuesOnOkAndRestoresThemOnCancel) {
    TModelCalc m;
    load(m);
    row(m, 10, 3);
    auto type = [&](double A) {
        return [A](Form& f) {
            auto* e = f.find<TEditNumber>("edtA");
            ASSERT_NE(e, nullptr);
            e->SetValue(A);
            e->OnExit(e);
        };
    };
    app().responder().whenShown("frmParamCalc").action(type(5)).result(mr::Cancel);
    EXPECT_FALSE(m.EditParams());
    EXPECT_DOUBLE_EQ(value(m, "A"), 6);
    EXPECT_DOUBLE_EQ(value(m, "B"), 7);
    // The typed value is not the user's any more: the mark goes with it.
    EXPECT_FALSE(m.CurrentValues()->Params[0].IsManualChange);

    app().responder().whenShown("frmParamCalc").action(type(2)).result(mr::Ok);
    EXPECT_TRUE(m.EditParams());
    EXPECT_DOUBLE_EQ(value(m, "A"), 2);
    EXPECT_DOUBLE_EQ(value(m, "B"), 3);
    EXPECT_EQ(m.ParamForm()->caption(), "Калькуляция: Цена");
}

// The fields sit in a box that scrolls, above the buttons and the key
// hints; Enter takes a typed value and goes on to the next field, and the
// box's popup makes the typed values computed again.
TEST_F(ModelCalcTest, EnterGoesOnToTheNextFieldAndThePopupRecalculatesAll) {
    TModelCalc m;
    load(m);
    row(m, 10, 3);
    app().responder().whenShown("frmParamCalc").action([&](Form& f) {
        auto* box = f.find<ScrollBox>("scrBox1");
        ASSERT_NE(box, nullptr);
        auto* a = f.find<TEditNumber>("edtA");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->parent(), box);
        EXPECT_EQ(f.find<Control>("lblA")->parent(), box);
        EXPECT_EQ(f.find<Control>("BtnOk1")->parent(), f.find<Control>("Panel3"));
        EXPECT_NE(f.find<TcsStatusBar>("csStatusBar1"), nullptr);
        EXPECT_EQ(f.activeControl(), a);
        a->SetValue(5);
        f.pressKey(vk::Return, shift::None, 13);
        EXPECT_EQ(f.activeControl(), f.find<Control>("edtB"));
        EXPECT_TRUE(m.CurrentValues()->Params[0].IsManualChange);
        EXPECT_DOUBLE_EQ(value(m, "B"), 6);
        ASSERT_NE(box->popupMenu(), nullptr);
        EXPECT_TRUE(qx::ui::test::clickPopupItem(
            *box->popupMenu(), [](const MenuItem& i) { return i.caption() == "Пересчитать все параметры"; }));
        EXPECT_FALSE(m.CurrentValues()->Params[0].IsManualChange);
        EXPECT_DOUBLE_EQ(a->GetValue(), 6);
    }).result(mr::Ok);
    EXPECT_TRUE(m.EditParams());
    EXPECT_DOUBLE_EQ(value(m, "A"), 6);
    EXPECT_DOUBLE_EQ(value(m, "B"), 7);
}

TEST_F(ModelCalcTest, AnInvalidValueDisablesOk) {
    exec("UPDATE ModelCalcParam SET ValidValue = 'A < 100' WHERE Id = 1");
    TModelCalc m;
    load(m);
    row(m, 10, 3);
    app().responder().whenShown("frmParamCalc").action([&](Form& f) {
        auto* e = f.find<TEditNumber>("edtA");
        e->SetValue(500);
        e->OnExit(e);
        EXPECT_EQ(m.FirstInvalid, 0);
        EXPECT_FALSE(f.find<Control>("BtnOk1")->enabled());
        e->SetValue(50);
        e->OnExit(e);
        EXPECT_EQ(m.FirstInvalid, -1);
        EXPECT_TRUE(f.find<Control>("BtnOk1")->enabled());
    }).result(mr::Ok);
    EXPECT_TRUE(m.EditParams());
    EXPECT_DOUBLE_EQ(value(m, "A"), 50);
}

} // namespace
