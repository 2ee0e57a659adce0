/*
 * Runs scripts that drive a TcsExcel component on a form, then checks the script's variables, the
 * workbook it saved and the grid it filled. The fixture resets the application and the global unit
 * around a test and records message texts through its own handler. A script text goes through
 * run(), which binds the fixture's form and a path in its temporary folder as Form1 and FileName,
 * compiles and executes. The returned Script stays alive so that a test can read variables from it
 * by name.
 */
#include "script/library/csExcelClasses.h"

#include <gtest/gtest.h>

#include "analysis/csExcel.h"
#include "core/data/csDialog.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "script/library/csFunctions.h"
#include "support/TempDir.h"
#include "support/XlsxRead.h"
#include "ui/base/ScriptComponents.h"

using namespace qx::script;

namespace {

class ScriptExcelTest : public ::testing::Test {
protected:
    void SetUp() override {
        qx::ui::app().reset();
        RegisterFunctionLibrary();
        resetGlobalUnit();
        globalUnit();
        previous = SetMessageHandler([this](const MessageRequest& r) {
            messages.push_back(r.text);
            return DefaultAnswer(r);
        });
        form = qx::ui::app().createForm<qx::ui::Form>("frmScriptExcel");
    }
    void TearDown() override {
        // The installed handler captures the fixture, so it has to be replaced before the fixture
        // is destroyed.
        SetMessageHandler(previous);
        qx::ui::app().reset();
        resetGlobalUnit();
    }
    // Both objects are added before compiling because the script texts use Form1 and FileName
    // without declaring them. A text that does not compile is recorded as a failure and not
    // executed, but the Script is still returned, never null.
    std::unique_ptr<Script> run(const std::string& text) {
        auto s = std::make_unique<Script>();
        s->addObject("Form1", componentRef(form));
        s->addObject("FileName", Variant((dir / "Остатки.xlsx").string()));
        s->setText(text);
        EXPECT_TRUE(s->compile()) << s->errorMessage() << " " << s->errorPos();
        if (s->compiled()) s->execute();
        return s;
    }

    qx::test::TempDir dir;
    MessageHandler previous;
    std::vector<std::string> messages;
    qx::ui::Form* form = nullptr;
};

// The array starts as 2 by 2, and SetValue(3, 3, True) makes it grow, hence three rows and three
// columns later. Values are read after Close and OpenFile, so they have been through the saved
// file.
TEST_F(ScriptExcelTest, AScriptFillsSavesOpensAndReadsAWorkbookOnItsForm) {
    auto s = run(
        "var Ex: TcsExcel; A: Variant; Saved, Opened, Grown: Boolean; Rows, Cols: Integer;\n"
        "    Name, Sum, Flag, Letter, NoLetter, Books, Sheets, Selected: Variant;\n"
        "begin\n"
        "  Ex := TcsExcel.Create(Form1);\n"
        "  Ex.Parent := Form1;\n"
        "  Ex.RunTimeAlign := alClient;\n"
        "  Ex.OpenNew;\n"
        "  Ex.GetWorkSheetByName('Лист1');\n"
        "  Ex.DataArray := VarArrayCreate([1, 2, 1, 2], varVariant);\n"
        "  Ex.SetValue(1, 1, 'Товар'); Ex.SetValue(1, 2, 'Сумма');\n"
        "  Ex.SetValue(2, 1, 'Молоко'); Ex.SetValue(2, 2, 91.5);\n"
        "  Grown := Ex.SetValue(3, 3, True);\n"
        "  Ex.SetDataToRange('A1');\n"
        "  Saved := Ex.SaveToNewFile(FileName);\n"
        "  Ex.Close;\n"
        "  Opened := Ex.OpenFile(FileName);\n"
        "  Ex.GetWorkSheetByName('Лист1');\n"
        "  Ex.GetDataFromSheet('');\n"
        "  Rows := Ex.DataRowCount; Cols := Ex.DataColCount;\n"
        "  A := Ex.DataArray;\n"
        "  Name := A[2, 1]; Sum := Ex.GetValue(2, 2); Flag := Ex.GetValue(3, 3);\n"
        "  Letter := Ex.GetExcelLetter(702); NoLetter := Ex.GetExcelLetter(703) + Ex.GetExcelLetter(0) + Ex.GetExcelLetter(-1);\n"
        "  Books := Ex.ListWorkBooks.Text; Sheets := Ex.ListWorkSheets.Text;\n"
        "  Selected := Ex.GetSelectedRange;\n"
        "  Ex.Activate;\n"
        "end.");
    EXPECT_EQ(s->variable("Saved"), Variant(true));
    EXPECT_EQ(s->variable("Opened"), Variant(true));
    EXPECT_EQ(s->variable("Grown"), Variant(true));
    EXPECT_EQ(s->variable("Rows").toInt(), 3);
    EXPECT_EQ(s->variable("Cols").toInt(), 3);
    EXPECT_EQ(s->variable("Name").toString(), "Молоко");
    EXPECT_EQ(s->variable("Sum").toFloat(), 91.5);
    EXPECT_EQ(s->variable("Flag"), Variant(true));
    // Column 702 is 26 + 26 * 26, the last one with two letters. For 703, 0 and -1 the letter is
    // an empty string, so the three joined stay empty.
    EXPECT_EQ(s->variable("Letter").toString(), "ZZ");
    EXPECT_EQ(s->variable("NoLetter").toString(), "");
    EXPECT_EQ(s->variable("Books").toString(), "Остатки.xlsx\r\n");
    EXPECT_EQ(s->variable("Sheets").toString(), "Лист1\r\n");
    EXPECT_EQ(s->variable("Selected").toString(), "A1");
    // The streamed part is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The file is a workbook another program reads.
    const auto cells = qx::test::xlsxCells(qx::test::readFile(dir / "Остатки.xlsx"));
    EXPECT_EQ(cells.at("A2"), "Молоко");
    EXPECT_EQ(cells.at("B2"), "91.5");
    // The form shows the sheet.
    TcsExcel* excel = nullptr;
    // The cast result is assigned inside the condition: a match leaves the loop with the pointer
    // set, and a loop that runs out leaves it null.
    for (auto* c : form->components())
        if ((excel = dynamic_cast<TcsExcel*>(c))) break;
    ASSERT_NE(excel, nullptr);
    EXPECT_EQ(excel->parent(), form);
    EXPECT_EQ(excel->align(), qx::ui::Align::Client);
    ASSERT_TRUE(excel->Grid()->visible());
    // Grid cells count from 0, row first: (1, 0) is the sheet's A2 and (2, 2) is C3.
    EXPECT_EQ(excel->Grid()->cellText(1, 0), "Молоко");
    EXPECT_EQ(excel->Grid()->cellText(2, 2), "ИСТИНА");
}

TEST_F(ScriptExcelTest, ScriptsSeeFalseForWhatIsNotThereAndAnErrorForABadAddress) {
    auto s = run(
        "var Ex: TcsExcel; NoSheet, NoBook, Bad, CoolBar, Again: Variant;\n"
        "begin\n"
        "  Ex := TcsExcel.Create(Form1);\n"
        "  NoBook := Ex.GetListWorkBooks;\n"
        "  Ex.OpenNew;\n"
        "  NoSheet := Ex.GetDataFromSheet('X');\n"
        "  Ex.GetWorkSheetByName('Лист1');\n"
        "  try Ex.GetDataFromRange('A1:'); except Bad := 1; end;\n"
        "  Ex.ShowCoolBar := True;\n"
        "  CoolBar := Ex.ShowCoolBar;\n"
        "  Ex.DataArray := 5;\n"
        "  Again := Ex.SetValue(2, 2, 'x');\n"
        "end.");
    EXPECT_EQ(s->variable("NoBook"), Variant(false));
    EXPECT_EQ(s->variable("NoSheet"), Variant(false));
    EXPECT_EQ(s->variable("Bad").toInt(), 1);
    // An inactive control takes the switch.
    EXPECT_EQ(s->variable("CoolBar"), Variant(true));
    // After DataArray is set to 5 there is no array to write to, so SetValue answers False instead
    // of raising an error.
    EXPECT_EQ(s->variable("Again"), Variant(false));
    // Only the missing sheet shows a box. The bad address is caught by the script's own except,
    // and the other False answers are silent.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Страница X не найдена");
}

} // namespace
