/*
 * Drives the Excel export object of a dialog page through the names a report uses, and checks what
 * reaches the disk, the preview hook and the message box. A test builds a Goods dataset, exportOn
 * registers it with the report and binds the object to it by name, and an export method is then
 * called from C++ or from a script line. Message texts are collected in boxes instead of being
 * shown, so a test can also assert that a run was silent. Files go to a temporary folder and are
 * read back as raw bytes or as the lines of an xls dump.
 */
#include "reports/objects/csFR_ExcelExportwGroup.h"

#include "analysis/Workbook.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportScript.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace rp = qx::report;
using qx::ui::app;

// Named: the test programs of this folder compile in batches.
namespace excel_export_group_test {

namespace rc = qx::reports;

// An in-memory dataset with the report source that wraps it. The source holds a pointer to ds, so
// ds is declared first, and the tests declare a Goods before the report that refers to it, so that
// it is destroyed after the report.
struct Goods {
    qx::db::ClientDataSet ds;
    rp::TfrDBDataSet source{"Goods", &ds};
    using Rows = std::vector<std::pair<const char*, const char*>>;
    explicit Goods(const Rows& rows) {
        fill(rows);
    }
    // A copied source would still point at the ds of the original.
    Goods(const Goods&) = delete;
    void fill(const Rows& rows) {
        ds.addFieldDef("GRP", qx::db::FieldType::String, 20);
        ds.addFieldDef("NAME", qx::db::FieldType::String, 40);
        ds.addFieldDef("KOL", qx::db::FieldType::Integer);
        ds.createDataSet();
        int k = 0;
        for (auto [grp, name] : rows) {
            ds.append();
            ds["GRP"].setAsString(grp);
            ds["NAME"].setAsString(name);
            // KOL numbers the rows from 1 in the order given, so three rows carry 1, 2 and 3.
            ds["KOL"].setAsInteger(++k);
            ds.post();
        }
    }
};

class ExcelExportGroupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        // Without this stop the loops below would dereference a null module.
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& h : m->WindowHooks) h.Install();
    }
    void SetUp() override {
        app().reset();
        // The handler captures the fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed. DefaultAnswer lets the calling code go on without a user.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    // Binds by name: the text given to DataSet has to equal the name Goods gives its source. The
    // object's own name is what FindObject and the page script look up later.
    rc::TcsExcelExportwGroup* exportOn(rp::TfrReport& r, Goods& goods) {
        r.AddDataset(&goods.source);
        rp::TfrPage& d = r.AddPage();
        d.Type = rp::PageType::Dialog;
        auto* e = d.Add<rc::TcsExcelExportwGroup>("ExcelExport1");
        EXPECT_TRUE(e->SetProperty("DataSet", Variant("Goods")));
        return e;
    }
    MessageHandler previous;
    std::vector<std::string> boxes;
    qx::test::TempDir dir;
};

TEST_F(ExcelExportGroupTest, EverySettingGoesThroughATemplate) {
    Goods goods(Goods::Rows{{"a", "молоко"}});
    rp::TfrReport r;
    auto* e = exportOn(r, goods);
    // The table is walked twice, once to set the values and once to compare them after the reload,
    // so a new setting needs one more entry here.
    const std::pair<const char*, Variant> settings[] = {
        {"BeginColumnData", Variant(std::int64_t{2})}, {"BeginColumnHeader", Variant(std::int64_t{3})},
        {"BeginRowData", Variant(std::int64_t{5})},    {"BeginRowHeader", Variant(std::int64_t{2})},
        {"BeginRowTitles", Variant(std::int64_t{4})},  {"BlockOfRecords", Variant(std::int64_t{50})},
        {"ConnectTo", Variant(std::int64_t{2})},       {"ExcelVisible", Variant(false)},
        {"ShowTitles", Variant(false)},                {"StyleColumnWidth", Variant(std::int64_t{2})},
        {"SummaryFunction", Variant(std::int64_t{1})}, {"SummarySelection", Variant(std::int64_t{2})},
        {"WorkSheetName", Variant("Остатки")},          {"HeaderText", Variant("Отчёт\nза март")},
        {"ColumnTitles", Variant("Группа\nТовар")},    {"ColumnsForSummary", Variant("KOL")},
        {"ColumnsForGroup", Variant("GRP\nNAME")},     {"CrossRowFields", Variant("GRP")},
        {"CrossColumnFields", Variant("NAME")},        {"DataSet", Variant("Goods")},
    };
    for (const auto& [name, value] : settings) EXPECT_TRUE(e->SetProperty(name, value)) << name;
    // Fonts and borders are set as fields, outside the table, and compared with their own equality
    // further down.
    e->FontGroupHeader.Style = 2;
    e->FontGroupHeader.WrapText = true;
    e->BorderTitles.LineStyle = TBorderLineStyle::blDashDot;
    e->BorderTitles.Weight = TBorderWeight::bwThick;
    e->BorderData.BackColor = 0x00FFFF;
    rp::TfrReport back;
    // The second report gets the source too, before loading, because the template refers to the
    // dataset by name.
    back.AddDataset(&goods.source);
    back.LoadFromString(r.SaveToString(), "export.frf");
    auto* f = dynamic_cast<rc::TcsExcelExportwGroup*>(back.FindObject("ExcelExport1"));
    ASSERT_NE(f, nullptr);
    for (const auto& [name, value] : settings) {
        Variant got;
        ASSERT_TRUE(f->GetProperty(name, got)) << name;
        // Compares printed forms, so a value may come back as another Variant type as long as it
        // reads the same.
        EXPECT_EQ(got.toString(), value.toString()) << name;
    }
    EXPECT_EQ(f->FontGroupHeader, e->FontGroupHeader);
    EXPECT_EQ(f->BorderTitles, e->BorderTitles);
    EXPECT_EQ(f->BorderData, e->BorderData);
    // Connection by name, letter case ignored; another text changes nothing.
    EXPECT_TRUE(f->SetProperty("Connection", Variant("newworkbook")));
    Variant c;
    f->GetProperty("ConnectTo", c);
    // ConnectTo was loaded as 2, so 1 here can only come from the connection name just set. The
    // unknown name that follows has to leave that 1 in place.
    EXPECT_EQ(c.toInt(), 1);
    f->SetProperty("Connection", Variant("other"));
    f->GetProperty("ConnectTo", c);
    EXPECT_EQ(c.toInt(), 1);
}

TEST_F(ExcelExportGroupTest, EachFormatWritesOneFile) {
    Goods goods(Goods::Rows{{"a", "молоко"}, {"b", "хлеб"}});
    rp::TfrReport r;
    auto* e = exportOn(r, goods);
    struct Case {
        const char* name;
        const char* format;
        const char* starts;  // the file's first bytes
    };
    // Letter case matters for one format: "CSV" yields comma-separated text, while "csv" yields
    // the same leading bytes as both spellings of xls.
    const Case cases[] = {{"a.xls", "xls", "\xD0\xCF\x11\xE0"}, {"b.xls", "XLS", "\xD0\xCF\x11\xE0"},
                          {"c.htm", "HTM", "<html>"}, {"d.csv", "csv", "\xD0\xCF\x11\xE0"}, {"e.csv", "CSV", "GRP,NAME"}};
    for (const Case& k : cases) {
        const std::string file = (dir / k.name).string();
        // The arguments arrive with quotes inside the text, as a quoted literal in a report
        // expression would. The grouping test passes bare text, and both forms have to work.
        std::vector<Variant> args{Variant("'" + file + "'"), Variant("'" + std::string(k.format) + "'")};
        Variant result;
        ASSERT_TRUE(e->CallMethod("EXPORTTOFILE", args, result)) << k.name;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        // rfind with position 0 tries only the start of the string, which makes this a prefix
        // test.
        EXPECT_EQ(s.str().rfind(k.starts, 0), 0u) << k.name << ": " << s.str().substr(0, 20);
        EXPECT_EQ(e->Exported(), nullptr);  // disconnected
    }
    EXPECT_TRUE(boxes.empty());
}

// Three goods in two groups give six rows: the header in row 0, group rows 1 and 4, and the goods
// in rows 2, 3 and 5 at outline level 1. The dump counts rows and columns from 0.
TEST_F(ExcelExportGroupTest, GroupedRowsReadBackWithTheirOutline) {
    Goods goods(Goods::Rows{{"a", "молоко"}, {"a", "хлеб"}, {"b", "соль"}});
    rp::TfrReport r;
    auto* e = exportOn(r, goods);
    e->SetProperty("ColumnsForGroup", Variant("GRP"));
    e->FontGroupHeader.Style = 2;
    const std::string file = (dir / "groups.xls").string();
    std::vector<Variant> args{Variant(file), Variant("XLS")};
    Variant result;
    ASSERT_TRUE(e->CallMethod("EXPORTTOFILEWGROUP", args, result));
    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    for (const char* expected : {"cell|0|0|0|text|GRP", "cell|0|1|0|text|a", "cell|0|2|1|text|молоко", "cell|0|3|1|text|хлеб",
                                 "cell|0|4|0|text|b", "cell|0|5|1|text|соль", "rowlevel|0|2|1", "rowlevel|0|3|1",
                                 "rowlevel|0|5|1", "sheet|0|Отчет|6|3"})
        EXPECT_TRUE(qx::test::HasLine(lines, expected)) << expected;
    // Looks at the format of group cell (1, 0), which has to reflect FontGroupHeader.Style. at()
    // throws if the dump has no such line, so a missing format also fails the test.
    EXPECT_EQ(qx::test::Fields(qx::test::LinesWith(lines, "fmt|0|1|0|").at(0)).at(5), "700");
}

TEST_F(ExcelExportGroupTest, ThePreviewShowsTheSheetAsItPrints) {
    Goods goods(Goods::Rows{{"a", "молоко"}, {"b", "хлеб"}});
    rp::TfrReport r;
    auto* e = exportOn(r, goods);
    std::vector<std::string> shown;
    auto previous = rc::TcsExcelExportwGroup::PreviewRunner();
    // The runner is shared by all export objects, hence the saved copy. This one holds a reference
    // to shown and must not stay installed after the test.
    rc::TcsExcelExportwGroup::PreviewRunner() = [&](qx::ui::DataGrid& grid, const std::string& title, std::string&) {
        // Cell (1, 1) is the NAME column of the first row under the header.
        shown.push_back(title + ":" + grid.cellText(1, 1));
        return true;
    };
    std::vector<Variant> none;
    Variant result;
    ASSERT_TRUE(e->CallMethod("EXPORTPREVIEW", none, result));
    rc::TcsExcelExportwGroup::PreviewRunner() = previous;
    EXPECT_EQ(shown, std::vector<std::string>{"Отчет:молоко"});
    EXPECT_EQ(e->Exported(), nullptr);
}

TEST_F(ExcelExportGroupTest, AnEmptyDatasetGroupsNothingAndNoDatasetIsSaid) {
    Goods goods(Goods::Rows{});
    rp::TfrReport r;
    auto* e = exportOn(r, goods);
    e->SetProperty("ColumnsForGroup", Variant("GRP"));
    // Called directly, because the workbook stays connected afterwards and can be inspected,
    // whereas EXPORTTOFILE leaves Exported() null.
    ASSERT_TRUE(e->ExportToExcel());
    e->MakeGroups();
    EXPECT_TRUE(e->Exported()->sheet(0).layout().rowLevels.empty());
    // Workbook cells count from 1, unlike the dump: (1, 1) is the header and (2, 1) would be the
    // first data row.
    EXPECT_EQ(e->Exported()->sheet(0).cell(1, 1).asString(), "GRP");
    EXPECT_TRUE(e->Exported()->sheet(0).cell(2, 1).isEmpty());
    e->SetProperty("DataSet", Variant("Нет"));
    std::vector<Variant> args{Variant((dir / "x.xls").string()), Variant("XLS")};
    Variant result;
    e->CallMethod("EXPORTTOFILE", args, result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Не определен набор данных");
}

// A dialog page's script reaches the object's methods by their names as
// report expressions do, with no script class of its own.
TEST_F(ExcelExportGroupTest, APageScriptCallsTheExportByName) {
    Goods goods(Goods::Rows{{"a", "молоко"}});
    rp::TfrReport r;
    exportOn(r, goods);
    const std::string file = (dir / "из скрипта.xls").string();
    rp::ReportScriptHost host(r);
    host.RunLines(&r, "Dialog", {"ExcelExport1.EXPORTTOFILE('" + file + "', 'xls');"});
    std::ifstream in(file, std::ios::binary);
    // Starts as four zero bytes, so a file that was not written fails the comparison below.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "\xD0\xCF\x11\xE0");
    EXPECT_TRUE(boxes.empty());
}

} // namespace excel_export_group_test
