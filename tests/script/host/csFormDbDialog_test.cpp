// The list dialog a script fills with a query over the goods: the grid and
// the navigator are the form's own, Space marks once the marking component
// knows its key field, and the exit button closes the list.

#include "script/host/ScriptDialogFormFixture.h"

#include "platform/ui/Form.h"
#include "script/host/csFormDbDialog.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csDbNavigator.h"

namespace {

using namespace qx::ui;

class FormDbDialogTest : public ScriptDialogFormFixture {
protected:
    // The user clicks into the list and presses Space.
    void spaceInTheList(ModalResult closeWith) {
        app().responder().whenShown("*").action([](Form& f) {
            f.setActiveControl(f.find<TBDBGrid>("BDBGrid"));
        }).key(vk::Space).result(closeWith);
    }
};

std::string listOfGoods(const std::string& beforeOpen) {
    return "var F: TcsFormDbDialog; r: String;\n"
           "begin F := TcsFormDbDialog.Create(Application);\n"
           "  F.Query.SQL.Text := 'select Id, Code, FullName from Label where Id between 9001 and 9003 order by Id';\n" +
           beforeOpen +
           "  F.Query.Open;\n"
           "  r := IntToStr(F.ShowModal) + '|' + F.pnlInsert.Caption + '|' + F.csInsertRecord.ListId + '|' +\n"
           "    IntToStr(F.Query.FieldByName('Id').AsInteger);\n"
           "  F.Free; end.";
}

TEST_F(FormDbDialogTest, SpaceMarksNothingUntilTheMarkingComponentHasItsKeyField) {
    spaceInTheList(mr::Ok);
    EXPECT_EQ(run(listOfGoods("")), "1|||9001");
}

TEST_F(FormDbDialogTest, SpaceMarksTheRecordAndMovesOnOnceTheKeyFieldIsSet) {
    std::vector<int> marks;
    app().responder().whenShown("*").action([](Form& f) {
        f.setActiveControl(f.find<TBDBGrid>("BDBGrid"));
    }).key(vk::Space).action([&](Form& f) {
        // The mark column (the key field's) shows the marked goods item's picture.
        const auto* grid = f.find<TBDBGrid>("BDBGrid");
        const int col = grid->columnByField("Id")->index();
        for (int row = 0; row < 3; ++row) marks.push_back(grid->cellImageIndex(grid->rowOfDataRow(row), col));
    }).result(mr::Ok);
    EXPECT_EQ(run(listOfGoods("  F.csInsertRecord.FieldId := 'Id';\n")), "1|Отмечено записей:   1   |9001|9002");
    EXPECT_EQ(marks, (std::vector<int>{1, 0, 0}));
}

TEST_F(FormDbDialogTest, CtrlAMarksEveryGoodsItemOfTheList) {
    app().responder().whenShown("*").action([](Form& f) {
        f.setActiveControl(f.find<TBDBGrid>("BDBGrid"));
    }).key('A', shift::Ctrl).result(mr::Ok);
    EXPECT_EQ(run(listOfGoods("  F.csInsertRecord.FieldId := 'Id';\n")), "1|Отмечено записей:   3   |9001,9002,9003|9001");
}

TEST_F(FormDbDialogTest, TheGridAndTheNavigatorAreTheFormsOwnAndTheExitButtonClosesIt) {
    app().responder().whenShown("*").action([](Form& f) {
        f.find<TcsDbNavigator>("csDbNavigator")->BtnClick(dbnExit);
    });
    EXPECT_EQ(run("var F: TcsFormDbDialog; r: String;\n"
                  "begin F := TcsFormDbDialog.Create(Application);\n"
                  "  F.Query.SQL.Text := 'select Id, Code from Label where Id > 9000'; F.Query.Open;\n"
                  "  r := F.Grid.Name + ' ' + F.DbNavigator.Name + ' ' + F.csInsertRecord.Name + ' ' + F.FormLayout.Name;\n"
                  "  if F.Grid.DataSource = F.DataSource then r := r + ' bound';\n"
                  "  if F.ShowStatusBar then r := r + ' hints';\n"
                  "  r := r + ' ' + IntToStr(F.ShowModal); F.Free; end."),
              "BDBGrid csDbNavigator csInsertRecord FormLayout bound hints 2");
}

} // namespace
