// The stored scripts' settings window driven as the administrator drives
// it: a node chosen in the tree, F4, the card typed into and ticked, "Ok";
// a name another script has, compiling into the stored code the runner
// then takes, the debugger's refusals, the export window's tri-state tree
// writing a file and the import window reading it into another database.

#include "script/host/ScriptSettingFixture.h"

#include "script/host/ScriptExport.h"
#include "support/CommittedElsewhere.h"
#include "platform/os/NameValue.h"
#include "platform/ui/FileDialog.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace qx::ui;

class ScriptSetting : public ScriptSettingFixture {
protected:
    // The file dialogs answer with this name.
    void answerFileDialogs(const std::string& Name) {
        saved = setFileDialogRunner([Name, this](FileDialogRequest& r) {
            dialogs.push_back(r);
            r.fileName = Name;
            return true;
        });
    }
    void TearDown() override {
        setFileDialogRunner(saved);
        ScriptSettingFixture::TearDown();
    }
    FileDialogRunner saved;
    std::vector<FileDialogRequest> dialogs;
    qx::test::TempDir dir{"quaxel-script-setting"};
};

const char* const kSeven = "var Result: Integer; begin Result := 7; end.";

TEST_F(ScriptSetting, F4ChangedOptionsAndOkWriteTheCardWithThreeOptionLines) {
    row(1, 0, "Отчеты");
    row(2, 1, "Калькулятор", "calc", kSeven, "DEBUGMODE=TRUE");
    TfrmScriptSetting& w = open();
    EXPECT_EQ(w.caption(), "Настройка скриптов");
    EXPECT_TRUE(w.ShowScript);
    choose(2);
    EXPECT_EQ(w.edtName->text(), "calc");
    EXPECT_EQ(w.edtDescription->text(), "Калькулятор");
    EXPECT_TRUE(w.chbDebugMode->checked());
    EXPECT_EQ(w.memoText->text(), kSeven);
    EXPECT_FALSE(w.BtnOk->visible());
    w.pressKey(vk::F4);
    ASSERT_TRUE(w.EditMode);
    EXPECT_TRUE(w.BtnOk->visible());
    EXPECT_FALSE(w.TreePanel->enabled());
    w.setActiveControl(w.chbDebugMode);
    w.pressKey(vk::Space, shift::None, U' ');
    w.setActiveControl(w.chbStoreInMemory);
    w.pressKey(vk::Space, shift::None, U' ');
    w.setActiveControl(w.edtDescription);
    w.edtDescription->selectAll();
    w.typeText("Калькулятор цен");
    w.BtnOk->click();
    EXPECT_EQ(takeBoxes(), "");
    EXPECT_FALSE(w.EditMode);
    EXPECT_EQ(qx::os::splitLines(column(2, "Options")),
              (std::vector<std::string>{"DEBUGMODE=FALSE", "STOREINMEMORY=TRUE", "EXTENDEDCHARSET=FALSE"}));
    EXPECT_EQ(column(2, "Description"), "Калькулятор цен");
    EXPECT_EQ(column(2, "Name"), "calc");
    EXPECT_EQ(column(2, "IsMenu"), "0");
    EXPECT_EQ(w.TreePanel->tv->selected()->text(), "Калькулятор цен");
    // Esc closes the window; the menu shows it again.
    w.pressKey(vk::Escape);
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(&open(), &w);
    EXPECT_TRUE(w.visible());
}

TEST_F(ScriptSetting, ACardSavedAfterAnotherWorkstationSavedTheScriptIsRefusedAndTheirTextStays) {
    row(2, 0, "Калькулятор", "calc", kSeven);
    TfrmScriptSetting& w = open();
    choose(2);
    w.pressKey(vk::F4);
    w.setActiveControl(w.edtDescription);
    w.edtDescription->selectAll();
    w.typeText("Калькулятор цен");
    // Saved once, and the card stays open for more.
    w.btnSave->click();
    EXPECT_EQ(takeBoxes(), "");
    ASSERT_TRUE(w.EditMode);
    EXPECT_EQ(column(2, "Description"), "Калькулятор цен");
    // Meanwhile the debugger on another workstation saves a fixed text.
    const std::string fixed = "var Result: Integer; begin Result := 8; end.";
    qx::db::Attachment other = db->attachAnother();
    ASSERT_TRUE(qx::test::CommittedElsewhere(
        other, {"update ListScripts set Script = '" + fixed + "', BinaryCode = null where Id = 2"}));
    w.setActiveControl(w.edtDescription);
    w.edtDescription->selectAll();
    w.typeText("Калькулятор скидок");
    w.BtnOk->click();
    EXPECT_NE(takeBoxes().find(kScriptChangedElsewhere), std::string::npos);
    EXPECT_TRUE(w.EditMode);
    EXPECT_EQ(column(2, "Script"), fixed);
    EXPECT_EQ(column(2, "Description"), "Калькулятор цен");
}

TEST_F(ScriptSetting, ANameAnotherScriptHasIsRefusedAndTheCardStaysInEditMode) {
    row(2, 0, "Первый", "calc", kSeven);
    row(3, 0, "Второй", "other", kSeven);
    TfrmScriptSetting& w = open();
    choose(3);
    w.pressKey(vk::F4);
    w.setActiveControl(w.edtName);
    w.edtName->selectAll();
    w.typeText("CALC");
    w.BtnOk->click();
    EXPECT_EQ(takeBoxes(), DuplicateScriptNameText("CALC"));
    EXPECT_TRUE(w.EditMode);
    EXPECT_EQ(w.edtName->text(), "CALC");
    EXPECT_EQ(column(3, "Name"), "other");
    // "Отмена", and no to saving: the card is read again.
    answer = 2;
    w.BtnCancel->click();
    EXPECT_EQ(takeBoxes(), "Сохранить изменения?");
    EXPECT_FALSE(w.EditMode);
    EXPECT_EQ(w.edtName->text(), "other");
}

TEST_F(ScriptSetting, TwoRowsCalledCalcAreNeitherCompiledNorOpenedInTheDebugger) {
    row(2, 0, "Первый", "calc", kSeven);
    row(3, 0, "Второй", "CALC", kSeven);
    int opened = 0;
    ScripterWindows().ShowDebugger = [](TcsScripter&) {};
    ScripterWindows().OpenScript = [&opened](TcsScripter&, const TcsScript&) { ++opened; };
    TfrmScriptSetting& w = open();
    choose(3);
    w.btnCompile->click();
    EXPECT_EQ(takeBoxes(), DuplicateScriptNameText("CALC"));
    EXPECT_EQ(column(3, "BinaryCode"), "<null>");
    w.pressKey(vk::F9);
    EXPECT_EQ(takeBoxes(), DuplicateScriptNameText("CALC"));
    EXPECT_EQ(opened, 0);
    // With the other one renamed both go.
    exec("update ListScripts set Name = 'calc2' where Id = 2");
    w.pressKey(vk::F9);
    EXPECT_EQ(takeBoxes(), "");
    EXPECT_EQ(opened, 1);
}

TEST_F(ScriptSetting, CompiledCodeIsStoredAndARunKeptInMemoryTakesIt) {
    row(2, 0, "Семь", "Seven", kSeven, "DEBUGMODE=FALSE\r\nSTOREINMEMORY=TRUE\r\nEXTENDEDCHARSET=FALSE");
    row(3, 0, "Сломанный", "Broken", "begin Result := ; end.");
    TfrmScriptSetting& w = open();
    choose(2);
    w.btnCompile->click();
    EXPECT_EQ(takeBoxes(), "");
    const std::string code = column(2, "BinaryCode");
    ASSERT_NE(code, "<null>");
    EXPECT_FALSE(code.empty());
    runner->CompileCount = 0;
    ASSERT_TRUE(runner->RunScriptById(2)) << runner->LastError;
    EXPECT_EQ(runner->CompileCount, 0);
    EXPECT_EQ(runner->Engine("SEVEN")->variable("Result").toInt(), 7);
    // A text that does not compile says where and stores nothing.
    choose(3);
    w.btnCompile->click();
    EXPECT_EQ(takeBoxes().rfind("Ошибка при компиляции скрипта BROKEN: 1:", 0), 0u);
    EXPECT_EQ(column(3, "BinaryCode"), "<null>");
}

TEST_F(ScriptSetting, TextTypedOnTheCardIsStoredAndEmptiesTheCompiledCode) {
    row(2, 0, "Семь", "Seven", kSeven);
    exec("update ListScripts set BinaryCode = :Code where Id = 2", {{"Code", qx::db::Value::blob("old code")}});
    TfrmScriptSetting& w = open();
    choose(2);
    EXPECT_TRUE(w.memoText->readOnly());
    w.pressKey(vk::F4);
    EXPECT_FALSE(w.memoText->readOnly());
    w.memoText->setText("var Result: Integer; begin Result := 8; end.");
    w.btnSave->click();
    EXPECT_EQ(takeBoxes(), "");
    // "Сохранить" stays in edit mode.
    EXPECT_TRUE(w.EditMode);
    EXPECT_EQ(column(2, "Script"), "var Result: Integer; begin Result := 8; end.");
    EXPECT_EQ(column(2, "BinaryCode"), "<null>");
}

TEST_F(ScriptSetting, AnExportOfAScriptInAFolderImportsIntoAnotherDatabaseUnderTheSameFolder) {
    row(1, 0, "Отчеты");
    row(2, 1, "Калькулятор", "calc", kSeven, "STOREINMEMORY=TRUE");
    row(3, 1, "Другой", "other", kSeven);
    row(4, 0, "Прочее", "misc", kSeven);
    // Its folder is not there: the export's tree leaves it out.
    row(5, 99, "Сирота", "orphan", kSeven);
    exec("update ListScripts set BinaryCode = :Code, IsMenu = 1 where Id = 2", {{"Code", qx::db::Value::blob("code")}});
    const std::string file = (dir.path() / "scripts.xml").string();
    answerFileDialogs(file);
    TfrmScriptSetting& w = open();
    app().responder().whenShown("TfrmScriptExport").action([](Form& f) {
        auto& e = static_cast<TfrmScriptExport&>(f);
        EXPECT_EQ(e.caption(), "Выгрузка скриптов");
        EXPECT_EQ(e.lblFileName->caption(), "<Файл>");
        EXPECT_EQ(e.tree->allNodes().size(), 4u);
        // "Экспорт" with nothing chosen.
        e.BtnOk->click();
        e.Button1->click();
        e.BtnOk->click();
        TreeNode* calc = e.tree->findByData(qx::ui::Variant(2));
        ASSERT_TRUE(calc);
        EXPECT_EQ(calc->text(), "Калькулятор (calc)");
        e.tree->setSelected(calc);
        e.setActiveControl(e.tree);
        e.pressKey(vk::Space, shift::None, U' ');
        EXPECT_EQ(calc->parent()->checkState(), CheckState::Grayed);
        e.BtnOk->click();
    });
    w.SpeedButton1->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(takeBoxes(), "Не указано имя файла | Не найдено отмеченных скриптов для Экспорта | Файл " + file +
                               " сформирован");
    ASSERT_TRUE(std::filesystem::exists(file));

    // The other enterprise's window: the file read, its folder ticked.
    runner.reset();
    runner = std::make_unique<TcsScripter>();
    runner->DatabaseName = "SECOND";
    TfrmScriptSetting& other = open();
    app().responder().whenShown("TfrmScriptExport").action([](Form& f) {
        auto& e = static_cast<TfrmScriptExport&>(f);
        EXPECT_EQ(e.caption(), "Загрузка скриптов");
        EXPECT_EQ(e.BtnOk->caption(), "Импорт");
        EXPECT_FALSE(e.Button1->visible());
        ASSERT_EQ(e.tree->rootCount(), 1);
        e.tree->setSelected(e.tree->root(0));
        e.setActiveControl(e.tree);
        e.pressKey(vk::Space, shift::None, U' ');
        e.BtnOk->click();
    });
    other.SpeedButton2->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(takeBoxes(), "");
    ASSERT_EQ(rows("SECOND"), 2);
    const int folder = int(SelectOneValue("SECOND", "select Id from ListScripts where Description = 'Отчеты'").asInt64());
    const int calc = int(SelectOneValue("SECOND", "select Id from ListScripts where Name = 'calc'").asInt64());
    EXPECT_EQ(column(folder, "IdParent", "SECOND"), "0");
    EXPECT_EQ(column(folder, "Name", "SECOND"), "<null>");
    EXPECT_EQ(column(calc, "IdParent", "SECOND"), std::to_string(folder));
    EXPECT_EQ(column(calc, "Script", "SECOND"), kSeven);
    EXPECT_EQ(column(calc, "Description", "SECOND"), "Калькулятор");
    // What belongs to the other enterprise's set-up stays behind.
    EXPECT_EQ(column(calc, "Options", "SECOND"), "<null>");
    EXPECT_EQ(column(calc, "BinaryCode", "SECOND"), "<null>");
    EXPECT_EQ(column(calc, "IsMenu", "SECOND"), "0");
    EXPECT_EQ(other.TreePanel->tv->rootCount(), 1);
}

TEST_F(ScriptSetting, TheClassListsAreWrittenAsAnIndentedListing) {
    row(2, 0, "Семь", "Seven", kSeven);
    const std::string file = (dir.path() / "classes.xml").string();
    answerFileDialogs(file);
    TfrmScriptSetting& w = open();
    choose(2);
    w.btnExportClasses->click();
    EXPECT_EQ(takeBoxes(), "");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "Укажите имя файла");
    EXPECT_EQ(dialogs[0].filter, "XML файл (*.xml)|*.XML");
    std::ifstream in(file);
    const std::string listing((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(listing.find("<Unit>"), std::string::npos) << listing.substr(0, 400);
    EXPECT_NE(listing.find("\n  <Classes"), std::string::npos);
}

} // namespace
