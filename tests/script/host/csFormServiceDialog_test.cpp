// The service window over goods and serial numbers: "Выход" and the
// navigator's exit close it, the other bar buttons run only what a script
// gave them, and the width the user gives the serial numbers is kept.

#include "script/host/ScriptDialogFormFixture.h"

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "script/host/csFormServiceDialog.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/qxDbGrid.h"

namespace {

using namespace qx::ui;

class FormServiceDialogTest : public ScriptDialogFormFixture {
protected:
    static void click(Form& f, const char* name) {
        auto* c = dynamic_cast<Control*>(f.findComponent(name));
        ASSERT_TRUE(c) << name;
        c->click();
    }
};

const char* const kCheckOnButtonThree =
    "var F: TcsFormServiceDialog; r: String;\n"
    "procedure Check(Sender: TObject); begin r := r + 'check(' + TComponent(Sender).Name + ');'; end;\n"
    "begin F := TcsFormServiceDialog.Create(Application);\n"
    "  F.btn3.OnClick := 'Check';\n"
    "  r := r + IntToStr(F.ShowModal) + ' ' + F.btn5.Caption; F.Free; end.";

TEST_F(FormServiceDialogTest, ExitClosesItWhileTheOtherButtonsWaitForAScript) {
    bool openAfterFour = false;
    app().responder().whenShown("*").action([&](Form& f) {
        for (const char* b : {"btn1", "btn2", "btn3", "btn4"}) click(f, b);
        openAfterFour = f.visible() && f.modalResult() == mr::None;
        click(f, "btn5");
    });
    EXPECT_EQ(run(kCheckOnButtonThree), "check(btn3);2 Выход");
    EXPECT_TRUE(openAfterFour);
}

TEST_F(FormServiceDialogTest, TheNavigatorsExitClosesItToo) {
    app().responder().whenShown("*").action([](Form& f) {
        f.find<TcsDbNavigator>("csDbNavigator")->BtnClick(dbnExit);
    });
    EXPECT_EQ(run("var F: TcsFormServiceDialog; r: String;\n"
                  "begin F := TcsFormServiceDialog.Create(Application);\n"
                  "  F.Query.SQL.Text := 'select Id, Code, FullName from Label where Id > 9000 order by Id';\n"
                  "  F.Query.Open;\n"
                  "  r := IntToStr(F.ShowModal); F.Free; end."),
              "2");
}

TEST_F(FormServiceDialogTest, TheWidthGivenToTheSerialNumbersComesBackNextTime) {
    int widthAtSecondOpening = 0;
    app().responder().whenShown("*").action([](Form& f) {
        // The user drags the splitter 120 pixels to the left.
        f.find<Splitter>("cxSplitter1")->moveBy(-120);
    }).result(mr::Ok);
    app().responder().whenShown("*").action([&](Form& f) {
        widthAtSecondOpening = f.find<TqxDBGrid>("grid1")->width();
    }).result(mr::Ok);
    const char* twice =
        "var F: TcsFormServiceDialog; r: String; i: Integer;\n"
        "begin for i := 1 to 2 do begin F := TcsFormServiceDialog.Create(Application);\n"
        "  r := r + IntToStr(F.Grid1.Width) + ';'; F.ShowModal; F.Free; end; end.";
    EXPECT_EQ(run(twice), "250;250;");
    EXPECT_EQ(widthAtSecondOpening, 370);
}

TEST_F(FormServiceDialogTest, RowsTakeTheColourTheirRecordAsksFor) {
    qx::ui::Color coloured = 0, plain = 0;
    app().responder().whenShown("*").action([&](Form& f) {
        const auto* grid = f.find<TqxDBGrid>("grid");
        const int col = grid->ColumnByField("CODE")->index();
        coloured = grid->cellStyle(grid->rowOfDataRow(0), col).background;
        plain = grid->cellStyle(grid->rowOfDataRow(1), col).background;
    }).result(mr::Ok);
    run("var F: TcsFormServiceDialog; r: String;\n"
        "begin F := TcsFormServiceDialog.Create(Application);\n"
        "  F.Query.SQL.Text := 'select Id, Code, FullName, case when Id = 9001 then 255 end as RecordColor '+\n"
        "    'from Label where Id in (9001, 9002) order by Id';\n"
        "  F.Query.Open; F.Query.Last;\n"
        "  F.ShowModal; F.Free; end.");
    EXPECT_EQ(coloured, qx::ui::Color(255));
    EXPECT_NE(plain, qx::ui::Color(255));
}

TEST_F(FormServiceDialogTest, ItsListsAreTheFormsOwnGrids) {
    EXPECT_EQ(run("var F: TcsFormServiceDialog; r: String;\n"
                  "begin F := TcsFormServiceDialog.Create(Application);\n"
                  "  r := F.Grid.Name + ' ' + F.Grid1.Name + ' ' + F.pnlInsert.Name + ' ' + F.csInsertRecord.Name;\n"
                  "  F.Free; end."),
              "grid grid1 pnlInsert csInsertRecord");
}

} // namespace
