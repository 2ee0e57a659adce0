/*
 * Tests a report object that carries code, a text template and two result lists: Execute runs the
 * code first and then expands the bracketed expressions of the template into Result1. The fixture
 * puts the object on a hidden dialog page of one report whose file name lies in a temporary
 * folder, since procedure files are looked up beside the report. Message boxes and memo windows
 * are recorded in vectors, and two global report variables supply the numbers 15 and 3. The
 * remaining tests cover loading code from a file, the display of translation errors and the round
 * trip through a template.
 */
#include "reports/objects/csFrPrModule.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDialog.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace pr_module_test {

using qx::reports::TcsFrPrModule;

class PrModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        // Comes after the script classes are installed, so that the global unit starts afresh with
        // them registered.
        qx::script::resetGlobalUnit();
    }
    void SetUp() override {
        qx::ui::app().reset();
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
        // Captions add up over the calls, while memoLines keeps only the last window. The size of
        // memoCaptions is therefore the number of windows shown.
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string& caption) {
            memoCaptions.push_back(caption);
            memoLines = lines;
            return 0;
        });
        // These variables are global to the program and not part of the report, so TearDown has to
        // remove them again.
        rp::frVariables().Set("Summa", Variant(15));
        rp::frVariables().Set("Nalog", Variant(3));
    }
    void TearDown() override {
        rp::frVariables().Remove("Summa");
        rp::frVariables().Remove("Nalog");
        SetMessageHandler(previous);
        SetInfoMemoPresenter(previousMemo);
        qx::ui::app().reset();
    }

    // The report file rep/sales.frf in the test's folder, with the module
    // on a hidden dialog page that runs `code`.
    TcsFrPrModule& module(const std::string& code = {}) {
        // Sets only the name; no report file is written. Its folder is the base from which
        // LoadScript resolves procedure files.
        report.FileName = (dir.path() / "rep" / "sales.frf").string();
        rp::TfrPage& page = report.AddPage();
        page.Type = rp::PageType::Dialog;
        page.Visible = false;
        if (!code.empty()) page.Script = {code};
        auto made = rp::ObjectRegistry::Instance().Create("TcsFrPrModule");
        EXPECT_NE(dynamic_cast<TcsFrPrModule*>(made.get()), nullptr);
        made->Name = "PrModule1";
        // The page takes ownership here, so the returned reference is good for as long as the page
        // keeps the object.
        return *static_cast<TcsFrPrModule*>(page.Add(std::move(made)));
    }
    // Creates the missing folders first, because a stream does not. Binary mode keeps the \r\n of
    // the text as written.
    void writeFile(const std::filesystem::path& relative, const std::string& text) {
        std::filesystem::create_directories((dir.path() / relative).parent_path());
        std::ofstream(dir.path() / relative, std::ios::binary) << text;
    }

    qx::test::TempDir dir;
    rp::TfrReport report;
    MessageHandler previous;
    InfoMemoPresenter previousMemo;
    std::vector<std::string> boxes, memoCaptions, memoLines;
};

// Each bracket pair is evaluated and replaced while the text around it stays. With Summa 15 and
// Nalog 3 the nested case gives 15 + 3 = 18, the part after # formats 15 as 15.00, an empty string
// leaves only the text around it, and an unclosed bracket is kept literally.
TEST_F(PrModuleTest, BracketedExpressionsOfALineBecomeTheirValues) {
    const struct {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"Итого: [Summa]", "Итого: 15"},
        {"Без выражений", "Без выражений"},
        {"[Summa] и [Nalog]", "15 и 3"},
        // A bracket inside quotes is part of the expression.
        {"Текст: ['a]b' + '[c']", "Текст: a]b[c"},
        // A nested bracketed name is matched with its own closing bracket.
        {"Всего [Summa + [Nalog]] руб.", "Всего 18 руб."},
        {"Сумма [Summa #N0.00]", "Сумма 15.00"},
        {"[''] ", " "},
        {"Открыто [Summa", "Открыто [Summa"},
    };
    for (const auto& c : cases) EXPECT_EQ(TcsFrPrModule::ExpandLine(report, c.line), c.expanded) << c.line;
}

TEST_F(PrModuleTest, ExecuteRunsTheCodeThenExpandsTheTemplateIntoResult1) {
    TcsFrPrModule& m = module();
    // Sits on the module's page so that both the code and the template can reach it by name. Its
    // text is set by the code, so finding it in Result1 proves that the code ran before the
    // expansion.
    auto* memo = report.Page(0).Add<rp::TfrMemoView>("Memo1");
    // Bare names are the module's own.
    m.Script = {"Memo1.Memo := 'из кода';", "Result2 := FileName;"};
    // Differs from the report's own file name, so Result2 shows which FileName the bare name
    // reached.
    m.FileName = "свое";
    // An empty line and an expression without a value both leave an empty line, so five template
    // lines give five result lines.
    m.Memo = {"Итого: [Summa]", "", "[Memo1.Text]", "[FR.Пусто]", "Конец"};
    // Must be replaced, not appended to.
    m.Result1 = {"старое"};
    m.Execute();
    EXPECT_EQ(memo->MemoText(), "из кода");
    EXPECT_EQ(m.Result1, (std::vector<std::string>{"Итого: 15", "", "из кода", "", "Конец"}));
    EXPECT_EQ(m.Result2, (std::vector<std::string>{"свое"}));
    EXPECT_EQ(report.CurView, nullptr);
}

TEST_F(PrModuleTest, LoadScriptTakesTheProcedureFileBesideTheReport) {
    writeFile("rep/proc/common.pas", "Memo1.Memo := 'загружено';\r\n");
    // Exists outside the report's folder, so the refusals further down cannot be explained by a
    // missing file.
    writeFile("x.pas", "Memo1.Memo := 'чужой';\r\n");
    // Report code: load the file, run it, read a line of the result.
    TcsFrPrModule& m = module("PrModule1.FileName := '\\proc\\common.pas';\n"
                              "if PrModule1.LoadScript then PrModule1.Execute;\n"
                              "PrModule1.SetIndexProperty('RESULT2', 0, PrModule1.GetIndexProperty('RESULT1', 0));\n"
                              "PrModule1.SetIndexProperty('result2', 0, 'нет');\n");
    report.Page(0).Add<rp::TfrMemoView>("Memo1");
    m.Memo = {"[Memo1.Text]"};
    // Gives index 0 a line for the page's code to overwrite.
    m.Result2 = {""};
    rp::TfrPage* page = &report.Page(0);
    bool ran = false;
    // Takes over the showing of the page, which allows the checks to run between the page's code
    // and the restoring of the designed state. The assignment in the code began with a backslash,
    // and LoadScript has dropped it by then.
    report.OnDialog = [&](rp::TfrPage& p) {
        ran = rp::ShowDialogPage(p);
        // What the page's code left, before the run puts the designed state back.
        EXPECT_EQ(m.FileName, "proc\\common.pas");
        EXPECT_EQ(m.Script, (std::vector<std::string>{"Memo1.Memo := 'загружено';"}));
        EXPECT_EQ(m.Result1, (std::vector<std::string>{"загружено"}));
        // The last line of the code wrote 'нет' under the lower-case name 'result2'. That it is
        // not here shows that the property name must be in upper case.
        EXPECT_EQ(m.Result2, (std::vector<std::string>{"загружено"}));
        return ran;
    };
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(ran);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    (void)page;

    // A name that climbs out of the report's folder loads nothing.
    for (const char* name : {"..\\x.pas", "\\..\\x.pas", "proc\\..\\..\\x.pas", "C:\\x.pas", "\\\\x.pas"}) {
        SCOPED_TRACE(name);
        m.FileName = name;
        // Old code is put in each time to show that a refused load empties Script instead of
        // leaving the previous procedure to be run.
        m.Script = {"старый"};
        boxes.clear();
        EXPECT_FALSE(m.LoadScript());
        EXPECT_TRUE(m.Script.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("должен лежать в папке отчета"), std::string::npos) << boxes[0];
    }
    // Inside the folder but absent: a different message, which names the full path that was tried.
    m.FileName = "нет.pas";
    boxes.clear();
    EXPECT_FALSE(m.LoadScript());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Файл " + (dir.path() / "rep" / "нет.pas").string() + " не найден");
}

TEST_F(PrModuleTest, ProcedureFilesAreJoinedToTheReportsFolder) {
    const struct {
        const char* report;
        const char* name;
        const char* path;
    } cases[] = {
        {"/rep/sales.frf", "proc\\common.pas", "/rep/proc/common.pas"},
        {"/rep/sales.frf", "common.pas", "/rep/common.pas"},
        {"/rep/sales.frf", "..\\x.pas", ""},
        {"/rep/sales.frf", "/etc/passwd", ""},
        {"/rep/sales.frf", "D:\\x.pas", ""},
        {"", "common.pas", "common.pas"},
    };
    // An empty path means the name was refused: a climb with .., an absolute path or a drive
    // letter. For a report without a file name the procedure name is returned as given.
    for (const auto& c : cases) EXPECT_EQ(TcsFrPrModule::ProcedureFilePath(c.report, c.name), c.path) << c.name;
}

TEST_F(PrModuleTest, PrepareScriptShowsTheErrorsOfCodeThatDoesNotTranslate) {
    TcsFrPrModule& m = module();
    m.Script = {"Memo1.Memo := ;"};
    EXPECT_FALSE(m.PrepareScript());
    ASSERT_EQ(memoCaptions.size(), 1u);
    EXPECT_EQ(memoCaptions[0], "Обнаружены ошибки при обработке скрипта");
    // One faulty statement gives one line in the window.
    ASSERT_EQ(memoLines.size(), 1u);
    m.Script = {"PrModule1.FileName := 'a.pas';"};
    // Cleared because captions add up; otherwise the first failure would still be counted below.
    memoCaptions.clear();
    EXPECT_TRUE(m.PrepareScript());
    EXPECT_TRUE(memoCaptions.empty());
}

TEST_F(PrModuleTest, TheTemplateKeepsTheListsAndTheFileName) {
    TcsFrPrModule& m = module();
    m.Script = {"a := 1;", "b := 2;"};
    m.Memo = {"[Summa]"};
    // The empty middle line checks that saving does not drop or merge blank lines.
    m.Result1 = {"x", "", "y"};
    m.Result2 = {"z"};
    m.FileName = "proc\\common.pas";
    rp::TfrReport loaded;
    loaded.LoadFromString(report.SaveToString());
    auto* copy = dynamic_cast<TcsFrPrModule*>(loaded.FindObject("PrModule1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Script, m.Script);
    EXPECT_EQ(copy->Memo, m.Memo);
    EXPECT_EQ(copy->Result1, m.Result1);
    EXPECT_EQ(copy->Result2, m.Result2);
    EXPECT_EQ(copy->FileName, m.FileName);
    // The inspector offers the template, the code, the file and the name.
    std::vector<rp::TfrPropertyInfo> props;
    copy->DesignProperties(props);
    std::vector<std::string> listed;
    for (const auto& p : props)
        if (p.Kind != rp::frdtNone) listed.push_back(p.Name);
    // The order counts too. Result1 and Result2 are saved with the template but not offered for
    // editing.
    EXPECT_EQ(listed, (std::vector<std::string>{"Memo", "Script", "FileName", "Name"}));
}

} // namespace pr_module_test
