// The form model's components as scripts see them: forms built by a script,
// components the host frees, the input box answered headless.

#include "ui/base/ScriptComponents.h"

#include "core/script/Ops.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qx::script;

namespace {

TEST(Reflection, AScriptBuildsAFormOfTheModelAndReadsItsPropertiesBack) {
    Script s;
    // Creating with f as owner and setting Parent are separate steps: the first makes f free the
    // component, the second puts it among f.Controls. Setting Name is what lets the script write
    // f.btnGo.
    s.setText(
        "var f: TForm; b: TButton; e: TEdit; m: TMemo; r: String;\n"
        "begin\n"
        "  f := TForm.Create(nil);\n"
        "  f.Caption := 'Окно'; f.Width := 300; f.Name := 'frmScript';\n"
        "  b := TButton.Create(f); b.Parent := f; b.Name := 'btnGo'; b.Caption := 'Go'; b.Left := 10; b.Enabled := False;\n"
        "  e := TEdit.Create(f); e.Parent := f; e.Text := 'abc';\n"
        "  m := TMemo.Create(f); m.Parent := f; m.Lines.Add('one'); m.Lines.Add('two');\n"
        "  e.Font.Size := 12;\n"
        "  r := f.Caption + '|' + IntToStr(f.Width) + '|' + f.btnGo.Caption + '|' + IntToStr(b.Left) + '|' + BoolToStr(b.Enabled, True)\n"
        "     + '|' + e.Text + '|' + IntToStr(m.Lines.Count) + m.Lines[1] + '|' + IntToStr(f.ControlCount) + '|' + f.Controls[0].ClassName\n"
        "     + '|' + IntToStr(e.Font.Size) + '|' + IntToStr(f.ComponentCount);\n"
        "  if f is TForm then r := r + '|form';\n"
        "  if not (b is TEdit) then r := r + '|notedit';\n"
        "  f.Free;\n"
        "  if not Assigned(b) then r := r + '|gone';\n"
        "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    // "2two" is the line count followed by Lines[1], which counts from 0. The 3 after it is
    // ControlCount and the 3 after 12 is ComponentCount: the button, the edit and the memo both
    // times. "gone" shows that f.Free also cleared the script's variable b.
    EXPECT_EQ(s.variable("r").toString(), "Окно|300|Go|10|False|abc|2two|3|TButton|12|3|form|notedit|gone");
}

TEST(Lifetime, AnObjectTheHostFreesBecomesNilForTheScript) {
    auto form = std::make_unique<qx::ui::Form>();
    // The form owns the edit, but the lambda below frees it earlier, without the script taking
    // part.
    auto* edit = form->make<qx::ui::Edit>("edtName");
    Script s;
    s.addObject("Target", componentRef(edit));
    s.addFunction("procedure FreeIt", [&](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>&) {
        edit->free();
        return Variant();
    });
    // After FreeIt, Target compares equal to nil and Target.Free passes without effect; writing a
    // property of it is what raises the error.
    s.setText("var r: String; begin Target.Text := 'x'; r := Target.Text; FreeIt; if Target = nil then r := r + '|nil'; Target.Free; r := r + '|free ok'; Target.Text := 'y'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    // The write to Target.Text stops the script, and r still holds what was gathered before it.
    EXPECT_THROW(s.execute(), RuntimeError);
    EXPECT_EQ(s.variable("r").toString(), "x|nil|free ok");
}

TEST(StdClasses, MessageBoxesGoThroughTheModelAndAreAnsweredHeadless) {
    auto& app = qx::ui::app();
    app.setMode(qx::ui::InteractionMode::Scripted);
    app.responder().whenShown("frmInputQuery").type("Иван").result(qx::ui::mr::Ok);
    Script s;
    s.setText("var v: String; ok: Boolean; begin v := ''; ok := InputQuery('Имя', 'Введите имя', v); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("v").toString(), "Иван");
    EXPECT_TRUE(s.variable("ok").toBool());
    // The app is shared with other tests, so the mode and the responder set up above must not stay
    // behind.
    app.reset();
}

} // namespace
