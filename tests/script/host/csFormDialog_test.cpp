// The plain dialog frame a script fills and shows: Ctrl+Enter in any of its
// controls is "Ok", a plain Enter only moves on.

#include "script/host/ScriptDialogFormFixture.h"

#include "platform/ui/Form.h"
#include "script/host/csFormDialog.h"

namespace {

using namespace qx::ui;

class FormDialogTest : public ScriptDialogFormFixture {};

// The script puts an edit on the top panel and shows the frame.
const char* const kShowWithEdit =
    "var F: TcsFormDialog; E: TEdit; r: String;\n"
    "begin F := TcsFormDialog.Create(Application);\n"
    "  E := TEdit.Create(F); E.Parent := F.pnlTop; E.Name := 'edtValue';\n"
    "  r := IntToStr(F.ShowModal);\n"
    "  if F.ShowStatusBar then r := r + ' hints';\n"
    "  r := r + ' ' + F.BtnOk.Caption + '/' + F.BtnCancel.Caption + ' ' + F.pnlButton.Parent.Name;\n"
    "  F.Free; end.";

TEST_F(FormDialogTest, CtrlEnterInAnyControlClosesItWithOk) {
    for (const char* control : {"edtValue", "BtnCancel", "BtnOk"}) {
        app().responder().whenShown("*").action([control](Form& f) {
            auto* c = dynamic_cast<Control*>(f.findComponent(control));
            ASSERT_TRUE(c) << control;
            f.setActiveControl(c);
        }).key(vk::Return, shift::Ctrl);
        EXPECT_EQ(run(kShowWithEdit), "1 hints Ok/Отмена pnlBottom") << control;
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
    }
}

TEST_F(FormDialogTest, APlainEnterInTheEditOnlyMovesOn) {
    std::string focusedAfter;
    app().responder().whenShown("*").action([](Form& f) {
        f.setActiveControl(dynamic_cast<Control*>(f.findComponent("edtValue")));
    }).key(vk::Return).action([&](Form& f) {
        focusedAfter = f.activeControl() ? f.activeControl()->name() : "";
    }).result(mr::Cancel);
    EXPECT_EQ(run(kShowWithEdit), "2 hints Ok/Отмена pnlBottom");
    EXPECT_NE(focusedAfter, "edtValue");
}

TEST_F(FormDialogTest, TwoFramesOfOneScriptHaveNamesOfTheirOwn) {
    EXPECT_EQ(run("var A, B: TcsFormDialog; r: String;\n"
                  "begin A := TcsFormDialog.Create(Application); B := TcsFormDialog.Create(Application);\n"
                  "  r := A.Name + ' ' + B.Name + ' ' + A.FormLayout.Name; B.Free; A.Free; end."),
              "csFormDialog csFormDialog_1 FormLayout");
}

} // namespace
