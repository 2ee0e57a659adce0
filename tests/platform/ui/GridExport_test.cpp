#include "platform/ui/GridExport.h"

#include "UiTestSupport.h"
#include "platform/db/ClientDataSet.h"
#include "support/TempDir.h"
#include "support/XlsxRead.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <pugixml.hpp>
#include <zlib.h>

#include <cstring>
#include <map>
#include <sstream>

using namespace qx::ui;
using qx::ui::test::UiTest;
namespace db = qx::db;

namespace {

using qx::test::readFile;
using qx::test::xlsxCells;

struct ExportTest : UiTest {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;
    qx::test::TempDir dir;

    void SetUp() override {
        UiTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("SUMMA", db::FieldType::Currency);
        ds.addFieldDef("GRP", db::FieldType::String, 10);
        ds.createDataSet();
        ds.appendRecord({1, "Молоко \"Весёлое\"; 3,2%", db::Value("91.5"), "А"});
        ds.appendRecord({2, "Хлеб <ржаной> & батон", db::Value("30"), "Б"});
        ds.appendRecord({3, "Масло", db::Value("360.375"), "А"});
        ds["SUMMA"].setDisplayFormat("0.00");
        form = app().createForm<Form>("frmList");
        grid = form->add<DataGrid>("grdList");
        grid->addColumn("NAME", "Наименование", 200);
        grid->addColumn("ID", "Код", 40)->setVisible(false);
        grid->addColumn("SUMMA", "Сумма", 80)->setFooterKind(FooterKind::Sum);
        grid->column(2)->setFooterFormat("Итого: ");
        grid->addColumn("GRP", "Группа", 40);
        grid->setShowFooter(true);
        grid->setDataSource(&src);
    }
    void TearDown() override {
        app().reset();
        UiTest::TearDown();
    }
    std::string path(const char* name) { return (dir.path() / name).string(); }
};

TEST_F(ExportTest, TextAndCsvHoldTheShownTextsOfTheVisibleColumns) {
    struct Case {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"grid.TXT",
         "Наименование\tСумма\tГруппа\r\n"
         "Молоко \"Весёлое\"; 3,2%\t91.50\tА\r\n"
         "Хлеб <ржаной> & батон\t30.00\tБ\r\n"
         "Масло\t360.38\tА\r\n"
         "\tИтого: 481.88\t\r\n"},
        {"grid.csv",
         "\xEF\xBB\xBFНаименование;Сумма;Группа\r\n"
         "\"Молоко \"\"Весёлое\"\"; 3,2%\";91.50;А\r\n"
         "Хлеб <ржаной> & батон;30.00;Б\r\n"
         "Масло;360.38;А\r\n"
         ";Итого: 481.88;\r\n"},
    };
    for (const Case& c : cases) {
        exportGrid(*grid, path(c.file), exportFormatOf(c.file));
        EXPECT_EQ(readFile(path(c.file)), c.expected) << c.file;
    }
}

TEST_F(ExportTest, CsvOfASortedGroupedViewHoldsItsGroupRowsFootersAndOrder) {
    grid->setGridMode(false);
    grid->column(3)->setGroupIndex(0);
    grid->column(2)->setSortOrder(SortOrder::Descending);
    grid->applySort();
    exportGrid(*grid, path("grouped.csv"), GridExportFormat::Csv);
    EXPECT_EQ(readFile(path("grouped.csv")),
              "\xEF\xBB\xBFНаименование;Сумма\r\n"
              "Группа: А;\r\n"
              "Масло;360.38\r\n"
              "\"Молоко \"\"Весёлое\"\"; 3,2%\";91.50\r\n"
              ";Итого: 451.88\r\n"
              "Группа: Б;\r\n"
              "Хлеб <ржаной> & батон;30.00\r\n"
              ";Итого: 30.00\r\n"
              ";Итого: 481.88\r\n");
}

TEST_F(ExportTest, HtmlAndXmlKeepGroupsAndFootersOfTheView) {
    grid->setGridMode(false);
    grid->column(3)->setGroupIndex(0);
    exportGrid(*grid, path("grid.html"), GridExportFormat::Html);
    std::string html = readFile(path("grid.html"));
    EXPECT_NE(html.find("<th>Наименование</th><th>Сумма</th></tr>"), std::string::npos);
    EXPECT_NE(html.find("<td colspan=\"2\"><b>Группа: А</b></td>"), std::string::npos);
    EXPECT_NE(html.find("Хлеб &lt;ржаной&gt; &amp; батон"), std::string::npos);
    EXPECT_NE(html.find("<i>Итого: 451.88</i>"), std::string::npos);  // the group footer

    exportGrid(*grid, path("grid.xml"), GridExportFormat::Xml);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path("grid.xml").c_str()));
    auto rows = doc.child("Grid").child("Rows");
    std::vector<std::string> seen;
    for (auto n : rows.children()) {
        std::string name = n.name();
        if (name == "Group") seen.push_back("[" + std::string(n.text().get()) + "]");
        else seen.push_back(n.first_child().text().get() + std::string("|") + n.first_child().next_sibling().text().get());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"[Группа: А]", "Молоко \"Весёлое\"; 3,2%|91.50", "Масло|360.38",
                                              "|Итого: 451.88", "[Группа: Б]", "Хлеб <ржаной> & батон|30.00",
                                              "|Итого: 30.00"}));
    EXPECT_STREQ(doc.child("Grid").child("Footer").child("Cell").next_sibling().text().get(), "Итого: 481.88");
    EXPECT_STREQ(doc.child("Grid").child("Columns").child("Column").attribute("Caption").value(), "Наименование");
}

TEST_F(ExportTest, XlsxKeepsNumbersAsNumbers) {
    exportGrid(*grid, path("grid.xlsx"), exportFormatOf("grid.xlsx"));
    auto cells = xlsxCells(readFile(path("grid.xlsx")));
    EXPECT_EQ(cells["A1"], "Наименование");
    EXPECT_EQ(cells["B1"], "Сумма");
    EXPECT_EQ(cells["A2"], "Молоко \"Весёлое\"; 3,2%");
    EXPECT_EQ(cells["B2"], "91.5");
    EXPECT_EQ(cells["B4"], "360.375");
    EXPECT_EQ(cells["C3"], "Б");
    EXPECT_EQ(cells["B5"], "Итого: 481.88");
    EXPECT_EQ(cells.count("D1"), 0u);
}

TEST_F(ExportTest, AFileThatCannotBeWrittenRaises) {
    EXPECT_THROW(exportGrid(*grid, path("missing/grid.txt"), GridExportFormat::Text), std::runtime_error);
    EXPECT_THROW(exportGrid(*grid, path("missing/grid.xlsx"), GridExportFormat::Xlsx), std::runtime_error);
}

TEST_F(ExportTest, CsvTextsThatStartLikeAFormulaAreQuotedButNumbersStayNumbers) {
    ds.appendRecord({4, "=HYPERLINK(\"http://x\")", db::Value("-5"), "@В"});
    exportGrid(*grid, path("f.csv"), GridExportFormat::Csv);
    std::ifstream in(path("f.csv"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"'=HYPERLINK(\"\"http://x\"\")\""), std::string::npos) << text;
    EXPECT_EQ(text.find(";'-5"), std::string::npos) << text;
    EXPECT_EQ(text.find(",'-5"), std::string::npos) << text;
    EXPECT_NE(text.find("-5"), std::string::npos) << text;
}

TEST_F(ExportTest, AFailedExportKeepsTheOldFileAndLeavesNoPart) {
    const std::string target = path("grid.csv");
    { std::ofstream(target) << "старое"; }
    // A folder in the target's place cannot be replaced by the file.
    const std::string folder = path("taken.csv");
    std::filesystem::create_directories(folder + "/inside");
    EXPECT_THROW(exportGrid(*grid, folder, GridExportFormat::Csv), std::runtime_error);
    exportGrid(*grid, target, GridExportFormat::Csv);
    std::ifstream in(target);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first, "старое");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(path(""))) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST_F(ExportTest, XlsxCutsATextLongerThanACellHoldsInsteadOfDroppingIt) {
    db::ClientDataSet memo;
    memo.addFieldDef("NOTE", db::FieldType::Memo);
    memo.createDataSet();
    std::string longText;
    for (int i = 0; i < 40000; ++i) longText += "ж";
    memo.appendRecord({longText});
    db::DataSource memoSource{&memo};
    DataGrid* g = form->add<DataGrid>("grdMemo");
    g->addColumn("NOTE", "Примечание", 200);
    g->setDataSource(&memoSource);
    exportGrid(*g, path("memo.xlsx"), GridExportFormat::Xlsx);
    auto cells = xlsxCells(readFile(path("memo.xlsx")));
    EXPECT_EQ(cells["A2"], longText.substr(0, 2 * 32767));
}

}  // namespace
