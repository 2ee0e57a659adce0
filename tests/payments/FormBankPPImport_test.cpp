// The bank statement import dialog as a stored script drives it: made,
// filled, shown and freed by the script; the rows take their object of
// accounting from a picker that the chosen object of the import narrows.

#include "script/host/ScriptDialogFormFixture.h"

#include "core/data/Module.h"
#include "payments/FormBankPPImport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Form.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"

#include <stdexcept>

namespace {

using namespace qx::ui;

class FormBankPPImportTest : public ScriptDialogFormFixture {
protected:
    static void SetUpTestSuite() {
        ScriptDialogFormFixture::SetUpTestSuite();
        exec("insert into Type_oper (Id, Code, Name, Has_row, CorrOper) values (801, 'BNK', 'Банк', 0, ' 802, 803 ')");
        exec("insert into Type_oper (Id, Code, Name, Has_row, Type_Spr) values (802, 'NOA', 'Без аналитики', 0, 0)");
        exec("insert into Type_oper (Id, Code, Name, Has_row, Type_Spr) values (803, 'WAN', 'С аналитикой', 0, 4)");
        exec("insert into Type_oper (Id, Code, Name, Has_row, CorrOper) values (804, 'EMP', 'Пустой', 0, '')");
    }
    void SetUp() override {
        ScriptDialogFormFixture::SetUp();
        // As the program installs it: from the payments module's script classes.
        const qx::modules::Module* payments = qx::modules::FindModule("payments");
        ASSERT_NE(payments, nullptr);
        for (const auto& c : payments->ScriptClasses)
            if (c.Name == "TcsFormBankPPImport") c.Install();
        qx::script::resetGlobalUnit();
    }
    // The user types the code of the import's object of accounting.
    static void chooseTypeOper(TcsFormBankPPImport& f, const char* code) {
        f.pcTypeOper->CodeEdit()->setText(code);
        f.pcTypeOper->UserSetCode();
    }
};

// The script defines the rows' fields, puts in one operation whose analytic
// was chosen earlier, shows the dialog and reads the row back.
const char* const kImport =
    "var F: TcsFormBankPPImport; r: String;\n"
    "begin F := TcsFormBankPPImport.Create(Application);\n"
    "  F.cds.FieldDefs.Add('NDOC', ftString, 20, False);\n"
    "  F.cds.FieldDefs.Add('idTypeOper', ftInteger, 0, False);\n"
    "  F.cds.FieldDefs.Add('NameTypeOper', ftString, 100, False);\n"
    "  F.cds.FieldDefs.Add('idSpr', ftInteger, 0, False);\n"
    "  F.cds.FieldDefs.Add('NameSpr', ftString, 100, False);\n"
    "  F.cds.CreateDataSet;\n"
    "  F.cds.Append; F.cds.FieldByName('NDOC').AsString := '17';\n"
    "  F.cds.FieldByName('idSpr').AsInteger := 40; F.cds.FieldByName('NameSpr').AsString := 'Покупатель'; F.cds.Post;\n"
    "  F.edtFileName.Text := 'kl_to_1c.txt';\n"
    "  r := F.btnImportData.Caption + ';' + F.Grid.Name + ';' + F.FileOpenDialog.Name + ';' + IntToStr(F.ShowModal) + ';';\n"
    "  r := r + F.cds.FieldByName('NameTypeOper').AsString + ';' + IntToStr(F.cds.FieldByName('idSpr').AsInteger) + ';'\n"
    "     + F.cds.FieldByName('NameSpr').AsString;\n"
    "  F.Free; r := r + ';freed'; end.";

TEST_F(FormBankPPImportTest, AScriptFillsAndShowsItAndARowObjectWithoutAnalyticClearsTheRowsAnalytic) {
    int offered = -1;
    std::string filterAfterEmpty;
    bool importBefore = true, importAfter = false;
    app().responder().whenShown("TcsFormBankPPImport").action([&](Form& form) {
        auto& f = dynamic_cast<TcsFormBankPPImport&>(form);
        importBefore = f.btnImportData->enabled();
        chooseTypeOper(f, "BNK");
        importAfter = f.btnImportData->enabled();
        // The row picker offers the corresponding objects only, by name:
        // "Без аналитики" comes first and is taken.
        app().responder().whenShown("TcsFormSpr").action([&](Form&) {
            offered = f.pcCorrOper->ListForm()->DataSource.dataSet()->recordCount();
        }).key(vk::Return);
        GridColumn* column = f.grid->ColumnByField("NameTypeOper");
        column->OnEditButtonClick(*column);
        // The row's analytic, given again, is cleared by its column without
        // a list: the row's object has no analytic reference.
        f.cds->edit();
        f.cds->fieldByName("idSpr").setAsInteger(40);
        f.cds->post();
        GridColumn* analytic = f.grid->ColumnByField("NameSpr");
        analytic->OnEditButtonClick(*analytic);
        // An object without corresponding objects keeps the picker's filter.
        chooseTypeOper(f, "EMP");
        filterAfterEmpty = f.pcCorrOper->FilterText();
        f.csDbNavigatorBtnExit();
    }).result(mr::Cancel);
    EXPECT_EQ(run(kImport), "Импортировать данные;grid;OpenDialog;2;Без аналитики;0;;freed");
    EXPECT_FALSE(importBefore);
    EXPECT_TRUE(importAfter);
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(filterAfterEmpty, "(Id = 802 OR Id = 803)");
    for (Form* f : app().forms()) EXPECT_NE(f->className(), "TcsFormBankPPImport");
}

TEST(CorrOperFilterTest, IdsBecomeIntegersJoinedByOr) {
    EXPECT_EQ(CorrOperFilter(" 802, 803 "), "(Id = 802 OR Id = 803)");
    EXPECT_EQ(CorrOperFilter("7"), "(Id = 7)");
    EXPECT_EQ(CorrOperFilter(""), "");
    EXPECT_THROW(CorrOperFilter("1) OR (1=1"), std::invalid_argument);
}

} // namespace
