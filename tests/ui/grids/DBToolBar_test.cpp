/*
 * Exercises a data navigator bar against small in-memory datasets. A shared fixture builds a
 * three-row dataset, a source on it and a form holding the navigator, but leaves the navigator
 * unconnected, so that each test decides when it is attached. From there the tests read button
 * states, click buttons and compare what reached the dataset, the event handlers or a file.
 * Export, print and file-dialog behaviour is redirected through program-wide hooks, which the
 * tests that set them put back before they end.
 */
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "platform/ui/Containers.h"

#include "analysis/ExportGrid.h"
#include "analysis/XlsFile.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TempDir.h"
#include "ui/grids/csDbNavigator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The dataset is declared before the source because the source's initializer takes its address,
// and members are destroyed in reverse order. The form and the navigator are created through the
// application, so the raw pointers here own nothing.
struct NavigatorTest : test::UiTest {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    TDBNavigator1* nav = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.createDataSet();
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds["ID"].setAsInteger(i);
            ds.post();
        }
        form = app().createForm<Form>("frmA");
        nav = form->add<TDBNavigator1>("nav");
    }
    void TearDown() override {
        // Resetting the application here removes the form and its navigator while the dataset and
        // source they may point to are still alive, as those are destroyed only with the fixture.
        app().reset();
        UiTest::TearDown();
    }
    // Gives one character per button, '1' for enabled, with the button's enum value as the index
    // into the string. Hidden buttons and separators are included, so the length is constantly
    // NavButtonCount.
    std::string states() {
        std::string s;
        for (int i = 0; i < NavButtonCount; ++i) s += nav->Buttons(i)->enabled() ? '1' : '0';
        return s;
    }
};

TEST_F(NavigatorTest, ANewNavigatorShowsEighteenButtons) {
    int shown = 0, width = 0;
    for (int i = 0; i < NavButtonCount; ++i)
        if (nav->Buttons(i)->visible()) {
            ++shown;
            width += nav->Buttons(i)->BarWidth();
        }
    EXPECT_EQ(shown, 18);
    // These four are the whole difference between the 22 positions of the bar and the 18 shown;
    // the separators count as buttons in both numbers.
    for (TNavigateBtn1 b : {nbPost1, nbCancel1, nbGridMode1, nbFetch1}) EXPECT_FALSE(nav->Buttons(b)->visible()) << b;
    EXPECT_TRUE(nav->Buttons(nbExcel1)->visible());
    EXPECT_TRUE(nav->Buttons(nbSeparate2)->visible());
    EXPECT_EQ(nav->width(), width);
    EXPECT_EQ(nav->height(), 24);
    EXPECT_EQ(nav->Buttons(nbPrior1)->hint(), "Предыдущая запись");

    // Only First and Last are asked for, yet the first separator shows as well, while the Excel
    // button goes. Asking for Print alone brings the second separator and the Excel button without
    // their own bits being given.
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbLast1));
    EXPECT_TRUE(nav->Buttons(nbSeparate1)->visible());
    EXPECT_FALSE(nav->Buttons(nbExcel1)->visible());
    nav->SetVisibleButtons(NavBit(nbPrint1));
    EXPECT_TRUE(nav->Buttons(nbSeparate2)->visible());
    EXPECT_TRUE(nav->Buttons(nbExcel1)->visible());
    nav->SetVisibleButtons(0);
    EXPECT_EQ(nav->width(), 24);

    // Hints are matched to buttons by position, and an empty entry keeps the built-in text: entry
    // 1 renames Prior, while entry 0 leaves First as it was.
    nav->SetHints({"", "Назад", ""});
    EXPECT_EQ(nav->Buttons(nbPrior1)->hint(), "Назад");
    EXPECT_EQ(nav->Buttons(nbFirst1)->hint(), "Первая запись");
}

TEST_F(NavigatorTest, ButtonStatesFollowTheDataset) {
    // One character per button in the order of TNavigateBtn1: First Prior Next Last | Insert Copy Delete
    // Edit Post Cancel Refresh Filter FilterOff Print Preview FullWindow GridMode Exit Fetch Excel |
    struct Case {
        const char* what;
        std::function<void()> step;
        std::string expected;
    } cases[] = {
        {"no data source", [] {}, std::string("1111") + "0" + "111111" + "1111111" + "1" + "110"},
        {"at the first record", [&] { nav->SetDataSource(&src); ds.first(); },
         std::string("0011") + "0" + "111100" + "1111111" + "1" + "110"},
        {"in the middle", [&] { ds.next(); }, std::string("1111") + "0" + "111100" + "1111111" + "1" + "110"},
        {"editing", [&] { ds.edit(); }, std::string("1111") + "0" + "000011" + "0000000" + "1" + "100"},
        {"posted at the end", [&] { ds.post(); ds.last(); }, std::string("1100") + "0" + "111100" + "1111111" + "1" + "110"},
        {"read only", [&] { ds.setReadOnly(true); nav->ActiveChanged(); },
         std::string("1100") + "0" + "000000" + "0111111" + "1" + "110"},
        {"read only, modifiable anyway", [&] { nav->DontLookCanModify = true; nav->ActiveChanged(); },
         std::string("1100") + "0" + "111100" + "1111111" + "1" + "110"},
        {"exit locked", [&] { nav->Buttons(nbExit1)->SetLocked(true); nav->Buttons(nbEdit1)->SetLocked(true); nav->ActiveChanged(); },
         std::string("1100") + "0" + "111000" + "1111111" + "1" + "110"},
        {"its source destroyed",
         [&] {
             // The source dies while the navigator is still attached to it. The navigator has to
             // drop its pointer, and its buttons then go off except Exit, unlike the first case,
             // where no source had been set yet.
             auto gone = std::make_unique<db::DataSource>(&ds);
             nav->SetDataSource(gone.get());
             gone.reset();
             EXPECT_EQ(nav->GetDataSource(), nullptr);
         },
         std::string("0000") + "0" + "000000" + "0000000" + "1" + "000"},
        {"closed", [&] { ds.close(); }, std::string("0000") + "0" + "000000" + "0000000" + "1" + "000"},
    };
    for (const Case& c : cases) {
        c.step();
        EXPECT_EQ(states(), c.expected) << c.what;
    }
}

TEST_F(NavigatorTest, ButtonsActOnTheDatasetOrRaiseTheirEvents) {
    nav->SetDataSource(&src);
    int scrolled = 0;
    ds.afterScroll = [&](db::DataSet&) { ++scrolled; };
    ds.first();
    // Positioning on the first record may itself raise afterScroll, so the counter restarts here
    // and the click on Last is measured alone.
    scrolled = 0;
    std::vector<std::string> log;
    nav->BeforeAction = [&](Component*, TNavigateBtn1 b) { log.push_back("before " + std::to_string(b)); };
    nav->OnClick = [&](Component*, TNavigateBtn1 b) { log.push_back("after " + std::to_string(b)); };
    nav->BtnClick(nbLast1);
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(ds["ID"].asInteger(), 3);
    EXPECT_TRUE(ds.afterScroll != nullptr);
    // The number is the enum value, First being 0 and Last 3. BeforeAction comes ahead of the move
    // and OnClick follows it.
    EXPECT_EQ(log, (std::vector<std::string>{"before 3", "after 3"}));

    // A disabled button does nothing, raises nothing.
    log.clear();
    // The cursor stands on the last record after the previous click, which is what disables Next.
    nav->BtnClick(nbNext1);
    EXPECT_TRUE(log.empty());

    bool filtered = false;
    nav->OnBtnFilter = [&](Component*) { filtered = true; };
    nav->BtnClick(nbFilter1);
    EXPECT_TRUE(filtered);

    // Insert at the end appends.
    nav->BtnClick(nbInsert1);
    EXPECT_EQ(ds.state(), db::DataSetState::Insert);
    ds["ID"].setAsInteger(4);
    // Post is hidden on a new navigator, so it is shown before being clicked.
    nav->Buttons(nbPost1)->setVisible(true);
    nav->BtnClick(nbPost1);
    ds.last();
    EXPECT_EQ(ds["ID"].asInteger(), 4);
}

// The export menu writes the form's grid over the navigator's source, or
// every field of the source, to the file the person names.
TEST_F(NavigatorTest, TheExportMenuWritesTheGridOrTheDataToTheChosenFile) {
    db::ClientDataSet goods;
    goods.addFieldDef("ID", db::FieldType::Integer);
    goods.addFieldDef("NAME", db::FieldType::String, 20);
    goods.createDataSet();
    for (const char* n : {"Молоко", "Хлеб"}) {
        goods.append();
        goods["ID"].setAsInteger(int(goods.recordCount()) + 1);
        goods["NAME"].setAsString(n);
        goods.post();
    }
    db::DataSource goodsSrc{&goods};
    db::ClientDataSet other;
    other.addFieldDef("X", db::FieldType::Integer);
    other.createDataSet();
    db::DataSource otherSrc{&other};
    auto* grid = form->add<DataGrid>("grd");
    // The grid has a single column under its own caption, which lets the expected text tell a grid
    // export (Товар) from an export of all fields (ID and NAME).
    grid->addColumn("NAME", "Товар");
    nav->SetDataSource(&goodsSrc);
    form->show();
    app().setActiveForm(form);
    // Both hooks are static and outlive this test's form, so they are cleared at the end.
    TDBNavigator1::ExportGridHook = [](Control& g) { ExportGridToFile(static_cast<DataGrid&>(g), false); };
    TDBNavigator1::ExportDataSourceHook = [](db::DataSource& s) { ExportDataSourceToXLS(s); };
    qx::test::TempDir dir;
    std::string target;
    // Stands in for the file dialog. The target is captured by reference, so each case sets it
    // before clicking; returning true counts as the person confirming the name.
    FileDialogRunner previous = setFileDialogRunner([&](FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Укажите имя файла");
        r.fileName = target;
        return !target.empty();
    });
    auto text = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    // gridBound chooses whether the form's grid shows the navigator's source or another one;
    // wholeData chooses the menu item. A grid on another source does not qualify for the export,
    // so that case leaves no file.
    struct Case {
        const char* file;
        bool gridBound, wholeData;
        const char* expected;  // empty: no file
    };
    // The older navigator panel exports through the same path.
    auto* older = form->add<TcsDbNavigator>("navOlder");
    older->SetDataSource(&goodsSrc);
    for (bool olderPanel : {false, true})
        for (const Case& c : {Case{"grid.txt", true, false, "Товар\r\nМолоко\r\nХлеб\r\n"},
                              Case{"other.txt", false, false, ""},
                              Case{"data.txt", true, true, "xls"}}) {
            SCOPED_TRACE(std::string(c.file) + (olderPanel ? " (older panel)" : ""));
            // The prefix keeps the two passes apart; otherwise a file written by the first panel
            // could be taken for the second one's.
            target = (dir / ((olderPanel ? "older-" : "") + std::string(c.file))).string();
            grid->setDataSource(c.gridBound ? &goodsSrc : &otherSrc);
            if (olderPanel) older->ExportMenuClick(c.wholeData ? 1 : 0);
            else (c.wholeData ? nav->ExportDataItem : nav->ExportGridItem)->click();
            // Here "xls" is a marker selecting the workbook check, not the expected content.
            if (std::string(c.expected) == "xls") {
                // The data go to an Excel 97-2003 workbook whatever the name says.
                auto book = qx::analysis::ReadXlsWorkbook(target);
                // Cells count from 1 and row 1 holds the field names, so NAME is column 2 and the
                // second record, Хлеб, is in row 3.
                EXPECT_EQ(book->sheet(0).cell(1, 2).asString(), "NAME");
                EXPECT_EQ(book->sheet(0).cell(3, 2).asString(), "Хлеб");
            } else if (*c.expected) {
                EXPECT_EQ(text(target), c.expected);
            } else {
                EXPECT_FALSE(std::filesystem::exists(target));
            }
        }
    setFileDialogRunner(previous);
    TDBNavigator1::ExportGridHook = nullptr;
    TDBNavigator1::ExportDataSourceHook = nullptr;
}

// Without a print or preview command of its window, the navigator hands the
// window's grid over its source to the program's grid print, under the
// window's caption; a command of the window comes first.
TEST_F(NavigatorTest, PrintAndPreviewFallBackOnTheGridPrintOfTheProgram) {
    form->setCaption("Склады");
    auto* panel = form->add<Panel>("pnl");
    db::ClientDataSet other;
    other.addFieldDef("ID", db::FieldType::Integer);
    other.createDataSet();
    db::DataSource otherSrc{&other};
    // A decoy: it is added first and sits directly on the form, while the right grid is nested in
    // a panel. Only matching by source, with a search into child containers, gives "grd" in the
    // log.
    form->add<DataGrid>("grdOther")->setDataSource(&otherSrc);
    auto* grid = panel->add<DataGrid>("grd");
    grid->setDataSource(&src);
    nav->SetDataSource(&src);
    std::vector<std::string> log;
    GridPrintHooks().Print = [&](DataGrid& g, const std::string& title) { log.push_back("print " + g.name() + " " + title); };
    GridPrintHooks().Preview = [&](DataGrid& g, const std::string& title) {
        log.push_back("preview " + g.name() + " " + title);
    };
    nav->BtnClick(nbPrint1);
    nav->BtnClick(nbPreview1);
    nav->OnBtnPrint = [&](Component*) { log.push_back("own print"); };
    nav->BtnClick(nbPrint1);
    // The hooks are program-wide and their lambdas refer to the local log, so they must be emptied
    // before it goes out of scope.
    GridPrintHooks() = {};
    EXPECT_EQ(log, (std::vector<std::string>{"print grd Склады", "preview grd Склады", "own print"}));
}

}  // namespace
