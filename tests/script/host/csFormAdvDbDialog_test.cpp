// The list dialog with parameter controls, over document rows: once shown
// its grid does not append a record from the keyboard, though the same
// query appends one in the plain list dialog.

#include "script/host/ScriptDialogFormFixture.h"

#include "platform/ui/Form.h"
#include "ui/grids/BDBGrid.h"

namespace {

using namespace qx::ui;

class FormAdvDbDialogTest : public ScriptDialogFormFixture {
protected:
    // The user clicks into the list and presses Down past the last row, then Insert.
    void downPastTheLastRow() {
        app().responder().whenShown("*").action([](Form& f) {
            f.setActiveControl(f.find<TBDBGrid>("BDBGrid"));
        }).key(vk::Down).key(vk::Down).key(vk::Down).key(vk::Insert).action([this](Form& f) {
            const qx::db::DataSet* ds = f.find<TBDBGrid>("BDBGrid")->dataSet();
            state = ds->state() == qx::db::DataSetState::Browse ? "browse" : "appending";
            records = ds->recordCount();
        }).result(mr::Cancel);
    }
    static std::string rowsOfADocument(const char* formClass) {
        return std::string("var F: ") + formClass + "; r: String;\n" +
               "begin F := " + formClass + ".Create(Application);\n"
               "  F.Query.SQL.Text := 'select Id, IdDoc, IdLabel, Kol from Doc where IdDoc = 9001 order by Id';\n"
               "  F.Query.Open;\n"
               "  r := IntToStr(F.ShowModal); F.Free; end.";
    }
    std::string state;
    int records = 0;
};

TEST_F(FormAdvDbDialogTest, DownOnTheLastRowAndInsertAppendNothing) {
    downPastTheLastRow();
    EXPECT_EQ(run(rowsOfADocument("TcsFormAdvDbDialog")), "2");
    EXPECT_EQ(state, "browse");
    EXPECT_EQ(records, 2);
}

TEST_F(FormAdvDbDialogTest, ThePlainListDialogAppendsOnTheSameKeys) {
    downPastTheLastRow();
    EXPECT_EQ(run(rowsOfADocument("TcsFormDbDialog")), "2");
    EXPECT_EQ(state, "appending");
}

TEST_F(FormAdvDbDialogTest, ItsParameterControlsAndBarAreReachedByName) {
    EXPECT_EQ(run("var F: TcsFormAdvDbDialog; r: String;\n"
                  "begin F := TcsFormAdvDbDialog.Create(Application);\n"
                  "  F.lblpc1.Caption := 'Склад'; F.lblEdtNumber2.Caption := 'Сумма';\n"
                  "  r := F.lblpc1.Caption + ' ' + F.lblEdtNumber2.Name + ' ' + F.EdtNumber3.Name + ' ' + F.csPanelCode2.Name +\n"
                  "    ' ' + F.chb4.Name + ' ' + IntToStr(F.ToolBar.ButtonCount) + ' ' + F.popGrid.Name + ' ' + F.dtpData1.Name;\n"
                  "  if F.UpdateSQL = nil then r := r + ' noupdate';\n"
                  "  if F.Grid.PopupMenu = F.popGrid.Name then r := r + ' popup';\n"
                  "  F.Free; end."),
              "Склад lblEditNumber2 EdtNumber3 csPanelCode2 chb4 8 popGrid dtpData1 noupdate popup");
}

} // namespace
