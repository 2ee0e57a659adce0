// Code panels driven by scripts on the program's goods table: the chosen
// record's Id and its record query, the two edits, and the id list of a
// panel of several codes.

#include "script/library/csPanelClasses.h"

#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "script/library/csFunctions.h"
#include "trade/core/TradeCoreFixture.h"
#include "ui/base/ScriptComponents.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "goods/ShopSprPanelCode.h"

#include <gtest/gtest.h>

using namespace qx::script;

namespace {

class PanelMembers : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        RegisterFunctionLibrary();
        resetGlobalUnit();
        qx::ui::app().reset();
        exec("DELETE FROM Label WHERE Id IN (3, 7)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (3, '103', 'Молоко', 0)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (7, '107', 'Хлеб', 0)");
        form = qx::ui::app().createForm<qx::ui::Form>("frmCard");
        few = form->add<TcsPanelFewCode>("pfc");
        code = form->add<TcsPanelCode>("pc");
        for (auto* p : {static_cast<TcsCustomPanel*>(few), static_cast<TcsCustomPanel*>(code)}) p->setBounds(0, 0, 300, 24);
        few->TableName = code->TableName = "Label";
        few->SetFieldCode("Code");
        few->SetFieldName("FullName");
        code->SetFieldCode("Code");
        code->SetFieldName("FullName");
        globalUnit().addObject("Few", componentRef(few));
        globalUnit().addObject("Code", componentRef(code));
    }
    void TearDown() override {
        qx::ui::app().reset();
        resetGlobalUnit();
        TradeCoreFixture::TearDown();
    }
    std::string run(const std::string& text) {
        Script s;
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return {};
        s.execute();
        return s.variable("r").toString();
    }
    qx::ui::Form* form = nullptr;
    TcsPanelFewCode* few = nullptr;
    TcsPanelCode* code = nullptr;
};

TEST_F(PanelMembers, ListIdReadsACommaBeforeEachIdAndAfterTheLast) {
    EXPECT_EQ(run("var r: String; begin Few.ListId := '3,7'; r := Few.ListId; end."), ",3,7,");
    EXPECT_EQ(few->GetIdList(), ",3,7,");
}

TEST_F(PanelMembers, IdPositionsThePanelAndItsRecordQueryReadsTheRecord) {
    EXPECT_EQ(run("var r: String; begin Code.Id := 7; r := IntToStr(Code.Id) + ' ' + Code.DataSet.FieldByName('Code').AsString + "
                  "' ' + Code.EditCode.Text; if Code.EditCode <> Code.EditName then r := r + ' two edits'; Code.ButtonClick; end."),
              "7 107 107 two edits");
    EXPECT_EQ(code->GetIdValue(), 7);
}

// ButtonClick runs only the step before the list opens: nothing on a plain
// panel, the kind's filter of open records and the extra filter on an
// analytic one, which codes set afterwards then go through.
TEST_F(PanelMembers, ButtonClickPreparesTheListsFilterAndOpensNothing) {
    exec("DELETE FROM CommonSpr WHERE Id IN (70, 71)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (70, 4, 'K1', 'Ромашка', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (71, 4, 'K2', 'Лютик', -1)");
    auto* spr = form->add<TcsCommonSprPanelCode>("ps");
    spr->setBounds(0, 30, 300, 24);
    spr->PrepareQueries();
    spr->SetIdTypeSpr(4);
    spr->SetExtraFilter("Code <> 'K9'");
    globalUnit().addObject("Spr", componentRef(spr));
    const size_t forms = qx::ui::app().forms().size();
    EXPECT_EQ(run("var r: String; begin Code.ButtonClick; Spr.ButtonClick; r := 'done'; end."), "done");
    EXPECT_EQ(qx::ui::app().forms().size(), forms) << "no list opened";
    EXPECT_EQ(code->FilterText(), "");
    EXPECT_EQ(spr->FilterText(), "(Id_Type=4 AND Status >= 0) and (Code <> 'K9')");
    spr->ShowClosedRecord = true;
    run("var r: String; begin Spr.ButtonClick; end.");
    EXPECT_EQ(spr->FilterText(), "(Id_Type=4) and (Code <> 'K9')");
}

} // namespace
