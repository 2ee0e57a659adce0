// The forms reach every script of the program through the script host's
// module: its script class registers them once the modules' script classes
// go into the engine, as at the program's start.

#include "script/host/ScriptDialogFormFixture.h"

#include "core/data/Module.h"

namespace {

class ScriptDialogFormsTest : public ScriptDialogFormFixture {};

TEST_F(ScriptDialogFormsTest, TheModulesScriptClassesGiveEveryScriptTheFiveForms) {
    const qx::modules::Module* host = qx::modules::FindModule("script_host");
    ASSERT_TRUE(host);
    qx::script::unregisterModuleClass("TcsScriptDialogForms");
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    EXPECT_EQ(run("var r: String;\n"
                  "  A: TcsFormDialog; B: TcsFormDbDialog; C: TcsFormAdvDbDialog; D: TcsFormServiceDialog; E: TcsOrderToSupplierForm;\n"
                  "begin A := TcsFormDialog.Create(Application); B := TcsFormDbDialog.Create(Application);\n"
                  "  C := TcsFormAdvDbDialog.Create(Application); D := TcsFormServiceDialog.Create(Application);\n"
                  "  E := TcsOrderToSupplierForm.Create(Application);\n"
                  "  r := A.pnlTop.Name + ' ' + B.Grid.Name + ' ' + C.Grid.Name + ' ' + D.btn5.Caption + ' ' + E.grid.Name;\n"
                  "  if (A is TcsForm) and (B is TcsForm) and (C is TcsForm) and (D is TForm) then r := r + ' forms';\n"
                  "  E.Free; D.Free; C.Free; B.Free; A.Free; end."),
              "pnlTop BDBGrid BDBGrid Выход grid forms");
}

TEST_F(ScriptDialogFormsTest, AFormMadeWithoutAnOwnerBelongsToTheScriptsReference) {
    EXPECT_EQ(run("var F: TcsFormDbDialog; r: String;\n"
                  "begin F := TcsFormDbDialog.Create(nil); r := F.ClassName; F.Free;\n"
                  "  if F = nil then r := r + ' gone'; end."),
              "TcsFormDbDialog gone");
    EXPECT_TRUE(qx::ui::app().forms().empty());
}

} // namespace
