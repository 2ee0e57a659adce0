#include "analysis/ExportGrid.h"

#include "analysis/Workbook.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"
#include "ui/grids/BDBGrid.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::ui;
namespace db = qx::db;
namespace fs = std::filesystem;

namespace {

struct GoodsList {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    GoodsList() {
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("CENA", db::FieldType::Currency);
        ds.addFieldDef("DATEDOC", db::FieldType::Date);
        ds.addFieldDef("COST", db::FieldType::Currency);
        ds.createDataSet();
        ds["NAME"].setDisplayLabel("Товар");
        ds["CENA"].setDisplayLabel("Цена");
        ds["CENA"].setDisplayFormat("0.00");
        ds["DATEDOC"].setDisplayLabel("Дата");
        ds["COST"].setVisible(false);
        struct Row {
            int id;
            const char* name;
            std::int64_t cena;
            double date;
        };
        for (const Row& r : {Row{1, "Молоко", 125000, 45366}, Row{2, "Хлеб", 30000, 45367}, Row{3, nullptr, 0, 0}}) {
            ds.append();
            ds["ID"].setAsInteger(r.id);
            if (r.name) {
                ds["NAME"].setAsString(r.name);
                ds["CENA"].setAsCurrency(r.cena);
                ds["DATEDOC"].setValue(db::Value(TDateTime(r.date)));
            }
            ds["COST"].setAsCurrency(990000);
            ds.post();
        }
    }
};

} // namespace

struct ExportGridTest : ::testing::Test {
    void SetUp() override {
        app().reset();
        SelectFileToSaveChecked() = false;
        previousOpener = ExportedFileOpener();
        ExportedFileOpener() = [this](const std::string& f) { opened.push_back(f); };
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        ExportedFileOpener() = previousOpener;
        SetMessageHandler(previousHandler);
        setFileDialogRunner({});
        app().reset();
    }
    std::function<void(const std::string&)> previousOpener;
    MessageHandler previousHandler;
    std::vector<std::string> opened, boxes;
    qx::test::TempDir dir;
};

TEST(ExportGridFormats, TheExtensionPicksTheFormat) {
    struct Case {
        const char* name;
        GridFileFormat format;
    };
    for (const Case& c : {Case{"a.htm", GridFileFormat::Xls}, Case{"a", GridFileFormat::Xls},
                          Case{"a.XLSX", GridFileFormat::Xlsx}, Case{"a.txt", GridFileFormat::Txt},
                          Case{"a.html", GridFileFormat::Html}, Case{"a.xml", GridFileFormat::Xml},
                          Case{"a.csv", GridFileFormat::Csv}, Case{"a.xls", GridFileFormat::Xls}})
        EXPECT_EQ(GridFileFormatOf(c.name), c.format) << c.name;
}

TEST_F(ExportGridTest, ANameWithoutExtensionTakesTheTypeChosen) {
    int index = 1;
    std::vector<FileDialogRequest> asked;
    setFileDialogRunner([&](FileDialogRequest& r) {
        asked.push_back(r);
        r.fileName = (dir / "a").string();
        r.filterIndex = index;
        return true;
    });
    std::string name;
    bool open = false;
    ASSERT_TRUE(SelectFileToSave("Укажите имя файла", "", kGridExportFilter, name, open));
    EXPECT_EQ(name, (dir / "a.xls").string());
    index = 4;
    ASSERT_TRUE(SelectFileToSave("Укажите имя файла", "", kGridExportFilter, name, open));
    EXPECT_EQ(name, (dir / "a.html").string());
    EXPECT_EQ(asked[0].checkBoxCaption, "Открыть файл после сохранения");
    EXPECT_EQ(asked[0].filterIndex, 1);
}

TEST_F(ExportGridTest, TheBoxIsRememberedAcrossExportsAndScripts) {
    GoodsList goods;
    auto* form = app().createForm<Form>("frmGoods");
    auto* grid = form->add<DataGrid>("grdGoods");
    grid->setDataSource(&goods.src);
    std::vector<bool> shown;
    bool tick = true, cancel = false;
    setFileDialogRunner([&](FileDialogRequest& r) {
        shown.push_back(r.checked);
        if (cancel) return false;
        r.checked = tick;
        r.fileName = (dir / "list.txt").string();
        return true;
    });
    ExportGridToFile(*grid, false);  // ticked: opened, no message
    EXPECT_EQ(opened, std::vector<std::string>{(dir / "list.txt").string()});
    EXPECT_TRUE(boxes.empty());
    cancel = true;
    ExportGridToFile(*grid, false);  // shown ticked; cancelled: kept
    cancel = false;
    tick = false;
    std::string name;
    bool open = true;
    ASSERT_TRUE(SelectFileToSave("Сохранить", "", "Excel|*.xls", name, open));  // as a script asks
    EXPECT_FALSE(open);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
    ExportGridToFile(*grid, false);  // unticked: the message
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cоздан файл: \"" + (dir / "list.txt").string() + "\"");
}

TEST_F(ExportGridTest, AListGoesToAnExcel97WorkbookWithItsTitlesAndTypedValues) {
    GoodsList goods;
    auto* form = app().createForm<Form>("frmGoods");
    auto* grid = form->add<TBDBGrid>("grdGoods");
    grid->setDataSource(&goods.src);
    grid->addColumn("ID", "Код", 40);
    grid->addColumn("NAME", "Товар", 200);
    grid->addColumn("CENA", "Цена", 70);
    grid->addColumn("DATEDOC", "Дата", 80);
    grid->addColumn("COST", "Себестоимость", 80)->setVisible(false);
    goods.ds.setRecNo(2);
    const fs::path file = dir / "goods.xls";
    setFileDialogRunner([&](FileDialogRequest& r) {
        r.fileName = file.string();
        return true;
    });
    ExportGridToFile(*grid, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(goods.ds.recNo(), 2);

    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    for (const char* expected : {"sheet|0|Sheet1|4|4", "cell|0|0|0|text|Код", "cell|0|0|3|text|Дата",
                                 "cell|0|1|1|text|Молоко", "cell|0|1|2|number|12.5", "cell|0|1|3|date|45366.0",
                                 "cell|0|1|0|number|1.0", "cell|0|3|0|number|3.0"})
        EXPECT_TRUE(qx::test::HasLine(lines, expected)) << expected;
    EXPECT_TRUE(qx::test::LinesWith(lines, "cell|0|0|4|").empty());  // the hidden column
    EXPECT_TRUE(qx::test::LinesWith(lines, "cell|0|3|1|").empty() ||
                qx::test::HasLine(lines, "cell|0|3|1|empty|") || qx::test::HasLine(lines, "cell|0|3|1|blank|"));
    // The classic grid's title row: top aligned, wrapped, filled.
    const auto title = qx::test::Fields(qx::test::LinesWith(lines, "fmt|0|0|1|").at(0));
    EXPECT_EQ(title.at(14), "0");
    EXPECT_EQ(title.at(15), "1");
    EXPECT_EQ(title.at(10), "1");

    auto back = qx::analysis::ReadWorkbook(file);
    EXPECT_EQ(back->sheet(0).cell(2, 2).asString(), "Молоко");
    EXPECT_TRUE(back->sheet(0).cell(2, 4).isDate());
    EXPECT_TRUE(back->sheet(0).cell(4, 2).isEmpty());
}

TEST_F(ExportGridTest, TheDataOfASourceGoesWithEveryVisibleField) {
    GoodsList goods;
    goods.ds.setRecNo(3);
    const fs::path file = dir / "data.XLS";
    setFileDialogRunner([&](FileDialogRequest& r) {
        EXPECT_EQ(r.filter, "Книга Excel (*.xls)|*.XLS");
        r.fileName = file.string();
        r.checked = true;
        return true;
    });
    ExportDataSourceToXLS(goods.src);
    EXPECT_EQ(opened, std::vector<std::string>{file.string()});
    EXPECT_EQ(goods.ds.recNo(), 3);
    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    EXPECT_TRUE(qx::test::HasLine(lines, "sheet|0|Sheet1|4|4"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|0|1|text|Товар"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|2|2|number|3.0"));
    EXPECT_EQ(qx::test::Fields(qx::test::LinesWith(lines, "fmt|0|0|1|").at(0)).at(5), "700");
}

TEST_F(ExportGridTest, AFailedHtmlExportPutsTheHourglassBack) {
    GoodsList goods;
    auto* form = app().createForm<Form>("frmGoods");
    auto* grid = form->add<DataGrid>("grdGoods");
    grid->setDataSource(&goods.src);
    const fs::path file = dir / "нет" / "list.html";
    setFileDialogRunner([&](FileDialogRequest& r) {
        r.fileName = file.string();
        return true;
    });
    EXPECT_ANY_THROW(ExportGridToHTMLFile(*grid, false));
    EXPECT_EQ(app().screenCursor(), cursor::Default);
}
