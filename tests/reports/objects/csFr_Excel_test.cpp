/*
 * Tests the workbook object of a dialog page at three levels: its settings through a saved
 * template, its methods through CallMethod, and a whole dialog in which a button's script fills a
 * sheet and saves it. Objects are created by class name through the registry, as the report itself
 * knows them. The last test reads the written file back through an xls dump, so it covers the path
 * from the template text to the cells on disk.
 */
#include "reports/objects/csFr_Excel.h"

#include "analysis/Workbook.h"
#include "analysis/csExcel.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesignerModel.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "reports/objects/ReportControls.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

namespace rp = qx::report;
using qx::ui::app;

// Named: the test programs of this folder compile in batches.
namespace csfr_excel_test {

namespace rc = qx::reports;

// Creates an object by its registered class name and adds it to the page. A class that is unknown
// or not a T fails the test and gives null, with the page left unchanged.
template <class T>
T* addObject(rp::TfrPage& page, const std::string& className, const std::string& name) {
    auto made = rp::ObjectRegistry::Instance().Create(className);
    auto* typed = dynamic_cast<T*>(made.get());
    EXPECT_NE(typed, nullptr) << className;
    if (!typed) return nullptr;
    // typed and made point at the same object. Ownership is released here and handed to the page
    // in the next line; without the release the object would be deleted twice.
    made.release();
    page.Add(std::unique_ptr<rp::TfrView>(typed));
    typed->Name = name;
    return typed;
}

rp::TfrPage& dialogPage(rp::TfrReport& r) {
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Caption = "Книга";
    d.Width = 400;
    d.Height = 320;
    return d;
}

class ExcelObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        for (const auto& h : m->WindowHooks) h.Install();
        // Done after the script classes are installed, so that scripts of these tests see them.
        qx::script::resetGlobalUnit();
    }
    void SetUp() override {
        app().reset();
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            // Answers as the default button would, so no box waits for a user.
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    MessageHandler previous;
    std::vector<std::string> boxes;
    qx::test::TempDir dir;
};

TEST_F(ExcelObjectTest, EverySettingGoesThroughATemplate) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* x = addObject<rc::TfrExcel>(d, "TfrExcel", "csExcel1");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->dx, 245);
    EXPECT_EQ(x->dy, 245);
    // A new object's event code is an empty begin/end block with a blank line to type in.
    EXPECT_EQ(x->OnOpenFile, (std::vector<std::string>{"begin", "", "end"}));
    const std::pair<const char*, Variant> settings[] = {
        {"Align", Variant(std::int64_t{1})},   {"AllowActiveDoc", Variant(false)}, {"AllowInPlace", Variant(false)},
        {"AutoVerbMenu", Variant(false)},     {"AutoActivate", Variant(std::int64_t{1})},
        {"StayOnTop", Variant(true)},         {"ShowCoolbar", Variant(true)},     {"Active", Variant(true)},
    };
    for (const auto& [name, value] : settings) EXPECT_TRUE(x->SetProperty(name, value)) << name;
    // The event code is not in the settings table and is compared separately after the reload.
    x->OnOpenFile = {"begin", "  ShowMessage('открыт');", "end"};
    x->OnCloseFile = {"begin", "end"};
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString(), "excel.frf");
    auto* y = dynamic_cast<rc::TfrExcel*>(back.FindObject("csExcel1"));
    ASSERT_NE(y, nullptr);
    for (const auto& [name, value] : settings) {
        Variant got;
        ASSERT_TRUE(y->GetProperty(name, got)) << name;
        EXPECT_EQ(got.toString(), value.toString()) << name;
    }
    EXPECT_EQ(y->OnOpenFile, x->OnOpenFile);
    EXPECT_EQ(y->OnCloseFile, x->OnCloseFile);
    // Loading opens nothing.
    EXPECT_FALSE(y->Excel().Active());
    // The Active setting itself came back as true in the loop above, yet there is no workbook: the
    // template stores the wish, and loading does not act on it.
    EXPECT_EQ(y->Excel().Book(), nullptr);

    // A template without the switch keeps the control's default.
    std::string text = r.SaveToString();
    // The assertion matters: if the attribute were not written in this form, the erase below would
    // work on a wrong position.
    const std::size_t at = text.find("showCoolbar=\"true\"");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, std::string("showCoolbar=\"true\"").size());
    rp::TfrReport older;
    older.LoadFromString(text, "older.frf");
    Variant cool;
    ASSERT_TRUE(older.FindObject("csExcel1")->GetProperty("ShowCoolbar", cool));
    EXPECT_EQ(cool, Variant(false));
}

TEST_F(ExcelObjectTest, TheDesignerNamesAndSizesNewObjects) {
    rp::TfrReport r;
    dialogPage(r);
    rp::ReportDesignerModel designer(r);
    rp::TfrView* excel = designer.AddObject("TfrExcel", 10, 10);
    ASSERT_NE(excel, nullptr);
    // The name is made of a prefix that depends on the class, not the class name itself, and a
    // number. The export object gets number 1 as well, under its own prefix.
    EXPECT_EQ(excel->Name, "csExcel1");
    EXPECT_EQ(excel->dx, 245);
    EXPECT_EQ(excel->dy, 245);
    rp::TfrView* exporter = designer.AddObject("TcsExcelExportwGroup", 300, 10);
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->Name, "ExcelExport1");
}

TEST_F(ExcelObjectTest, MethodsGiveTheirRealOutcome) {
    rp::TfrReport r;
    auto* x = addObject<rc::TfrExcel>(dialogPage(r), "TfrExcel", "csExcel1");
    // Checks only that the method name is known. Whether the operation succeeded is in the
    // returned result, which the lines below compare.
    auto call = [&](const char* name, std::vector<Variant> args = {}) {
        Variant result;
        EXPECT_TRUE(x->CallMethod(name, args, result)) << name;
        return result;
    };
    EXPECT_EQ(call("GETEXCELLETTER", {Variant("x")}), Variant(std::string("A")));
    // A to Z cover 1 to 26 and AA to AZ cover 27 to 52, so 53 is BA. The text argument above,
    // which is no number, is answered with the first column.
    EXPECT_EQ(call("GETEXCELLETTER", {Variant(std::int64_t{53})}), Variant(std::string("BA")));
    EXPECT_EQ(call("ACTIVATE"), Variant(false));  // nothing open yet
    EXPECT_EQ(call("OPENNEW"), Variant(true));
    // Fills the list that the indexed reads below take their names from.
    EXPECT_EQ(call("GETLISTWORKSHEETS"), Variant(true));
    EXPECT_EQ(call("GETINDEXPROPERTY", {Variant("ListWorkSheets"), Variant(std::int64_t{0})}), Variant(std::string("Лист1")));
    // A new workbook has one sheet, so index 1 is past the end: the answer is an empty string and
    // one message, not an exception.
    EXPECT_EQ(call("GETINDEXPROPERTY", {Variant("ListWorkSheets"), Variant(std::int64_t{1})}), Variant(std::string()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Выход за границу значений индекса");
    // The folder does not exist, so the save has to report false; the same workbook then saves
    // under a valid path.
    EXPECT_EQ(call("SAVETOFILE", {Variant((dir / "нет" / "a.xls").string())}), Variant(false));
    EXPECT_EQ(call("SAVETOFILE", {Variant((dir / "a.xls").string())}), Variant(true));
    EXPECT_EQ(call("OPENFILE", {Variant((dir / "нет.xls").string())}), Variant(false));
}

TEST_F(ExcelObjectTest, AButtonOfTheDialogFillsTheWorkbookAndSavesIt) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    addObject<rc::TfrExcel>(d, "TfrExcel", "csExcel1");
    auto* button = addObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btnFill");
    button->SetBounds(10, 260, 120, 25);
    const std::string file = (dir / "dialog.xls").string();
    // The order is part of the test: open a book, choose the sheet, fetch the range, change
    // values, write the range back, save. SETVALUE takes row and column from 1, so (2, 2) is cell
    // 1|1 in the dump, which counts from 0.
    button->Script = {"csExcel1.OPENNEW;", "csExcel1.GETWORKSHEETBYNAME('Лист1');", "csExcel1.GETDATAFROMRANGE('A1:C2');",
                      "csExcel1.SETVALUE(1, 1, 'Товар');", "csExcel1.SETVALUE(1, 2, 'Цена');",
                      "csExcel1.SETVALUE(2, 1, 'Молоко');", "csExcel1.SETVALUE(2, 2, 12.5);",
                      "csExcel1.SETDATATORANGE('A1:C2');", "csExcel1.SAVETOFILE('" + file + "');"};
    // The dialog is run from the reloaded copy, so the button's code has to survive the template
    // as well.
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString(), "dialog.frf");
    auto* b = dynamic_cast<rc::TfrButtonControl*>(back.FindObject("btnFill"));
    ASSERT_NE(b, nullptr);
    // Registered before PrepareReport because the dialog is modal: the click has to happen while
    // that call is running, and the Ok result then closes the form and lets it return.
    app().responder().whenShown("frDialogForm").action([&](qx::ui::Form&) { b->Control()->mouseClick(); }).result(qx::ui::mr::Ok);
    ASSERT_TRUE(back.PrepareReport());
    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|0|0|text|Товар"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|1|0|text|Молоко"));
    // The price has to be stored as a number, not as its text.
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|1|1|number|12.5"));
}

} // namespace csfr_excel_test
