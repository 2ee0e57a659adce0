/*
 * Checks how model bindings are read from and written to their text, then the panel that edits
 * them, then the variables of a number formula field. The first test works on the text alone; the
 * fixture adds objects 12 and 40 and models 3 and 5 for the panel's grid and combo. Panel tests
 * open the model list, load a text, move the grid's query and compare the controls or the text
 * given back.
 */
#include "trade/forms/ModelCalcPanelSetting.h"

#include "trade/TradeCoreInstalled.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "trade/forms/EditFormulaNDoc.h"
#include "ui/base/csCalcFormula.h"
#include "ui/grids/csListIdGrid.h"

using namespace qx::ui;

TEST(ModelCalcBindingsTest, StoredTextReadsBackAndWritesInFirstVisitOrder) {
    struct Case {
        const char* stored;
        int id;
        int model, mode;
    };
    const Case cases[] = {
        {"12=3,1;40=5,-1;", 12, 3, 1},
        {"12=3,1;40=5,-1;", 40, 5, -1},
        {"12=3,1.40=5,-1.", 40, 5, -1},   // "." separates like ";"
        {"12=3;", 12, 0, -1},             // no comma: no model, no mode
        {"12=,4;", 12, 0, -1},            // comma first
        {"12= x,y ;", 12, 0, 0},          // not numbers read 0
        {" ", 12, 0, -1},
    };
    for (const Case& c : cases) {
        TModelCalcBindings b(c.stored);
        const TModelCalcBinding r = b.Read(c.id);
        EXPECT_EQ(r.IdModel, c.model) << c.stored;
        EXPECT_EQ(r.Mode, c.mode) << c.stored;
    }
    // With nothing bound the text is one space, not an empty string. The two Ensure calls fix the
    // order of the entries, 12 before 40.
    TModelCalcBindings b;
    EXPECT_EQ(b.Text(), " ");
    b.Ensure(12);
    b.Ensure(40);
    b.Store(12, 3, 1);
    b.Store(40, 5, -1);
    EXPECT_EQ(b.Text(), "12=3,1;40=5,-1;");
    // Model 0 drops the entry for 12 even though a mode of 2 comes with it.
    b.Store(12, 0, 2);
    EXPECT_EQ(b.Text(), "40=5,-1;");
    EXPECT_EQ(TModelCalcBindings(" ").Lines().size(), 0u);
}

class ModelCalcPanelTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        exec("DELETE FROM Type_oper");
        exec("DELETE FROM ModelCalc");
        exec("INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (12, '01', 'Касса', 0)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (40, '02', 'Банк', 0)");
        exec("INSERT INTO ModelCalc (Id, Name) VALUES (3, 'Розница')");
        exec("INSERT INTO ModelCalc (Id, Name) VALUES (5, 'Опт')");
        form = app().createForm<Form>("frmModelHost");
        panel = form->add<TModelCalcPanelSetting>("pnlModel");
    }
    void TearDown() override {
        app().reset();
        TradeCoreFixture::TearDown();
    }
    Form* form = nullptr;
    TModelCalcPanelSetting* panel = nullptr;
};

TEST_F(ModelCalcPanelTest, MovingThroughTheGridKeepsEachObjectsBinding) {
    panel->OpenModelList();
    panel->Load(" ", ",12,40,");
    TcsQuery& q = panel->CorrOperGrid->Query();
    q.first();
    ASSERT_EQ(q["Id"].asInteger(), 12);
    // No save is called after the choice: moving to row 40 must keep it for 12 and show an empty
    // combo.
    panel->cmbModelCalc->setKeyValue(Variant(int64_t(3)));
    panel->cmbButtonMode->setItemIndex(1);
    q.next();
    ASSERT_EQ(q["Id"].asInteger(), 40);
    EXPECT_TRUE(panel->cmbModelCalc->keyValue().isEmpty());
    panel->cmbModelCalc->setKeyValue(Variant(int64_t(5)));
    panel->cmbButtonMode->setItemIndex(-1);
    q.first();
    EXPECT_EQ(panel->cmbModelCalc->keyValue().asIntOr(0), 3);
    EXPECT_EQ(panel->cmbButtonMode->itemIndex(), 1);
    EXPECT_EQ(panel->GetModelsCalcText(), "12=3,1;40=5,-1;");

    // Clearing the model of a row removes its binding.
    panel->cmbModelCalc->setKeyValue(Variant());
    EXPECT_EQ(panel->GetModelsCalcText(), "40=5,-1;");
}

TEST_F(ModelCalcPanelTest, AStoredTextIsShownForTheCurrentRow) {
    panel->OpenModelList();
    panel->Load("12=3,2.40=5,0.", ",12,40,");
    EXPECT_EQ(panel->cmbModelCalc->keyValue().asIntOr(0), 3);
    EXPECT_EQ(panel->cmbButtonMode->itemIndex(), 2);
    // A second Load replaces the first, so the bindings of 12 and 40 are gone.
    panel->Load(" ", ",12,40,");
    EXPECT_TRUE(panel->cmbModelCalc->keyValue().isEmpty());
    EXPECT_EQ(panel->GetModelsCalcText(), " ");
}

TEST_F(ModelCalcPanelTest, NumberFormulaFieldFillsItsVariablesOnceAndReplacesTheCatalogueEachTime) {
    auto* f = form->add<TcsEditFormulaNDoc>("edtNDocFormula");
    f->Shop = shop.get();
    // A foreign entry is put into the shared catalogue, which BeforeEdit must overwrite with the
    // field's own list.
    FormulaVariablesList() = {"X;Другое;Чужая"};
    f->BeforeEdit();
    const size_t filled = f->Variables.size();
    // The size is asserted first because filled - 9 is unsigned and would wrap below nine.
    // Counting from the end lets the number of entries before these nine vary.
    ASSERT_GE(filled, 9u);
    EXPECT_EQ(f->Variables.back(), "NDoc;Форматирование номера;Числовое значение номера документа");
    EXPECT_EQ(f->Variables[filled - 9], "IdType;Переменные;Основной объект учета реестра документов");
    EXPECT_EQ(FormulaVariablesList(), f->Variables);
    // The second edit replaces the catalogue again but adds nothing to Variables.
    FormulaVariablesList() = {"X;Другое;Чужая"};
    f->BeforeEdit();
    EXPECT_EQ(f->Variables.size(), filled);
    EXPECT_EQ(FormulaVariablesList(), f->Variables);
}
